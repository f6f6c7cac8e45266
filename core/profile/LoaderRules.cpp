/*
 * Turns text into numbers under several grammars, and judges from a file's relative path what a
 * server family does with it. parse picks the bounds for a grammar and hands the text to digits,
 * decode or schemaInteger. fileFault checks the folders first and the name second, using parse to
 * test the number in the name, and decodeShopId runs fileFault before it reads that number. The
 * empty optional has opposite meanings: from parse it is a failure, from fileFault it means that
 * no fault was found.
 */
#include "core/profile/LoaderRules.h"

#include <QChar>
#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace profile {

namespace {

// A digit as Java's Character.digit reads it: any script's decimal digit,
// and for hex the Latin letters (full-width ones too).
int digitOf(QChar c, int radix)
{
    int value = -1;
    if (c.isDigit())
        value = c.digitValue();
    else if (radix == 16) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'f')
            value = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            value = u - u'A' + 10;
        else if (u >= 0xFF41 && u <= 0xFF46)
            value = u - 0xFF41 + 10;
        else if (u >= 0xFF21 && u <= 0xFF26)
            value = u - 0xFF21 + 10;
    }
    // A digit of some script can still be too large for the radix: '9' has the value 9 and gives
    // -1 when the radix is 8.
    return value >= 0 && value < radix ? value : -1;
}

// Digits in `radix` with an optional sign first (as parseInt and parseLong
// take them) within min..max.
std::optional<qint64> digits(QStringView text, int radix, bool signAllowed, qint64 min, qint64 max)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        if (!signAllowed)
            return std::nullopt;
        negative = text[0] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Counted towards the negative bound, which holds one more.
    const qint64 limit = negative ? min : -max;
    // A value below multmin would pass the limit when multiplied, so it is turned away first. With
    // max 2147483647 the limit is -2147483647 and multmin is -214748364. The text "2147483648"
    // reaches -214748364 after nine digits, becomes -2147483640, and fails on the 8 because that
    // is less than -2147483647 + 8.
    const qint64 multmin = limit / radix;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitOf(text[i], radix);
        if (d < 0 || value < multmin)
            return std::nullopt;
        value *= radix;
        if (value < limit + d)
            return std::nullopt;
        value -= d;
    }
    return negative ? value : -value;
}

// The sign comes off first, the prefix chooses the radix, and digits reads the rest as a magnitude
// over the full 64 bits. min..max is checked once the sign is back: "-0x80" becomes 128, then
// -128, and fits a byte, while "0x80" is past 127.
std::optional<qint64> decode(QStringView text, qint64 min, qint64 max)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        ++i;
    }
    int radix = 10;
    if (text.sliced(i).startsWith(u"0x", Qt::CaseInsensitive)) {
        radix = 16;
        i += 2;
    } else if (text.sliced(i).startsWith(u'#')) {
        radix = 16;
        i += 1;
    } else if (text.sliced(i).startsWith(u'0') && text.size() > i + 1) {
        // A lone "0" or "-0" stays decimal, since octal needs something after the zero. "010"
        // gives 8, and "08" fails because 8 is no octal digit.
        radix = 8;
        i += 1;
    }
    const QStringView rest = text.sliced(i);
    if (rest.startsWith(u'-') || rest.startsWith(u'+'))
        return std::nullopt; // a sign in the wrong place
    const std::optional<qint64> magnitude = digits(rest, radix, false, std::numeric_limits<qint64>::min(),
                                                   std::numeric_limits<qint64>::max());
    if (!magnitude) {
        // Only the negative bound itself is past the positive one.
        if (!negative)
            return std::nullopt;
        // For DecodeLong, the magnitude of "-9223372036854775808" is one past the 64-bit maximum,
        // so the number is read again with its sign, which lets digits use min as the limit. Bad
        // digits and still larger magnitudes come here too and fail again.
        const std::optional<qint64> whole = digits(u'-' + rest.toString(), radix, true, min, max);
        return whole;
    }
    const qint64 value = negative ? -*magnitude : *magnitude;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

// Unlike digits, trims surrounding white space and holds an oversized number at the bound instead
// of failing. Characters after the bound is reached are still checked, so a trailing letter gives
// nothing.
std::optional<qint64> schemaInteger(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int d = c - u'0';
        // The test comes before the multiplication, so value * 10 + d stays within kMax. At
        // 922337203685477580 a 7 gives exactly kMax, while an 8 would pass it and is held there. A
        // negative number is held at -kMax.
        value = value <= (kMax - d) / 10 ? value * 10 + d : kMax;
    }
    return negative ? -value : value;
}

// Stricter than digitOf, which takes decimal digits of other scripts. An empty text is refused, so
// a file called just ".xml" has no number.
bool asciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

std::optional<qint64> parse(Grammar grammar, QStringView text)
{
    constexpr qint64 kIntMin = std::numeric_limits<qint32>::min();
    constexpr qint64 kIntMax = std::numeric_limits<qint32>::max();
    constexpr qint64 kLongMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kLongMax = std::numeric_limits<qint64>::max();
    switch (grammar) {
    case Grammar::Int:
        return digits(text, 10, true, kIntMin, kIntMax);
    case Grammar::Long:
        return digits(text, 10, true, kLongMin, kLongMax);
    case Grammar::Decode:
        return decode(text, kIntMin, kIntMax);
    case Grammar::DecodeLong:
        return decode(text, kLongMin, kLongMax);
    case Grammar::DecodeByte:
        return decode(text, -128, 127);
    case Grammar::Integer:
        return schemaInteger(text);
    }
    return std::nullopt;
}

