// Fuzzes the shop XML front-end: its fast pass against QXmlStreamReader.
//
// The input's first byte picks what the rest is:
//   0: a document's text as UTF-8 (bytes that are not become U+FFFD);
//   1: as UTF-16, two bytes a character (lone surrogates and all);
//   2: one of a few sound documents, then edits the input chooses: pieces of
//      markup inserted, characters removed or replaced.
// Whenever the fast pass keeps a document, QXmlStreamReader (with the
// checks the front-end adds) must find it well-formed too, and both must
// hand over the same elements, attributes, places and comments. The
// front-end's answer must not depend on which of them read it.

#include "core/EntryComposer.h"
#include "core/MultisellDocument.h"
#include "core/ShopXml.h"

#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Every part handed over, as one line each.
class Recorder : public shopxml::Handler
{
public:
    QStringList parts;

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        QString line = QStringLiteral("<%1 %2-%3").arg(name.toString(), QString::number(begin), QString::number(end));
        for (const shopxml::Attribute &a : attributes)
            line += QStringLiteral(" %1@%2=[%3]").arg(a.name.toString(), QString::number(a.offset), a.value.toString());
        parts << line;
        return true;
    }

    void endElement(QStringView name, qsizetype begin) override
    {
        parts << QStringLiteral("</%1 %2").arg(name.toString(), QString::number(begin));
    }

    void comment(QStringView text) override { parts << QStringLiteral("<!--%1").arg(text.toString()); }
};

QString shown(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(" <>/=\"'!-?:;&#[]"));
}

[[noreturn]] void fail(const char *what, const QString &document, const QStringList &a = {}, const QStringList &b = {})
{
    std::fprintf(stderr, "shop XML front-end invariant broken: %s\ndocument: %s\n", what, qPrintable(shown(document)));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        std::fprintf(stderr, "%s fast:   %s\n       reader: %s\n", x == y ? " " : "!", qPrintable(shown(x)),
                     qPrintable(shown(y)));
    }
    std::abort();
}

const QStringList &seeds()
{
    static const QStringList s = [] {
        shop::Slots ingredients;
        ingredients.fill(shop::clearedSlot());
        ingredients[0] = {QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("0")};
        ingredients[1] = {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("1")};
        QString shopText;
        shop::appendLines(shopText, shop::composeEntry({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
                                                        QStringLiteral("Щит 😀 & <b>")},
                                                       ingredients, 1));
        shop::appendLines(shopText, shop::composeEntry({QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("0"),
                                                        QStringLiteral("Sword")},
                                                       ingredients, 2));
        return QStringList{
            multisell::documentText(QStringLiteral("Shop"), shopText),
            QStringLiteral("<?xml version=\"1.0\"?>\r\n<!-- a -->\r\n<list a='&lt;&amp;&gt;&quot;&apos;'>\r\n"
                           "<item id='2'><production id=\"5\" count='1' enchant='0' /></item >\r\n"
                           "<item id=\"2\">text &amp; more ]] > </item></list>\r\n<!-- b -->\n"),
            QStringLiteral("<list><item id=\"-0\"><ingredient id=\"&#49;\" count=\"1\" enchant=\"0\"/></item></list>"),
        };
    }();
    return s;
}

const QStringList &pieces()
{
    static const QStringList p{
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("&"), QStringLiteral(";"), QStringLiteral("\""),
        QStringLiteral("'"), QStringLiteral("/"), QStringLiteral("!"), QStringLiteral("-"), QStringLiteral("?"),
        QStringLiteral("="), QStringLiteral("]"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\r"),
        QStringLiteral("\t"), QStringLiteral("a"), QStringLiteral("1"), QStringLiteral(":"), QStringLiteral("#"),
        QStringLiteral("$"), QStringLiteral("é"), QStringLiteral("·"), QStringLiteral("😀"), QStringLiteral("\u0001"),
        QString(QChar(0xD83D)), QString(QChar(0xDE00)), QString(QChar(0xFFFE)), QString(QChar(0xFEFF)),
        QStringLiteral("&lt;"), QStringLiteral("&#49;"), QStringLiteral("<!--"), QStringLiteral("-->"),
        QStringLiteral("<![CDATA[x]]>"), QStringLiteral("]]>"), QStringLiteral("</item>"), QStringLiteral("<item>"),
        QStringLiteral(" xmlns='u'"), QStringLiteral(" xmlns:p='u'"), QStringLiteral("p:"),
        QStringLiteral("<?xml version='1.0'?>"), QStringLiteral("<?pi?>"), QStringLiteral("<!DOCTYPE list>"),
        QStringLiteral(" id=\"7\""), QStringLiteral(" $x=\"y\""), QStringLiteral(" encoding='x'"), QStringLiteral("x:"),
        QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("x"), QStringLiteral("&amp;"), QStringLiteral("\r\n"),
        QStringLiteral("item"), QStringLiteral("id"),
    };
    return p;
}

QString edited(FuzzedDataProvider &in)
{
    const QStringList &from = seeds();
    QString doc = from[in.ConsumeIntegralInRange<qsizetype>(0, from.size() - 1)];
    const int edits = in.ConsumeIntegralInRange(1, 4);
    for (int e = 0; e < edits && in.remaining_bytes() > 0; ++e) {
        const qsizetype at = in.ConsumeIntegralInRange<qsizetype>(0, doc.size());
        const QString &piece = pieces()[in.ConsumeIntegralInRange<qsizetype>(0, pieces().size() - 1)];
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            doc.insert(at, piece);
            break;
        case 1:
            doc.remove(at, in.ConsumeIntegralInRange(1, 4));
            break;
        default:
            doc.replace(at, 1, piece);
            break;
        }
    }
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    QString doc;
    switch (in.ConsumeIntegral<std::uint8_t>() % 3) {
    case 0: {
        const std::string bytes = in.ConsumeRemainingBytesAsString();
        doc = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        break;
    }
    case 1: {
        const std::string bytes = in.ConsumeRemainingBytesAsString();
        doc = QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
        break;
    }
    default:
        doc = edited(in);
        break;
    }

    Recorder byReader;
    const std::optional<shopxml::Fault> fault = shopxml::detail::readWithReader(doc, byReader);
    if (fault && (fault->offset < 0 || fault->offset > doc.size() || fault->message.isEmpty()))
        fail("a fault without a place or a message", doc);
    if (!shopxml::detail::readPlain(doc, nullptr))
        return 0;
    if (fault)
        fail((QStringLiteral("the fast pass keeps a document the reader refuses: ") + fault->message).toUtf8().constData(),
             doc);
    Recorder byPlain;
    if (!shopxml::detail::readPlain(doc, &byPlain))
        fail("the fast pass keeps a document only without a handler", doc);
    if (byPlain.parts != byReader.parts)
        fail("the fast pass and the reader hand over different parts", doc, byPlain.parts, byReader.parts);
    if (shopxml::check(doc).has_value())
        fail("the front-end refuses what its fast pass keeps", doc);
    return 0;
}
