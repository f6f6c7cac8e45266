/*
 * Checks an XML document of items, ingredients and productions against the catalog and returns the
 * findings in document order. One set of rules is fed start and end tags by either of two parsers:
 * a strict plain scan runs first, and if it gives up, its findings are dropped and the stream
 * reader starts over with fresh rules. Findings are kept by character offset, and lines and
 * columns are filled in after the pass. Tags must arrive in document order, because a stack of
 * open items ties a production to its item.
 */
#include "core/ShopCheck.h"

#include "core/Catalog.h"

#include <QStringView>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

namespace shopcheck {

namespace {

// An optional "-" and decimal digits; a value too large for 64 bits is held
// at the largest one (the checks only ask for its sign and its range).
std::optional<qint64> wholeNumber(QStringView text) noexcept
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative)
        ++i;
    // Covers both the empty text and a lone "-". A leading "+" or blank is refused further down,
    // as it is not a digit.
    if (i == text.size())
        return std::nullopt;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // The test divides rather than multiplies, so it can't overflow itself. With value
        // 922337203685477580, a digit 7 still fits and gives exactly kMax, while an 8 makes the
        // bound 922337203685477579 and the result is held at kMax. Once there, further digits
        // leave it there, but they are still checked for being digits.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

// The same number for "7", "007" and "-0" as for "0": the key under which
// item ids are compared.
QString numberKey(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    QStringView digits = negative ? text.mid(1) : text;
    // Stops at one digit, so "000" becomes "0" and not an empty key; "-007" becomes "-7".
    while (digits.size() > 1 && digits[0] == u'0')
        digits = digits.mid(1);
    if (negative && digits != u"0")
        return u'-' + digits.toString();
    return digits.toString();
}

// Where the lines of the text begin, found once and only when a finding
// needs a line number.
class Lines
{
public:
    explicit Lines(const QString &text) : m_text(text) {}

    // 1-based line and column of a character offset.
    std::pair<int, int> at(qsizetype offset)
    {
        if (m_starts.empty())
            findStarts();
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
        const qsizetype start = *(next - 1);
        return {int(next - m_starts.begin()), int(offset - start) + 1};
    }

private:
    void findStarts()
    {
        // The start at 0 is added even for an empty text, so m_starts being empty means only that
        // the search has not run yet.
        m_starts.push_back(0);
        const qsizetype n = m_text.size();
        const QChar *data = m_text.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = data[i].unicode();
            // Steps onto the "\n" of a "\r\n" pair, so that the pair counts as one line break and
            // the next line starts after both.
            if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
                ++i;
            if (c == u'\n' || c == u'\r')
                m_starts.push_back(i + 1);
        }
    }

    // Held by reference: the text must outlive this object and stay unchanged, or the remembered
    // starts no longer fit.
    const QString &m_text;
    std::vector<qsizetype> m_starts;
};

