/*
 * Recognises XML names in UTF-16 text, either measuring one from a given position or testing a
 * whole string, with a surrogate pair judged as one character.
 */
#include "core/xml/XmlNames.h"

#include "core/xml/ShopXml.h"

namespace shopxml {

qsizetype detail::nameLength(QStringView t, qsizetype from) noexcept
{
    qsizetype i = from;
    while (i < t.size()) {
        const char16_t c = t[i].unicode();
        // The last pair accepted is DB7F DFFF, U+EFFFF; it may start a name as well as continue
        // one.
        if (QChar::isHighSurrogate(c) && i + 1 < t.size() && QChar::isLowSurrogate(t[i + 1].unicode())
            && QChar::surrogateToUcs4(c, t[i + 1].unicode()) <= 0xEFFFF) {
            i += 2;
        } else if (i == from ? isNameStart(c) : isNameChar(c)) {
            ++i;
        } else {
            break;
        }
    }
    // Zero means no name starts at `from`, or `from` is at the end.
    return i - from;
}

bool isXmlName(QStringView name) noexcept
{
    using detail::isNameChar;
    using detail::isNameStart;
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            // U+10000 to U+EFFFF start or continue a name.
            if (QChar::surrogateToUcs4(c, name[i + 1].unicode()) > 0xEFFFF)
                return false;
            // Skips the high half; the loop's own step passes the low one.
            ++i;
            continue;
        }
        if (!(i == 0 ? isNameStart(c) : isNameChar(c)))
            return false;
    }
    return true;
}

} // namespace shopxml
