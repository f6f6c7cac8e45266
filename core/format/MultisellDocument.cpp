/*
 * Builds the text of a shop document around its list and writes it to disk. Text is put together
 * with "\n" line ends, and only fileBytes turns these into the CRLF of the file. The frame is
 * defined once, in buildDocument, and documentText cuts it in two to put the shop's text between.
 */
#include "core/format/MultisellDocument.h"

#include "core/base/AppError.h"
#include "core/base/Version.h"
#include "core/io/AtomicFile.h"
#include "core/shop/EntryComposer.h"

namespace multisell {

QStringList buildDocument(const QString &shopDescription, const QStringList &shopLines, const QString &listTag)
{
    QStringList lines;
    lines.reserve(shopLines.size() + 8);
    lines << QStringLiteral("<?xml version='1.0' encoding='utf-8'?>")
          << version::creditLine() << QString();
    if (!shopDescription.isEmpty())
        lines << QStringLiteral("<!-- ") + shopDescription + QStringLiteral(" -->") << QString();
    lines << (listTag.isEmpty() ? QStringLiteral("<list>") : listTag);
    lines += shopLines;
    // documentText splits the frame just before these two lines, so a closing line added here
    // needs its counts changed too.
    lines << QString() << QStringLiteral("</list>");
    return lines;
}

QString documentText(const QString &shopDescription, const QString &shopText, const QString &listTag)
{
    // The document of buildDocument(shopDescription, splitLines(shopText), listTag),
    // each line ended by "\n", without a string for every line of a large shop.
    const QStringList frame = buildDocument(shopDescription, QStringList(), listTag);
    QString text;
    shop::appendLines(text, frame.first(frame.size() - 2)); // through <list>
    text.reserve(text.size() + shopText.size() + 16);
    const qsizetype linesBegin = text.size();
    text += shopText;
    // Pairs are replaced before lone "\r"; the other way round, "a\r\nb" would gain an empty line.
    if (shopText.contains(u'\r')) {
        const QString lines = text.sliced(linesBegin).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        text.truncate(linesBegin);
        text += lines;
    }
    // An empty shop text adds no line of its own.
    if (text.size() > linesBegin && !text.endsWith(u'\n'))
        text += u'\n';
    shop::appendLines(text, frame.last(2)); // the empty line, </list>
    return text;
}

QString defaultFileName(const QString &shopId)
{
    return shopId + QStringLiteral(".xml");
}

QByteArray fileBytes(const QString &documentText)
{
    const QByteArray utf8 = documentText.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 16 + 2);
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // Skips the "\n" of a pair, so "a\r\nb\nc" becomes "a\r\nb\r\nc" with no break
            // doubled.
            if (c == '\r' && i + 1 < n && utf8[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void writeDocument(const QString &documentText, const QString &path)
{
    // A failed write comes back as a value and is thrown here as an AppError naming the path.
    if (const auto failed = atomicfile::write(path, fileBytes(documentText), atomicfile::kDocument))
        throw AppError(failed->message(path));
}

} // namespace multisell