bool isXmlSpace(QChar c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The offset of attribute `name` in the well-formed start tag text[begin, end),
// or `begin` when the tag has no such attribute.
qsizetype attributeOffset(const QString &text, qsizetype begin, qsizetype end, QStringView name)
{
    qsizetype i = begin + 1; // past "<"
    while (i < end && !isXmlSpace(text[i]) && text[i] != u'/' && text[i] != u'>')
        ++i;
    for (;;) {
        while (i < end && isXmlSpace(text[i]))
            ++i;
        if (i >= end || text[i] == u'/' || text[i] == u'>')
            return begin;
        const qsizetype nameBegin = i;
        while (i < end && !isXmlSpace(text[i]) && text[i] != u'=')
            ++i;
        const QStringView found = QStringView(text).mid(nameBegin, i - nameBegin);
        // Passes the "=" and the blanks around it up to the opening quote. The value is then
        // skipped whole, so text inside it can't pass for a name: in <a x="id=1" id="2"> the
        // search for id gives offset 12, not 6.
        while (i < end && text[i] != u'\'' && text[i] != u'"')
            ++i;
        if (i >= end)
            return begin;
        const QChar quote = text[i++];
        while (i < end && text[i] != quote)
            ++i;
        ++i;
        if (found == name)
            return nameBegin;
    }
}

// A finding together with the character offset it belongs to. Its line and column stay 0 until
// placed() works them out from the offset.
struct Placed
{
    qsizetype offset;
    Finding finding;
};

// One attribute of a start tag: its name, its value with the references
// replaced, and where its name stands in the text.
struct Attribute
{
    // Both views point into storage owned by the parser and are only good during the call that
    // receives them, so whatever has to last longer is copied into a QString.
    QStringView name;
    QStringView value;
    qsizetype offset;
};
using Attributes = QVarLengthArray<Attribute, 8>;

const Attribute *find(const Attributes &attributes, QStringView name) noexcept
{
    for (const Attribute &a : attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

// The shop's rules, fed the elements one by one in document order.
class Rules
{
public:
    Rules(const Catalog &catalog, Lines &lines, std::vector<Placed> &found)
        : m_catalog(catalog), m_lines(lines), m_found(found)
    {
    }

    // A start tag whose "<" is at `begin`.
    void start(QStringView name, qsizetype begin, const Attributes &attributes)
    {
        if (name == u"item")
            startItem(begin, attributes);
        else if (name == u"ingredient")
            checkExchanged(QStringLiteral("ingredient"), begin, attributes);
        else if (name == u"production") {
            // The production counts for the innermost open item, at whatever depth it stands
            // inside it. One outside an item still has its attributes checked.
            if (!m_items.empty())
                m_items.back().hasProduction = true;
            checkExchanged(QStringLiteral("production"), begin, attributes);
        }
    }

    void end(QStringView name)
    {
        if (name != u"item" || m_items.empty())
            return;
        // Only now is it known that no production came. The finding is placed at the item's own
        // start tag, which is why findings have to be sorted afterwards. An item left open by an
        // XML error never gets here and so gets no such warning.
        OpenItem item = std::move(m_items.back());
        m_items.pop_back();
        if (!item.hasProduction) {
            const QString subject = Subject::of(QStringLiteral("item"), item.id, wholeNumber(item.id).has_value());
            warn(item.begin, subject + QStringLiteral(" has no production"), subject + QStringLiteral(": нет production"));
        }
    }

private:
    // An item whose end tag has not come yet. The id is a copy, because it is needed again at the
    // end tag, when the attribute's view is gone.
    struct OpenItem
    {
        qsizetype begin;
        QString id;
        bool hasProduction = false;
    };

    // How findings name the element they are about: "ingredient 57 (Iron
    // Sword)", "ingredient 0", "item \"x\"" or the bare element name. The
    // item's name is looked up only when a finding needs it.
    class Subject
    {
    public:
        Subject(const Catalog &catalog, const QString &element) : m_catalog(catalog), m_text(element) {}

        static QString of(const QString &element, QStringView id, bool numeric)
        {
            if (id.isEmpty())
                return element;
            return numeric ? element + u' ' + id.toString() : element + QStringLiteral(" \"") + id.toString() + u'"';
        }

        // Builds on the current text, so it is meant to be called once: "ingredient" with id 57
        // becomes "ingredient 57", and a second call would append another id.
        void setId(QStringView id, bool numeric) { m_text = of(m_text, id, numeric); }
        void setItem(int row) { m_row = row; }

        const QString &text()
        {
            // The name is added on the first call and the row is then cleared. Messages are built
            // in pairs, English and Russian, and without this the second one would carry the name
            // twice.
            if (m_row > 0) {
                m_text += QStringLiteral(" (") + m_catalog.name(m_row) + u')';
                m_row = 0;
            }
            return m_text;
        }

    private:
        const Catalog &m_catalog;
        QString m_text;
        int m_row = 0;
    };

    void warn(qsizetype offset, QString message, QString messageRu)
    {
        // The two zeros are the line and column, filled in by placed().
        m_found.push_back({offset, {0, 0, Severity::Warning, std::move(message), std::move(messageRu)}});
    }

    // The value of a required attribute, or nothing after a finding that it
    // is missing or empty.
    const Attribute *required(const Attributes &attributes, qsizetype begin, Subject &subject, const QString &name)
    {
        const Attribute *a = find(attributes, name);
        if (!a) {
            warn(begin, subject.text() + QStringLiteral(": attribute \"%1\" is missing").arg(name),
                 subject.text() + QStringLiteral(": нет атрибута \"%1\"").arg(name));
            return nullptr;
        }
        if (a->value.isEmpty()) {
            // An empty value is reported at the attribute itself, while a missing attribute has no
            // place of its own and is reported at the tag's "<".
            warn(a->offset, subject.text() + QStringLiteral(": attribute \"%1\" is empty").arg(name),
                 subject.text() + QStringLiteral(": пустой атрибут \"%1\"").arg(name));
            return nullptr;
        }
        return a;
    }

    void startItem(qsizetype begin, const Attributes &attributes)
    {
        static const QString kItem = QStringLiteral("item");
        static const QString kId = QStringLiteral("id");
        const Attribute *idAttribute = find(attributes, kId);
        const QStringView id = idAttribute ? idAttribute->value : QStringView();
        const std::optional<qint64> number = wholeNumber(id);
        // Pushed before the id is checked, so that an item with a bad id is on the stack too.
        // Otherwise its end tag would pop the item around it.
        m_items.push_back({begin, id.toString()});
        Subject subject(m_catalog, kItem);
        subject.setId(id, number.has_value());
        const Attribute *value = required(attributes, begin, subject, kId);
        if (!value)
            return;
        if (!number) {
            const QString shown = id.toString();
            warn(value->offset, QStringLiteral("item id \"%1\" is not a number").arg(shown),
                 QStringLiteral("item: id \"%1\" — не число").arg(shown));
            return;
        }
        // Numbers held at the 64-bit bound are told apart by their digits.
        const bool exact = *number > std::numeric_limits<qint64>::min() + 1
                           && *number < std::numeric_limits<qint64>::max();
        // Offsets are 0 or more, so -1 stands for no earlier use.
        qsizetype first = -1;
        if (exact) {
            // try_emplace leaves an existing entry alone, so a third use of an id is reported
            // against the line of the first, not the second. "7" and "007" meet under the same
            // number.
            const auto [it, inserted] = m_itemNumbers.try_emplace(*number, value->offset);
            if (!inserted)
                first = it->second;
        } else {
            const auto [it, inserted] = m_itemTexts.try_emplace(numberKey(id), value->offset);
            if (!inserted)
                first = it->second;
        }
        if (first >= 0) {
            const QString shown = id.toString();
            // The one place where a line number is needed during the pass, since it becomes part
            // of the message text.
            const QString line = QString::number(m_lines.at(first).first);
            warn(value->offset, QStringLiteral("item id \"%1\" is already used on line %2").arg(shown, line),
                 QStringLiteral("item: id \"%1\" уже использован в строке %2").arg(shown, line));
        }
    }

    // An ingredient or a production: the item, its count and its enchant.
    void checkExchanged(const QString &element, qsizetype begin, const Attributes &attributes)
    {
        static const QString kId = QStringLiteral("id");
        static const QString kCount = QStringLiteral("count");
        static const QString kEnchant = QStringLiteral("enchant");

        Subject subject(m_catalog, element);
        // The id goes first because it completes the subject: later findings about count and
        // enchant can then name the item. When the id is missing they still run, with the bare
        // element name.
        if (const Attribute *id = required(attributes, begin, subject, kId))
            checkItemId(element, *id, subject);
        if (const Attribute *count = required(attributes, begin, subject, kCount)) {
            const std::optional<qint64> n = wholeNumber(count->value);
            // No number at all ("1.5", "+3"), zero and negatives are refused here. A count too
            // large for 64 bits is held at the largest value and passes.
            if (!n || *n <= 0) {
                const QString shown = count->value.toString();
                warn(count->offset,
                     subject.text() + QStringLiteral(": count \"%1\" is not a whole number above 0").arg(shown),
                     subject.text() + QStringLiteral(": count \"%1\" — не целое число больше 0").arg(shown));
            }
        }
        if (const Attribute *enchant = required(attributes, begin, subject, kEnchant)) {
            const std::optional<qint64> n = wholeNumber(enchant->value);
            // Unlike a count, 0 is allowed, and "-0" reads as 0.
            if (!n || *n < 0) {
                const QString shown = enchant->value.toString();
                warn(enchant->offset,
                     subject.text() + QStringLiteral(": enchant \"%1\" is not a whole number of 0 or more").arg(shown),
                     subject.text() + QStringLiteral(": enchant \"%1\" — не целое число от 0 и больше").arg(shown));
            }
        }
    }

    // Checks that the id is an item of the catalog, and gives the subject the
    // id and, when it is an item, the item.
    void checkItemId(const QString &element, const Attribute &id, Subject &subject)
    {
        const std::optional<qint64> row = wholeNumber(id.value);
        subject.setId(id.value, row.has_value());
        if (!row) {
            const QString shown = id.value.toString();
            warn(id.offset, element + QStringLiteral(" id \"%1\" is not a whole number").arg(shown),
                 element + QStringLiteral(": id \"%1\" — не целое число").arg(shown));
            return;
        }
        IniFile::Span span;
        // The range is tested in 64 bits before the row is narrowed to int; the other way round, a
        // huge id could wrap to an existing row. Rows start at 1, so with a rowCount of 101 the
        // ids 1 to 100 are in range. A row must also have a name span to count as an item.
        if (*row >= 1 && *row < m_catalog.rowCount() && m_catalog.nameSpan(int(*row), span)) {
            subject.setItem(int(*row));
            return;
        }
        const QString shown = id.value.toString();
        if (*row < 1 || *row >= m_catalog.rowCount()) {
            const QString lastRow = QString::number(m_catalog.rowCount() - 1);
            warn(id.offset,
                 element + QStringLiteral(" id \"%1\" is not an item of the catalog (IDs 1 to %2)").arg(shown, lastRow),
                 element
                     + QStringLiteral(": id \"%1\" — нет такого предмета в каталоге (ID от 1 до %2)").arg(shown, lastRow));
            return;
        }
        // The id is in range, but its row has no name span. The message shows the id as written
        // and the row as a plain number, so "007" is explained as item 7, along with the text the
        // catalog lists for it.
        const QString number = QString::number(*row);
        const QString listedAs = m_catalog.name(int(*row));
        warn(id.offset,
             element + QStringLiteral(" id \"%1\" is not an item of the catalog (item %2 is listed as \"%3\")")
                           .arg(shown, number, listedAs),
             element + QStringLiteral(": id \"%1\" — нет такого предмета в каталоге (предмет %2 указан как \"%3\")")
                           .arg(shown, number, listedAs));
    }

    const Catalog &m_catalog;
    Lines &m_lines;
    std::vector<Placed> &m_found;
    std::vector<OpenItem> m_items;
    std::unordered_map<qint64, qsizetype> m_itemNumbers; // item number -> offset of its first id
    std::unordered_map<QString, qsizetype> m_itemTexts;  // the same for numbers beyond 64 bits
};

// The findings in order, with lines and columns.
QList<Finding> placed(std::vector<Placed> &found, Lines &lines)
{
    // Stable, because several findings can share one offset: for an item without an id, the
    // missing attribute stays ahead of the missing production, both placed at its "<".
    std::stable_sort(found.begin(), found.end(), [](const Placed &a, const Placed &b) { return a.offset < b.offset; });
    QList<Finding> findings;
    findings.reserve(qsizetype(found.size()));
    for (Placed &p : found) {
        const auto [line, column] = lines.at(p.offset);
        p.finding.line = line;
        p.finding.column = column;
        findings.append(std::move(p.finding));
    }
    return findings;
}

// Any document, read by QXmlStreamReader, which also tells where and why a
// document is not well-formed.
void readWithReader(const QString &text, Rules &rules, std::vector<Placed> &found)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The tag runs from its "<" to the reader's place after its ">".
            const qsizetype end = std::min<qsizetype>(reader.characterOffset(), text.size());
            // Walks back from the end of the tag to the nearest "<". That is the tag's own, as a
            // well-formed attribute value can't contain one. In <a><item id="5"/> the end is 17,
            // the loop stops at 4, and begin becomes 3.
            qsizetype begin = end;
            while (begin > 0 && text[begin - 1] != u'<')
                --begin;
            begin = begin > 0 ? begin - 1 : 0;
            const QXmlStreamAttributes read = reader.attributes();
            Attributes attributes;
            for (const QXmlStreamAttribute &a : read)
                attributes.push_back({a.qualifiedName(), a.value(), attributeOffset(text, begin, end, a.qualifiedName())});
            rules.start(reader.name(), begin, attributes);
        } else if (token == QXmlStreamReader::EndElement) {
            rules.end(reader.name());
        }
    }
    if (reader.hasError()) {
        // At the last character the reader took in, as the final check's
        // status line counts it; at the start of the next line after a
        // line break.
        qsizetype at = std::min<qsizetype>(reader.characterOffset(), text.size());
        if (at > 0 && text[at - 1] != u'\n' && text[at - 1] != u'\r')
            --at;
        // Findings made before the fault are kept beside this one. The offset may equal the text's
        // length, which Lines still resolves: after a final line break it is column 1 of the
        // following line.
        found.push_back({at,
                         {0, 0, Severity::Error, QStringLiteral("not well-formed XML: ") + reader.errorString(),
                          QStringLiteral("Ошибка XML: ") + reader.errorString()}});
    }
}