std::optional<NameFault> fileFault(Server server, QStringView relative)
{
    const QList<QStringView> parts = relative.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    const QStringView name = parts.last();
    const QList<QStringView> folders = parts.first(parts.size() - 1);
    const auto skipped = [](const QString &why, const QString &whyRu) {
        return NameFault{Effect::Skipped, QStringLiteral("the server skips this file: ") + why,
                         QStringLiteral("сервер пропускает этот файл: ") + whyRu};
    };
    // The subfolders the family walks besides the folder itself: any (empty
    // list and `all`), or the ones named.
    bool all = false;
    QStringList walked;
    switch (server) {
    case Server::Enchant:
    case Server::Exact:
        all = true;
        break;
    case Server::Numbered:
        break;
    case Server::Long:
    case Server::Schema:
        walked << QStringLiteral("custom");
        break;
    case Server::Decode:
        walked << QStringLiteral("items") << QStringLiteral("custom");
        break;
    }
    // At most one subfolder deep, with its name matched in case. Of Long, Schema and Decode, all
    // three pass "custom/5.xml", only Decode passes "items/5.xml", and none passes
    // "custom/old/5.xml". With walked empty, as for Numbered, a file in any subfolder is skipped.
    if (!all && !folders.isEmpty() && (folders.size() > 1 || !walked.contains(folders.first().toString()))) {
        if (walked.isEmpty())
            return skipped(QStringLiteral("it reads the shops folder itself, never its subfolders"),
                           QStringLiteral("он читает только саму папку магазинов, без её подпапок"));
        return skipped(QStringLiteral("it reads only the shops folder and its %1 subfolder%2")
                           .arg(walked.join(QStringLiteral(" and ")), walked.size() > 1 ? QStringLiteral("s") : QString()),
                       QStringLiteral("он читает только папку магазинов и %1 %2")
                           .arg(walked.size() > 1 ? QStringLiteral("её подпапки") : QStringLiteral("её подпапку"),
                                walked.join(QStringLiteral(" и "))));
    }
    if (server == Server::Enchant && folders.contains(u".svn"))
        return skipped(QStringLiteral("it never reads a .svn folder"), QStringLiteral("он никогда не читает папку .svn"));

    const QString noXml = QStringLiteral("its name does not end in \".xml\" (case matters)");
    const QString noXmlRu = QStringLiteral("его имя не оканчивается на \".xml\" (регистр важен)");
    switch (server) {
    case Server::Exact:
        return std::nullopt; // called by its name, whatever it is
    case Server::Enchant: {
        if (!name.endsWith(u".xml"))
            return skipped(noXml, noXmlRu);
        // Removed as a pattern whose "." is any character: "1xml.xml" leaves nothing.
        static const QRegularExpression dotXml(QStringLiteral(".xml"));
        // Every match goes, not only the ending, so "5.xml.xml" leaves "5" and is taken here,
        // while Numbered and Long cut four characters and are left with "5.xml".
        const QString id = name.toString().remove(dotXml);
        if (!parse(Grammar::Int, id))
            return skipped(QStringLiteral("its name is not a number (the shop ID it reads is \"%1\")").arg(id),
                           QStringLiteral("его имя — не число (ID магазина он читает как \"%1\")").arg(id));
        return std::nullopt;
    }
    case Server::Numbered:
    case Server::Long: {
        if (!name.endsWith(u".xml"))
            return skipped(noXml, noXmlRu);
        // chopped needs at least four characters, which the ending test above ensures. Int allows
        // a sign, so "-5.xml" is taken, unlike in the digits-only branch below.
        if (parse(Grammar::Int, name.chopped(4)))
            return std::nullopt;
        if (server == Server::Long)
            return skipped(QStringLiteral("its name is not a shop ID (a number up to 2147483647)"),
                           QStringLiteral("его имя — не ID магазина (число до 2147483647)"));
        return NameFault{Effect::StopsAll,
                         QStringLiteral("the server stops the loading of every shop: this file's name is not a shop "
                                        "ID (a number up to 2147483647)"),
                         QStringLiteral("сервер прекращает загрузку всех магазинов: имя этого файла — не ID "
                                        "магазина (число до 2147483647)")};
    }
    case Server::Schema:
    case Server::Decode: {
        const Qt::CaseSensitivity cs = server == Server::Decode ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (!name.endsWith(u".xml", cs) || !asciiDigits(name.chopped(4))) {
            if (server == Server::Decode)
                return skipped(QStringLiteral("its name is not digits and \".xml\""),
                               QStringLiteral("его имя — не цифры и \".xml\""));
            return skipped(QStringLiteral("its name is not digits and \".xml\" (case matters)"),
                           QStringLiteral("его имя — не цифры и \".xml\" (регистр важен)"));
        }
        // The name is known to be ASCII digits by now, so parse can fail only on size:
        // "2147483648.xml" is refused, "0005.xml" passes as 5.
        if (!parse(Grammar::Int, name.chopped(4)))
            return NameFault{Effect::Refused,
                             QStringLiteral("the server refuses this file: its name is past the largest shop ID (2147483647)"),
                             QStringLiteral("сервер отвергает этот файл: его имя больше наибольшего ID магазина (2147483647)")};
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// A wrong folder, a non-digit or a number past the limit gives nothing. For a bare name
// lastIndexOf returns -1, so the slice starts at 0. Leading zeros do not matter: "12.xml" and
// "items/0012.xml" both give 12.
std::optional<qint64> decodeShopId(QStringView relative)
{
    if (fileFault(Server::Decode, relative))
        return std::nullopt;
    const qsizetype slash = relative.lastIndexOf(u'/');
    return parse(Grammar::Int, relative.sliced(slash + 1).chopped(4));
}

} // namespace profile
