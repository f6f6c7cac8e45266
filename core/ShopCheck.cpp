#include "core/ShopCheck.h"

#include "core/Catalog.h"

#include <QHash>
#include <QStringView>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <optional>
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
    if (i == text.size())
        return std::nullopt;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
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
        m_starts.push_back(0);
        const qsizetype n = m_text.size();
        const QChar *data = m_text.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = data[i].unicode();
            if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
                ++i;
            if (c == u'\n' || c == u'\r')
                m_starts.push_back(i + 1);
        }
    }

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

class Checker
{
public:
    Checker(const QString &text, const Catalog &catalog) : m_text(text), m_catalog(catalog), m_lines(text) {}

    QList<Finding> run()
    {
        QXmlStreamReader reader(m_text);
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement)
                startElement(reader);
            else if (token == QXmlStreamReader::EndElement)
                endElement(reader);
        }
        if (reader.hasError()) {
            // At the last character the reader took in, as the final check's
            // status line counts it; at the start of the next line after a
            // line break.
            qsizetype at = std::min<qsizetype>(reader.characterOffset(), m_text.size());
            if (at > 0 && m_text[at - 1] != u'\n' && m_text[at - 1] != u'\r')
                --at;
            add(at, Severity::Error,
                QStringLiteral("not well-formed XML: ") + reader.errorString(),
                QStringLiteral("Ошибка XML: ") + reader.errorString());
        }
        std::stable_sort(m_found.begin(), m_found.end(),
                         [](const Placed &a, const Placed &b) { return a.offset < b.offset; });
        QList<Finding> findings;
        findings.reserve(qsizetype(m_found.size()));
        for (Placed &placed : m_found) {
            const auto [line, column] = m_lines.at(placed.offset);
            placed.finding.line = line;
            placed.finding.column = column;
            findings.append(std::move(placed.finding));
        }
        return findings;
    }