// The documents the program writes, and most others, read in one plain pass
// several times faster than QXmlStreamReader: the declaration, comments,
// elements with attributes, text with the five predefined entities. Anything
// else, and any fault, makes it give up (returns false) and the reader
// decides; so it accepts nothing the reader would refuse.
class PlainScan
{
public:
    PlainScan(const QString &text, Rules &rules) : m_data(text.constData()), m_n(text.size()), m_rules(rules) {}

    bool run()
    {
        // Tried only at the very start. Further on, "<?" leaves name() empty and ends the scan, as
        // do "<!DOCTYPE" and CDATA sections.
        if (at(u"<?xml") && !declaration())
            return false;
        // Names of the elements not yet closed, innermost last, as views into the document.
        std::vector<QStringView> open;
        bool rootSeen = false;
        while (m_i < m_n) {
            const char16_t c = m_data[m_i].unicode();
            if (c == u'<') {
                if (at(u"<!--")) {
                    if (!comment())
                        return false;
                } else if (at(u"</")) {
                    m_i += 2;
                    const QStringView name = this->name();
                    spaces();
                    // open.empty() comes first, since back() needs an element. The name may be
                    // followed by blanks, but must equal that of the innermost open element.
                    if (open.empty() || name.isEmpty() || !take(u'>') || name != open.back())
                        return false;
                    open.pop_back();
                    m_rules.end(name);
                } else {
                    // A second root element is refused; only blanks and comments may follow the
                    // first.
                    if (open.empty() && rootSeen)
                        return false;
                    rootSeen = true;
                    const qsizetype begin = m_i++;
                    const QStringView name = this->name();
                    bool empty = false;
                    if (name.isEmpty() || !attributes(empty))
                        return false;
                    m_rules.start(name, begin, m_attributes);
                    // "<item/>" gets its end call at once and never enters the stack, so the rules
                    // see the same pair of calls as for "<item></item>".
                    if (empty)
                        m_rules.end(name);
                    else
                        open.push_back(name);
                }
            } else if (open.empty()) {
                if (!isXmlSpace(QChar(c)))
                    return false;
                ++m_i;
            } else if (c == u'&') {
                if (!entity(nullptr))
                    return false;
            } else if ((c == u']' && at(u"]]>")) || !character()) {
                return false;
            }
        }
        // Refuses a document with no element and one that ends with elements still open.
        return rootSeen && open.empty();
    }

private:
    bool at(QStringView s) const noexcept
    {
        // The length is compared first, so nothing is read past the end of the text.
        return m_n - m_i >= s.size() && QStringView(m_data + m_i, s.size()) == s;
    }

