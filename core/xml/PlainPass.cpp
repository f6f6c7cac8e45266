#include "core/xml/ShopXml.h"
#include "core/xml/XmlNames.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <list>

// The fast pass: the plain documents the editor writes, read in one pass of
// their own, faster than libxml2's pass.
namespace shopxml {

namespace {

using detail::isXmlSpace;

// The ASCII name characters the fast pass takes (no colon: namespaces are
// the reader's): 1 for a letter or "_", 2 for a digit, "-" or ".".
constexpr std::array<unsigned char, 128> kAsciiName = [] {
    std::array<unsigned char, 128> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[size_t(c)] = 1;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[size_t(c)] = 1;
    table[size_t('_')] = 1;
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = 2;
    table[size_t('-')] = 2;
    table[size_t('.')] = 2;
    return table;
}();

// An XML 1.x version number: "1." and digits. A document that names a later
// 1.x is read as 1.0.
bool isVersion1(QStringView value) noexcept
{
    if (value.size() < 3 || !value.startsWith(u"1."))
        return false;
    return std::all_of(value.begin() + 2, value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Compared in place, without the library's call.
bool sameName(QStringView a, QStringView b) noexcept
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// "xmlns" and what starts with it: namespace declarations, left to the reader.
bool isXmlnsName(QStringView name) noexcept
{
    return name.size() >= 5 && isName(name.first(5), u"xmlns");
}

// The plain documents, read in one pass. Anything else, and any fault, makes
// it give up (run() returns false) and libxml2 decides; so it
// accepts nothing that reader would refuse. Without a handler it only looks.
class PlainScan
{
public:
    PlainScan(const QString &text, Handler *handler) : m_data(text.constData()), m_n(text.size()), m_handler(handler)
    {
    }

    bool run()
    {
        if (at(u"<?xml") && !declaration())
            return false;
        std::vector<QStringView> open;
        open.reserve(64);
        bool rootSeen = false;
        while (m_i < m_n) {
            const char16_t c = m_data[m_i].unicode();
            if (c == u'<') {
                if (at(u"<!--")) {
                    if (!comment())
                        return false;
                } else if (at(u"</")) {
                    const qsizetype begin = m_i;
                    m_i += 2;
                    const QStringView name = this->name();
                    spaces();
                    if (open.empty() || name.isEmpty() || !take(u'>') || !sameName(name, open.back()))
                        return false;
                    open.pop_back();
                    if (m_handler)
                        m_handler->endElement(name, begin);
                } else {
                    // Too deep: the other reader refuses it, at this tag.
                    if ((open.empty() && rootSeen) || open.size() >= size_t(kMaxDepth))
                        return false;
                    rootSeen = true;
                    const qsizetype begin = m_i++;
                    const QStringView name = this->name();
                    bool empty = false;
                    if (name.isEmpty() || !attributes(empty))
                        return false;
                    if (m_handler) {
                        if (!m_handler->startElement(name, begin, m_i, m_attributes))
                            return true;
                        if (empty)
                            m_handler->endElement(name, m_i);
                    }
                    if (!empty)
                        open.push_back(name);
                }
            } else if (open.empty()) {
                if (!isXmlSpace(c))
                    return false;
                ++m_i;
            } else if (isXmlSpace(c)) {
                // The line breaks and indents between tags, most of the text.
                ++m_i;
            } else if (c == u'&') {
                if (!entity(nullptr))
                    return false;
            } else if ((c == u']' && at(u"]]>")) || !character()) {
                return false;
            }
        }
        return rootSeen && open.empty();
    }

    bool at(QStringView s) const noexcept { return m_n - m_i >= s.size() && QStringView(m_data + m_i, s.size()) == s; }

    // The same for a literal, compared in place: the pass asks this at every "<".
    template <qsizetype N>
    bool at(const char16_t (&s)[N]) const noexcept
    {
        if (m_n - m_i < N - 1)
            return false;
        for (qsizetype k = 0; k < N - 1; ++k) {
            if (m_data[m_i + k].unicode() != s[k])
                return false;
        }
        return true;
    }

    bool take(char16_t c) noexcept
    {
        if (m_i < m_n && m_data[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    bool spaces() noexcept
    {
        const qsizetype from = m_i;
        while (m_i < m_n && isXmlSpace(m_data[m_i].unicode()))
            ++m_i;
        return m_i > from;
    }

    // An ASCII name without a colon (namespaces are the reader's).
    QStringView name() noexcept
    {
        const qsizetype from = m_i;
        const auto kind = [this](qsizetype i) {
            const char16_t c = m_data[i].unicode();
            return c < 128 ? kAsciiName[c] : 0;
        };
        if (m_i < m_n && kind(m_i) == 1) {
            ++m_i;
            while (m_i < m_n && kind(m_i) != 0)
                ++m_i;
        }
        return QStringView(m_data + from, m_i - from);
    }

    // One character that XML allows, a surrogate pair counting as one.
    bool character() noexcept
    {
        const char16_t c = m_data[m_i].unicode();
        if (c >= 0x20 && c < 0xD800) {
            ++m_i;
            return true;
        }
        if (c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0xE000 && c <= 0xFFFD)) {
            ++m_i;
            return true;
        }
        if (QChar::isHighSurrogate(c) && m_i + 1 < m_n && QChar::isLowSurrogate(m_data[m_i + 1].unicode())) {
            m_i += 2;
            return true;
        }
        return false;
    }

    // One of the five predefined entities; appends its character to `out`.
    bool entity(QString *out)
    {
        static constexpr struct
        {
            const char16_t *name;
            char16_t character;
        } kEntities[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
        for (const auto &e : kEntities) {
            const QStringView name(e.name);
            if (at(name)) {
                m_i += name.size();
                if (out)
                    out->append(QChar(e.character));
                return true;
            }
        }
        return false;
    }

    bool comment()
    {
        m_i += 4;
        const qsizetype from = m_i;
        while (m_i < m_n) {
            if (m_data[m_i] == u'-' && m_i + 1 < m_n && m_data[m_i + 1] == u'-') {
                const qsizetype to = m_i;
                m_i += 2;
                if (!take(u'>'))
                    return false;
                if (m_handler) {
                    // Line ends as XML gives them: CR LF and CR become LF.
                    QStringView text(m_data + from, to - from);
                    if (text.contains(u'\r')) {
                        m_comment = text.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                        text = m_comment;
                    }
                    m_handler->comment(text);
                }
                return true;
            }
            if (!character())
                return false;
        }
        return false;
    }

    // Where a declaration that is not one stops being one, or nothing.
    std::optional<qsizetype> declarationFault()
    {
        if (!at(u"<?xml") || m_n < 6 || !isXmlSpace(m_data[5].unicode()) || declaration())
            return std::nullopt;
        return std::min(m_i, m_n);
    }

private:
    // <?xml version="1.0" [encoding="name"] [standalone="yes|no"]?>
    bool declaration()
    {
        m_i += 5;
        if (!spaces() || !at(u"version"))
            return false;
        m_i += 7;
        QStringView value;
        if (!pseudoValue(value) || !isVersion1(value))
            return false;
        bool space = spaces();
        if (space && at(u"encoding")) {
            m_i += 8;
            if (!pseudoValue(value) || value.isEmpty())
                return false;
            for (const QChar c : value) {
                if (!c.isLetterOrNumber() || c.unicode() > 0x7F) {
                    if (c != u'.' && c != u'_' && c != u'-')
                        return false;
                }
            }
            if (!value[0].isLetter())
                return false;
            space = spaces();
        }
        if (space && at(u"standalone")) {
            m_i += 10;
            if (!pseudoValue(value) || (value != u"yes" && value != u"no"))
                return false;
            spaces();
        }
        return at(u"?>") && (m_i += 2, true);
    }

    // "=" between optional blanks, then an opening quote, taken into `quote`.
    bool equalsAndQuote(char16_t &quote)
    {
        spaces();
        if (!take(u'='))
            return false;
        spaces();
        if (m_i >= m_n || (m_data[m_i] != u'"' && m_data[m_i] != u'\''))
            return false;
        quote = m_data[m_i++].unicode();
        return true;
    }

    bool pseudoValue(QStringView &value)
    {
        char16_t quote = 0;
        if (!equalsAndQuote(quote))
            return false;
        const qsizetype from = m_i;
        while (m_i < m_n && m_data[m_i] != quote && m_data[m_i] != u'<' && m_data[m_i] != u'>')
            ++m_i;
        value = QStringView(m_data + from, m_i - from);
        return take(quote);
    }

    // Whether the tag being read already has an attribute of this name: a
    // plain look at the few a tag usually has, a set beyond them.
    bool seen(QStringView name)
    {
        constexpr qsizetype kLinear = 16;
        if (m_attributes.size() < kLinear)
            return findAttribute(m_attributes, name) != nullptr;
        if (m_names.isEmpty()) {
            for (const Attribute &a : std::as_const(m_attributes))
                m_names.insert(a.name);
        }
        return m_names.contains(name);
    }

    // The attributes of a start tag and its end, ">" or "/>" (`empty`).
    bool attributes(bool &empty)
    {
        m_attributes.clear();
        m_names.clear();
        m_decoded.clear();
        for (;;) {
            const bool space = spaces();
            if (take(u'>'))
                return true;
            if (at(u"/>")) {
                m_i += 2;
                empty = true;
                return true;
            }
            if (!space || m_attributes.size() >= kMaxAttributes)
                return false;
            const qsizetype offset = m_i;
            const QStringView name = this->name();
            if (name.isEmpty() || isXmlnsName(name) || seen(name))
                return false;
            char16_t quote = 0;
            if (!equalsAndQuote(quote))
                return false;
            const qsizetype from = m_i;
            bool references = false;
            while (m_i < m_n && m_data[m_i] != quote) {
                const char16_t c = m_data[m_i].unicode();
                // Most values are a few digits: printable ASCII other than "<"
                // and "&" is taken at once.
                if (c >= 0x20 && c < 0x7F && c != u'<' && c != u'&') {
                    ++m_i;
                    continue;
                }
                // Blanks other than spaces are normalised by the reader; leave them to it.
                if (c == u'<' || c == u'\t' || c == u'\n' || c == u'\r')
                    return false;
                if (c == u'&') {
                    if (!entity(nullptr))
                        return false;
                    references = true;
                } else if (!character()) {
                    return false;
                }
            }
            if (m_i >= m_n)
                return false;
            QStringView value(m_data + from, m_i - from);
            ++m_i;
            if (references && m_handler)
                value = decoded(from);
            m_attributes.push_back({name, value, offset});
            if (!m_names.isEmpty())
                m_names.insert(name);
        }
    }

    // An attribute value that holds references, with them replaced.
    QStringView decoded(qsizetype from)
    {
        const qsizetype end = m_i - 1;
        QString value;
        m_i = from;
        while (m_i < end) {
            if (m_data[m_i] == u'&')
                entity(&value);
            else
                value.append(m_data[m_i++]);
        }
        m_i = end + 1;
        m_decoded.push_back(std::move(value));
        return m_decoded.back();
    }

    const QChar *m_data;
    const qsizetype m_n;
    qsizetype m_i = 0;
    Handler *m_handler;
    Attributes m_attributes;
    QSet<QStringView> m_names;    // the attributes' names, once a tag has many
    QString m_comment;            // a comment's text with its line ends made LF
    std::list<QString> m_decoded; // values of this tag with references replaced; stable addresses
};

} // namespace

bool detail::readPlain(const QString &text, Handler *handler)
{
    return PlainScan(text, handler).run();
}

std::optional<qsizetype> detail::declarationFault(const QString &text)
{
    return PlainScan(text, nullptr).declarationFault();
}

} // namespace shopxml
