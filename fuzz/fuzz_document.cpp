// Fuzzes the shop text's appending rule and the document builder.
//
// The input gives a shop description, a starting shop text (any characters,
// any mix of line ends) and some lines to append. Appending is compared with
// a line-by-line model of the rule; the document built from the result must
// be the header, the shop text's lines and the footer, in that order.

#include "core/shop/EntryComposer.h"
#include "core/format/MultisellDocument.h"
#include "core/base/Version.h"

#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "document invariant broken: %s\n", what);
    std::abort();
}

QString takeText(FuzzedDataProvider &in, size_t maxBytes)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxBytes);
    // Half the time UTF-8 (multi-byte text, U+FFFD for bad bytes), else Latin-1
    // so that every byte value, CR and LF included, stays one character.
    if (in.ConsumeBool())
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

bool isBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// The rule, one line at a time, exactly as the text box behaves.
void appendOne(QString &text, const QString &line)
{
    if (text.isEmpty())
        text = line + u'\n';
    else if (isBreak(text.back()))
        text += line + u'\n';
    else
        text += u'\n' + line;
}

// A text's lines, found another way: every CR LF and CR becomes LF, one
// final LF goes, and what is left is cut at each LF.
QStringList referenceLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.isEmpty())
        return {};
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.split(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString description = takeText(in, 256);
    const QString start = takeText(in, 4096);

    // Lines typed into one-line fields hold no line break: with such lines the
    // result must match the model exactly.
    QStringList lines;
    const int lineCount = in.ConsumeIntegralInRange(0, 12);
    for (int k = 0; k < lineCount; ++k) {
        QString line = takeText(in, 128);
        line.replace(u'\n', u' ');
        line.replace(u'\r', u' ');
        lines << line;
    }

    QString text = start;
    shop::appendLines(text, lines);
    if (!text.startsWith(start))
        fail("appending changed the old text");
    if (text.mid(start.size()) != shop::appendedText(shop::textEnd(start), lines))
        fail("appendLines adds something other than appendedText");
    QString model = start;
    for (const QString &line : lines)
        appendOne(model, line);
    if (text != model)
        fail("appendLines differs from the line-by-line rule");
    if (!lines.isEmpty() && shop::textEnd(start) != shop::TextEnd::Open && !text.endsWith(u'\n'))
        fail("lines appended to an empty or closed text do not end with a line break");

    // Whatever the lines hold, appending only ever adds at the end.
    if (in.ConsumeBool()) {
        const QStringList raw{takeText(in, 64), takeText(in, 64)};
        const QString before = text;
        shop::appendLines(text, raw);
        if (!text.startsWith(before) || text.mid(before.size()) != shop::appendedText(shop::textEnd(before), raw))
            fail("appending raw lines changed the old text");
    }

    const QStringList shopLines = shop::splitLines(text);
    if (shopLines != referenceLines(text))
        fail("splitLines differs from the reference");

    const QStringList document = multisell::buildDocument(description, shopLines);
    QStringList expected{QStringLiteral("<?xml version='1.0' encoding='utf-8'?>"),
                         version::creditLine(), QString()};
    if (!description.isEmpty())
        expected << QStringLiteral("<!-- ") + description + QStringLiteral(" -->") << QString();
    expected << QStringLiteral("<list>");
    expected += shopLines;
    expected << QString() << QStringLiteral("</list>");
    if (document != expected)
        fail("document is not header + shop lines + footer");

    // As saved, every line ends with CR LF and no lone CR or LF is left.
    const QByteArray bytes = multisell::fileBytes(document.join(u'\n') + u'\n');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))
            fail("lone CR in the saved bytes");
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            fail("lone LF in the saved bytes");
    }
    if (!bytes.endsWith("</list>\r\n"))
        fail("saved bytes do not end with the closing tag and CR LF");
    return 0;
}