private:
    struct Placed
    {
        qsizetype offset;
        Finding finding;
    };

    struct OpenItem
    {
        qsizetype begin;
        QString subject;
        bool hasProduction = false;
    };

    // The start tag just read: from its "<" to the reader's place after its ">".
    struct Tag
    {
        qsizetype begin;
        qsizetype end;
    };

    void add(qsizetype offset, Severity severity, QString message, QString messageRu)
    {
        m_found.push_back({offset, {0, 0, severity, std::move(message), std::move(messageRu)}});
    }

    void warn(qsizetype offset, QString message, QString messageRu)
    {
        add(offset, Severity::Warning, std::move(message), std::move(messageRu));
    }

    Tag tagJustRead(const QXmlStreamReader &reader) const
    {
        const qsizetype end = std::min<qsizetype>(reader.characterOffset(), m_text.size());
        qsizetype begin = end;
        while (begin > 0 && m_text[begin - 1] != u'<')
            --begin;
        return {begin > 0 ? begin - 1 : 0, end};
    }

    // How findings name the element they are about: "ingredient 57 (Iron
    // Sword)", "ingredient 0", "item \"x\"" or the bare element name. The
    // item's name is looked up only when a finding needs it.
    class Subject
    {
    public:
        Subject(const Catalog &catalog, const QString &element) : m_catalog(catalog), m_text(element) {}

        void setId(QStringView id, bool numeric)
        {
            if (id.isEmpty())
                return;
            m_text += numeric ? u' ' + id.toString() : QStringLiteral(" \"") + id.toString() + u'"';
        }
        void setItem(int row) { m_row = row; }

        const QString &text()
        {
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

    // The value of a required attribute, or nothing after a finding that it
    // is missing or empty.
    std::optional<QStringView> required(const QXmlStreamAttributes &attributes, const Tag &tag, Subject &subject,
                                        const QString &name)
    {
        if (!attributes.hasAttribute(name)) {
            warn(tag.begin, subject.text() + QStringLiteral(": attribute \"%1\" is missing").arg(name),
                 subject.text() + QStringLiteral(": нет атрибута \"%1\"").arg(name));
            return std::nullopt;
        }
        const QStringView value = attributes.value(name);
        if (value.isEmpty()) {
            warn(attributeOffset(m_text, tag.begin, tag.end, name),
                 subject.text() + QStringLiteral(": attribute \"%1\" is empty").arg(name),
                 subject.text() + QStringLiteral(": пустой атрибут \"%1\"").arg(name));
            return std::nullopt;
        }
        return value;
    }

    void startElement(const QXmlStreamReader &reader)
    {
        const QStringView name = reader.name();
        if (name == u"item")
            startItem(reader);
        else if (name == u"ingredient")
            checkExchanged(reader, QStringLiteral("ingredient"));
        else if (name == u"production") {
            if (!m_items.empty())
                m_items.back().hasProduction = true;
            checkExchanged(reader, QStringLiteral("production"));
        }
    }

    void endElement(const QXmlStreamReader &reader)
    {
        if (reader.name() != u"item" || m_items.empty())
            return;
        const OpenItem item = std::move(m_items.back());
        m_items.pop_back();
        if (!item.hasProduction)
            warn(item.begin, item.subject + QStringLiteral(" has no production"),
                 item.subject + QStringLiteral(": нет production"));
    }

    void startItem(const QXmlStreamReader &reader)
    {
        static const QString kItem = QStringLiteral("item");
        static const QString kId = QStringLiteral("id");
        const Tag tag = tagJustRead(reader);
        const QXmlStreamAttributes attributes = reader.attributes();
        const QStringView id = attributes.value(kId);
        const bool numeric = wholeNumber(id).has_value();
        Subject subject(m_catalog, kItem);
        subject.setId(id, numeric);
        m_items.push_back({tag.begin, subject.text()});
        const std::optional<QStringView> value = required(attributes, tag, subject, kId);
        if (!value)
            return;
        const qsizetype at = attributeOffset(m_text, tag.begin, tag.end, kId);
        const QString shown = value->toString();
        if (!numeric) {
            warn(at, QStringLiteral("item id \"%1\" is not a number").arg(shown),
                 QStringLiteral("item: id \"%1\" — не число").arg(shown));
            return;
        }
        const QString key = numberKey(*value);
        const auto first = m_itemIds.constFind(key);
        if (first == m_itemIds.cend()) {
            m_itemIds.insert(key, at);
        } else {
            const QString line = QString::number(m_lines.at(*first).first);
            warn(at, QStringLiteral("item id \"%1\" is already used on line %2").arg(shown, line),
                 QStringLiteral("item: id \"%1\" уже использован в строке %2").arg(shown, line));
        }
    }

    // An ingredient or a production: the item, its count and its enchant.
    void checkExchanged(const QXmlStreamReader &reader, const QString &element)
    {
        static const QString kId = QStringLiteral("id");
        static const QString kCount = QStringLiteral("count");
        static const QString kEnchant = QStringLiteral("enchant");
        const Tag tag = tagJustRead(reader);
        const QXmlStreamAttributes attributes = reader.attributes();

        Subject subject(m_catalog, element);
        if (const std::optional<QStringView> id = required(attributes, tag, subject, kId))
            checkItemId(tag, element, *id, subject);
        if (const std::optional<QStringView> count = required(attributes, tag, subject, kCount)) {
            const std::optional<qint64> n = wholeNumber(*count);
            if (!n || *n <= 0) {
                const QString shown = count->toString();
                warn(attributeOffset(m_text, tag.begin, tag.end, kCount),
                     subject.text() + QStringLiteral(": count \"%1\" is not a whole number above 0").arg(shown),
                     subject.text() + QStringLiteral(": count \"%1\" — не целое число больше 0").arg(shown));
            }
        }
        if (const std::optional<QStringView> enchant = required(attributes, tag, subject, kEnchant)) {
            const std::optional<qint64> n = wholeNumber(*enchant);
            if (!n || *n < 0) {
                const QString shown = enchant->toString();
                warn(attributeOffset(m_text, tag.begin, tag.end, kEnchant),
                     subject.text() + QStringLiteral(": enchant \"%1\" is not a whole number of 0 or more").arg(shown),
                     subject.text() + QStringLiteral(": enchant \"%1\" — не целое число от 0 и больше").arg(shown));
            }
        }
    }

    // Checks that `id` is an item of the catalog, and gives the subject the
    // id and, when it is an item, the item.
    void checkItemId(const Tag &tag, const QString &element, QStringView id, Subject &subject)
    {
        const QString shown = id.toString();
        const std::optional<qint64> row = wholeNumber(id);
        subject.setId(id, row.has_value());
        const qsizetype at = attributeOffset(m_text, tag.begin, tag.end, u"id");
        if (!row) {
            warn(at, element + QStringLiteral(" id \"%1\" is not a whole number").arg(shown),
                 element + QStringLiteral(": id \"%1\" — не целое число").arg(shown));
            return;
        }
        const QString lastRow = QString::number(m_catalog.rowCount() - 1);
        if (*row < 1 || *row >= m_catalog.rowCount()) {
            warn(at, element + QStringLiteral(" id \"%1\" is not an item of the catalog (IDs 1 to %2)").arg(shown, lastRow),
                 element + QStringLiteral(": id \"%1\" — нет такого предмета в каталоге (ID от 1 до %2)").arg(shown, lastRow));
            return;
        }
        IniFile::Span span;
        if (!m_catalog.nameSpan(int(*row), span)) {
            const QString number = QString::number(*row);
            const QString listedAs = m_catalog.name(int(*row));
            warn(at,
                 element + QStringLiteral(" id \"%1\" is not an item of the catalog (item %2 is listed as \"%3\")")
                               .arg(shown, number, listedAs),
                 element + QStringLiteral(": id \"%1\" — нет такого предмета в каталоге (предмет %2 указан как \"%3\")")
                               .arg(shown, number, listedAs));
            return;
        }
        subject.setItem(int(*row));
    }

    const QString &m_text;
    const Catalog &m_catalog;
    Lines m_lines;
    std::vector<Placed> m_found;
    std::vector<OpenItem> m_items;
    QHash<QString, qsizetype> m_itemIds; // number key -> offset of its first id attribute
};

} // namespace

QString severityName(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

QList<Finding> check(const QString &document, const Catalog &catalog)
{
    return Checker(document, catalog).run();
}

} // namespace shopcheck
