/*
 * Makes XML texts, sound and damaged, for trying out the code that reads shop documents. edited()
 * takes a text from seeds(), changes it in up to four places, mostly with strings from pieces(),
 * and returns it; fileBytes() then turns such a text into the bytes of a file. The outcome depends
 * only on the answers of the choice source, taken in a fixed order. Adding, removing or reordering
 * entries in either list, or changing the order of the picks, therefore gives other documents for
 * the same seed or fuzzer input.
 */
#pragma once

// Shop documents for the fuzz targets and the comparison test: a few sound
// documents, and edits of them (pieces of markup inserted, characters removed
// or replaced) that a source of choices picks. The source is anything with
// `qsizetype operator()(qsizetype lo, qsizetype hi)` giving a number in
// [lo, hi] and `bool more()`: libFuzzer's input, or a seeded generator.

#include "core/shop/EntryComposer.h"
#include "core/format/MultisellDocument.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace docmaker {

// Choices from a seeded generator, for tests: the same documents every run.
class Seeded
{
public:
    explicit Seeded(quint32 seed) : m_random(seed) {}
    // bounded() leaves out its upper limit, hence the + 1: for 1 to 4 it draws 0 to 3 and adds 1.
    // With lo equal to hi the answer is lo; hi must not be below lo.
    qsizetype operator()(qsizetype lo, qsizetype hi) { return lo + qsizetype(m_random.bounded(quint64(hi - lo) + 1)); }
    // The generator never runs out, so edited() makes the full number of edits it picked.
    bool more() const { return true; }

private:
    QRandomGenerator m_random;
};

inline const QStringList &seeds()
{
    // Built on the first call and kept until the program ends, so references into the list stay
    // valid.
    static const QStringList s = [] {
        shop::Slots ingredients;
        // Every slot starts out cleared, so the entries have just the two ingredients set below.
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
        // The first document comes from the program's own composer and the rest are written by
        // hand, to bring in what it may not produce: mixed quotes and line ends, a declared
        // entity, CDATA, namespaces. In the second, "]] >" is allowed text only because of its
        // space; removing that one character makes it the forbidden "]]>".
        return QStringList{
            multisell::documentText(QStringLiteral("Shop"), shopText),
            QStringLiteral("<?xml version=\"1.0\"?>\r\n<!-- a -->\r\n<list a='&lt;&amp;&gt;&quot;&apos;'>\r\n"
                           "<item id='2'><production id=\"5\" count='1' enchant='0' /></item >\r\n"
                           "<item id=\"2\">text &amp; more ]] > </item></list>\r\n<!-- b -->\n"),
            QStringLiteral("<list><item id=\"-0\"><ingredient id=\"&#49;\" count=\"1\" enchant=\"0\"/></item></list>"),
            QStringLiteral("<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n"
                           "<!DOCTYPE list [\n<!ENTITY e 'x'>\n<!ELEMENT list ANY>\n<!ATTLIST list a CDATA #IMPLIED>\n]>\n"
                           "<list a='&e;'><?pi data?><![CDATA[<x>]]>&#x41;&e;<!-- c --></list>\n"),
            QStringLiteral("<p:list xmlns:p='urn:a' xmlns='urn:b' p:a='1' b='2'><item xml:lang='en'/></p:list>"),
        };
    }();
    return s;
}

inline const QStringList &pieces()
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
        // Character references, entities and declarations.
        QStringLiteral("&#0;"), QStringLiteral("&#xFFFE;"), QStringLiteral("&#xD800;"), QStringLiteral("&#x10FFFF;"),
        QStringLiteral("&#x110000;"), QStringLiteral("&#9;"), QStringLiteral("&#x;"), QStringLiteral("&e;"),
        QStringLiteral("&x;"), QStringLiteral("<!ENTITY x 'y'>"), QStringLiteral("<!ENTITY % p 'y'>"),
        QStringLiteral("%p;"), QStringLiteral("<!ELEMENT a EMPTY>"), QStringLiteral(" SYSTEM 'x.dtd'"),
        QStringLiteral(" encoding='windows-1251'"), QStringLiteral(" encoding='UTF-16'"), QStringLiteral(" standalone='no'"),
        QStringLiteral(" version='1.1'"), QStringLiteral("<?xml"), QStringLiteral("<?XML x?>"), QStringLiteral("--"),
        QStringLiteral(" xmlns:p=''"), QStringLiteral(" xmlns:xml='u'"), QStringLiteral(" p:id='1'"),
        QStringLiteral("\u0085"), QStringLiteral("\u2028"), QString(QChar(0xFFFF)), QStringLiteral("\u007F"),
    };
    return p;
}

template <class Choose>
QString edited(Choose &pick)
{
    const QStringList &from = seeds();
    // Both ends of a pick are included, hence the - 1.
    QString doc = from[pick(0, from.size() - 1)];
    const qsizetype edits = pick(1, 4);
    // A source that has run out stops the edits early; if it is empty from the start, the sound
    // document comes back unchanged.
    for (qsizetype e = 0; e < edits && pick.more(); ++e) {
        // The position may equal the length, so a piece can also be added at the very end.
        const qsizetype at = pick(0, doc.size());
        // Picked before the kind of edit is known, so a removal uses up this choice too.
        const QString &piece = pieces()[pick(0, pieces().size() - 1)];
        switch (pick(0, 2)) {
        case 0:
            doc.insert(at, piece);
            break;
        case 1:
            // Positions count UTF-16 units, not characters, so a removal can take half of an emoji
            // and leave a lone surrogate behind. Near the end it removes what is left.
            doc.remove(at, pick(1, 4));
            break;
        default:
            doc.replace(at, 1, piece);
            break;
        }
    }
    return doc;
}

// A text's bytes as a file would hold them: UTF-8, or (when `utf16`) UTF-16
// little-endian after a byte-order mark, with its code units as they stand
// (a lone surrogate too).
inline QByteArray fileBytes(const QString &text, bool utf16)
{
    // UTF-8 has no form for a lone surrogate, so only the UTF-16 branch carries one through to the
    // reader.
    if (!utf16)
        return text.toUtf8();
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        // Low byte first: U+0429 becomes 29 04, and the pair D83D DE00 becomes 3D D8 00 DE.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace docmaker