    bool take(char16_t c) noexcept
    {
        if (m_i < m_n && m_data[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    // Skips blanks and tells whether there were any; some callers need at least one, others ignore
    // the result.
    bool spaces() noexcept
    {
        const qsizetype from = m_i;
        while (m_i < m_n && isXmlSpace(m_data[m_i]))
            ++m_i;
        return m_i > from;
    }

    // An ASCII name without a colon (namespaces are the reader's).
    QStringView name() noexcept
    {
        // When the first character can't start a name, nothing is consumed and the view is empty,
        // which callers treat as a refusal.
        const qsizetype from = m_i;
        const auto nameStart = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
        if (m_i < m_n && nameStart(m_data[m_i].unicode())) {
            ++m_i;
            while (m_i < m_n) {
                const char16_t c = m_data[m_i].unicode();
                if (!nameStart(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.')
                    break;
                ++m_i;
            }
        }
        return QStringView(m_data + from, m_i - from);
    }

    // One character that XML allows, a surrogate pair counting as one.
    bool character() noexcept
    {
        const char16_t c = m_data[m_i].unicode();
        // Needs m_i < m_n from the caller. Control characters, lone surrogates, U+FFFE and U+FFFF
        // fall through to false without moving.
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
            // The semicolon is part of the compared text, so "&amp" alone is refused, and so are
            // numeric references such as "&#65;".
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
        // Past "<!--", so its own dashes can't serve as the closing ones.
        m_i += 4;
        while (m_i < m_n) {
            if (m_data[m_i] == u'-' && m_i + 1 < m_n && m_data[m_i + 1] == u'-') {
                m_i += 2;
                // XML forbids "--" within a comment, so these two dashes must be the start of
                // "-->".
                return take(u'>');
            }
            if (!character())
                return false;
        }
        return false;
    }

    // <?xml version="1.0" [encoding="name"]?>
    bool declaration()
    {
        m_i += 5;
        if (!spaces() || !at(u"version"))
            return false;
        m_i += 7;
        QStringView value;
        if (!pseudoValue(value) || value != u"1.0")
            return false;
        const bool space = spaces();
        // Without a blank after the version, "encoding" is not looked for and the test for "?>"
        // fails. A standalone declaration also ends there, leaving the document to the reader.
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
            // An encoding name starts with a letter; the loop above has already limited it to
            // ASCII.
            if (!value[0].isLetter())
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
        // Stopping at "<" or ">" keeps an unclosed quote from running on into the document; take()
        // then fails.
        while (m_i < m_n && m_data[m_i] != quote && m_data[m_i] != u'<' && m_data[m_i] != u'>')
            ++m_i;
        value = QStringView(m_data + from, m_i - from);
        return take(quote);
    }

    // The attributes of a start tag and its end, ">" or "/>" (`empty`).
    bool attributes(bool &empty)
    {
        // Ends the life of the previous tag's attributes, including the decoded values their views
        // point to. The rules have finished with them by then.
        m_attributes.clear();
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
            // Attributes must be separated by blanks, so a="1"b="2" is refused, while ">" and "/>"
            // need none before them.
            if (!space)
                return false;
            const qsizetype offset = m_i;
            const QStringView name = this->name();
            // Namespace declarations are left to the reader, and a repeated attribute name is an
            // XML fault. A prefixed name ends at its colon and fails at the "=" that should
            // follow.
            if (name.isEmpty() || name.startsWith(u"xmlns") || find(m_attributes, name))
                return false;
            char16_t quote = 0;
            if (!equalsAndQuote(quote))
                return false;
            const qsizetype from = m_i;
            bool references = false;
            while (m_i < m_n && m_data[m_i] != quote) {
                const char16_t c = m_data[m_i].unicode();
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
            // Most values stay views into the document; only those with references cost a new
            // string.
            if (references)
                value = decoded(from);
            m_attributes.push_back({name, value, offset});
        }
    }

    // An attribute value that holds references, with them replaced.
    QStringView decoded(qsizetype from)
    {
        // m_i stands just past the closing quote, so end is the quote itself. The value is read a
        // second time from its start and m_i is put back afterwards: x&amp;y spans 7 characters
        // and yields x&y. The first pass has accepted every reference, so entity() succeeds here
        // and moves on.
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
    Rules &m_rules;
    Attributes m_attributes;
    std::list<QString> m_decoded; // values of this tag with references replaced; stable addresses
};

} // namespace

QString severityName(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

QList<Finding> check(const QString &document, const Catalog &catalog)
{
    // An empty optional means the scan could not decide, not that the document is faulty. A list
    // without entries is a complete answer and is returned as it is.
    if (std::optional<QList<Finding>> findings = detail::checkPlain(document, catalog))
        return std::move(*findings);
    return detail::checkWithReader(document, catalog);
}

std::optional<QList<Finding>> detail::checkPlain(const QString &document, const Catalog &catalog)
{
    Lines lines(document);
    std::vector<Placed> found;
    Rules rules(catalog, lines, found);
    // Rules may already have recorded findings when the scan gives up. They go away with the local
    // vector, so the reader's pass does not report them twice.
    if (!PlainScan(document, rules).run())
        return std::nullopt;
    return placed(found, lines);
}

QList<Finding> detail::checkWithReader(const QString &document, const Catalog &catalog)
{
    Lines lines(document);
    std::vector<Placed> found;
    Rules rules(catalog, lines, found);
    readWithReader(document, rules, found);
    return placed(found, lines);
}

} // namespace shopcheck
