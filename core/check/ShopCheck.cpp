/*
 * Walks a multisell document element by element and turns faults in its items, ingredients and
 * productions into findings worded in English and Russian. check() lets the XML reader drive a
 * Checker, which passes the elements to Rules; Rules tests them against the number grammar and the
 * catalog and hands what it finds to Collector. Collector orders findings by offset, holds them
 * while an earlier one may still come, and applies the limit. The document, the catalog and a
 * caller's Lines are kept by reference and must outlive the Checker; finish() is the last call.
 */
#include "core/check/ShopCheck.h"

#include "core/catalog/Catalog.h"
#include "core/xml/ShopXml.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace shopcheck {

namespace {

using shopxml::Attribute;
using shopxml::Attributes;
using shopxml::findAttribute;

// The same number for "7", "007" and "-0" as for "0": the key under which
// item ids are compared.
QString numberKey(QStringView text)
{
    // Expects a text that wholeNumber() accepts. The sign is set apart so that zeros behind it can
    // go too: "-007" becomes "-7".
    const bool negative = text.startsWith(u'-');
    QStringView digits = negative ? text.mid(1) : text;
    // Stops at the last digit, so "000" ends as "0" and not as an empty text.
    while (digits.size() > 1 && digits[0] == u'0')
        digits = digits.mid(1);
    if (negative && digits != u"0")
        return u'-' + digits.toString();
    return digits.toString();
}

struct Messages
{
    QString english;
    QString russian;
};

// Takes the findings in the order they are made and reports them in the
// order of their places: a tag's findings, and an item's (whose "has no
// production" is known only at its end, but stands at its start), are held
// until the tag or the item is over. At most `limit` are reported, the rest
// counted; a finding that cannot be reported is never worded.
class Collector
{
public:
    // Keeps `lines` and `report` by reference; both must live as long as the Collector.
    Collector(shopxml::Lines &lines, qsizetype limit, const std::function<void(Finding &&)> &report)
        : m_lines(lines), m_limit(limit), m_report(report)
    {
    }

    // `make` is called before add() returns or not at all, so callers may capture locals by
    // reference. Example with a limit of 1: inside an item at offset 10, a fault at 30 is held; at
    // the item's end a missing production is added at 10, which takes the place of the one at 30,
    // and that one is counted as unreported.
    template<typename Make>
    void add(qsizetype offset, Severity severity, Make make)
    {
        if (severity == Severity::Warning)
            ++m_counts.warnings;
        else
            m_counts.error = true;
        // An error ends the check, and is always reported.
        const bool room = severity == Severity::Error || m_reported + qsizetype(m_held.size()) < m_limit;
        // With the limit used up, a warning is wanted only if it stands before the last held one.
        // What was already flushed cannot be taken back, so an empty m_held leaves nothing to
        // replace.
        if (!room && (m_held.empty() || offset >= m_held.back().offset)) {
            ++m_counts.unreported;
            return;
        }
        Messages messages = make();
        // upper_bound places a finding after those held at the same offset, so two faults at one
        // "<", such as a missing id and a missing count, keep the order in which they were made.
        const auto place = std::upper_bound(m_held.begin(), m_held.end(), offset,
                                            [](qsizetype o, const Held &h) { return o < h.offset; });
        m_held.insert(place, {offset, severity, std::move(messages)});
        if (!room) {
            m_held.pop_back();
            ++m_counts.unreported;
        }
        // Nothing is open, so no earlier place can still get a finding and this one goes out at
        // once.
        if (m_holds == 0)
            flush();
    }

    // Holds nest: an item keeps one from its start to its end, a tag inside adds its own, and
    // findings go out when the count is back at 0.
    void hold() { ++m_holds; }
    void release()
    {
        if (--m_holds == 0)
            flush();
    }
    // For a document that breaks off inside items, whose releases never come. The count goes to 0
    // whatever its depth, so a later add() reports at once.
    void releaseAll()
    {
        m_holds = 0;
        flush();
    }

    int lineOf(qsizetype offset) { return int(m_lines.at(offset).first); }
    const Counts &counts() const { return m_counts; }

private:
    struct Held
    {
        qsizetype offset;
        Severity severity;
        Messages messages;
    };

    void flush()
    {
        for (Held &h : m_held) {
            const auto [line, column] = m_lines.at(h.offset);
            // Counted even without a report function, so the limit and Counts::unreported come out
            // the same either way.
            ++m_reported;
            if (m_report)
                m_report({int(line), int(column), h.severity, std::move(h.messages.english),
                          std::move(h.messages.russian)});
        }
        m_held.clear();
    }

    shopxml::Lines &m_lines;
    const qsizetype m_limit;
    const std::function<void(Finding &&)> &m_report;
    std::vector<Held> m_held; // in the order of their places
    qsizetype m_reported = 0;
    int m_holds = 0;
    Counts m_counts;
};

// How findings name the element they are about: "ingredient 57 (Iron
// Sword)", "ingredient 0", "item \"x\"" or the bare element name; worded
// only when a finding is.
class Subject
{
public:
    // Holds references and a view of the id, so it must not outlive the tag being checked.
    Subject(const Catalog &catalog, const QString &element) : m_catalog(catalog), m_element(element) {}

    static QString of(const QString &element, QStringView id, bool numeric)
    {
        if (id.isEmpty())
            return element;
        return numeric ? element + u' ' + id.toString() : element + QStringLiteral(" \"") + id.toString() + u'"';
    }

    void setId(QStringView id, bool numeric)
    {
        m_id = id;
        m_numeric = numeric;
    }
    void setItem(int row) { m_row = row; }

    // Row 0 stands for no known item: the name in brackets appears only once checkItemId() has
    // found the id in the catalog.
    QString text() const
    {
        QString out = of(m_element, m_id, m_numeric);
        if (m_row > 0)
            out += QStringLiteral(" (") + m_catalog.name(m_row) + u')';
        return out;
    }

private:
    const Catalog &m_catalog;
    const QString &m_element;
    QStringView m_id;
    bool m_numeric = false;
    int m_row = 0;
};

// The shop's rules, fed the elements one by one in document order.
class Rules : public shopxml::Handler
{
public:
    Rules(const QString &document, const Catalog &catalog, Collector &found, Scope scope)
        : m_document(document), m_catalog(catalog), m_found(found), m_scope(scope)
    {
    }

    // Returns false, which ends the check, only for a wrong root under Scope::Everything. In that
    // scope a tag is checked under one hold, because the checks run in the order id, count,
    // enchant while the attributes may be written in another: for enchant="x" id="y" the id's
    // finding is made first but has to be reported second.
    bool startElement(QStringView name, qsizetype begin, qsizetype, const Attributes &attributes) override
    {
        if (!m_rootSeen) {
            m_rootSeen = true;
            // A server's profile says what its server makes of the root.
            if (m_scope == Scope::Everything && !shopxml::isName(name, u"list")) {
                const QString shown = name.toString();
                m_found.add(begin, Severity::Error, [&shown] {
                    return Messages{QStringLiteral("not a multisell list: the root element is <%1>, not <list>").arg(shown),
                                    QStringLiteral("Не список multisell: корневой элемент <%1>, а не <list>").arg(shown)};
                });
                return false;
            }
        }
        // These scopes leave m_items empty and take no hold for an item, which is why endElement()
        // returns early for them as well.
        if (m_scope != Scope::Everything) {
            if (shopxml::isName(name, u"ingredient") || shopxml::isName(name, u"production"))
                checkCatalogOnly(name, attributes);
            return true;
        }
        m_found.hold();
        if (shopxml::isName(name, u"item"))
            startItem(begin, attributes);
        else if (shopxml::isName(name, u"ingredient"))
            checkExchanged(kIngredient, begin, attributes);
        else if (shopxml::isName(name, u"production")) {
            // Marks the innermost open item. A production outside an item has none to mark but is
            // still checked.
            if (!m_items.empty())
                m_items.back().hasProduction = true;
            checkExchanged(kProduction, begin, attributes);
        }
        // Undoes the hold of this tag alone. After an item's start tag the one taken in
        // startItem() remains.
        m_found.release();
        return true;
    }

    // Pops what the item's start pushed, so nested items are each judged by their own productions.
    // A missing production is placed at the item's "<", ahead of what was found inside, and so
    // must be added before the release.
    void endElement(QStringView name, qsizetype) override
    {
        if (m_scope != Scope::Everything)
            return;
        if (!shopxml::isName(name, u"item") || m_items.empty())
            return;
        // Taken out whole: `id` may be a view of `copy`, whose characters pass to `item` with the
        // move and stay alive for the wording below.
        const OpenItem item = std::move(m_items.back());
        m_items.pop_back();
        if (!item.hasProduction) {
            m_found.add(item.begin, Severity::Warning, [&item] {
                const QString subject = Subject::of(kItem, item.id, wholeNumber(item.id).has_value());
                return Messages{subject + QStringLiteral(" has no production"), subject + QStringLiteral(": нет production")};
            });
        }
        m_found.release();
    }

private:
    static inline const QString kItem = QStringLiteral("item");
    static inline const QString kIngredient = QStringLiteral("ingredient");
    // checkExchanged() recognises a production by the address of this object, so pass the object
    // itself and not an equal text.
    static inline const QString kProduction = QStringLiteral("production");
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kCount = QStringLiteral("count");
    static inline const QString kEnchant = QStringLiteral("enchant");

    struct OpenItem
    {
        qsizetype begin;
        // The id as written in the document, which outlives the check; a
        // value with references replaced lives with its tag, so is copied.
        QStringView id;
        QString copy;
        bool hasProduction = false;
    };

    template<typename Make>
    void warn(qsizetype offset, Make make)
    {
        m_found.add(offset, Severity::Warning, make);
    }

    // The value of a required attribute, or nothing after a finding that it
    // is missing or empty.
    const Attribute *required(const Attributes &attributes, qsizetype begin, const Subject &subject, const QString &name)
    {
        const Attribute *a = findAttribute(attributes, name);
        if (!a) {
            warn(begin, [&] {
                // arg() fills the literal before the subject is joined to it, so a "%1" inside an
                // item's name stays as it is.
                return Messages{subject.text() + QStringLiteral(": attribute \"%1\" is missing").arg(name),
                                subject.text() + QStringLiteral(": нет атрибута \"%1\"").arg(name)};
            });
            return nullptr;
        }
        if (a->value.isEmpty()) {
            warn(a->offset, [&] {
                return Messages{subject.text() + QStringLiteral(": attribute \"%1\" is empty").arg(name),
                                subject.text() + QStringLiteral(": пустой атрибут \"%1\"").arg(name)};
            });
            return nullptr;
        }
        return a;
    }

    // Pushes an entry and takes a hold for every item start, even when the id is missing or bad,
    // so that endElement() pops and releases the right one. Then judges the id: present, a whole
    // number, not used before.
    void startItem(qsizetype begin, const Attributes &attributes)
    {
        const Attribute *idAttribute = findAttribute(attributes, kId);
        const QStringView id = idAttribute ? idAttribute->value : QStringView();
        const std::optional<qint64> number = wholeNumber(id);
        // Held until the item ends, which tells whether it has a production.
        m_found.hold();
        const QChar *text = m_document.constData();
        // Compares addresses to learn whether the id's characters lie within the document's text.
        if (id.isEmpty() || (id.data() >= text && id.data() + id.size() <= text + m_document.size())) {
            m_items.push_back({begin, id, QString()});
        } else {
            QString copy = id.toString();
            const QStringView kept = copy; // the copy's characters move with it
            m_items.push_back({begin, kept, std::move(copy)});
        }
        Subject subject(m_catalog, kItem);
        subject.setId(id, number.has_value());
        const Attribute *value = required(attributes, begin, subject, kId);
        if (!value)
            return;
        if (!number) {
            warn(value->offset, [&] {
                const QString shown = id.toString();
                return Messages{QStringLiteral("item id \"%1\" is not a number").arg(shown),
                                QStringLiteral("item: id \"%1\" — не число").arg(shown)};
            });
            return;
        }
        // Numbers held at the 64-bit bound are told apart by their digits.
        const bool exact =
            *number > std::numeric_limits<qint64>::min() + 1 && *number < std::numeric_limits<qint64>::max();
        // Offsets start at 0, so -1 means that no earlier use was found.
        qsizetype first = -1;
        // wholeNumber() returns the bound for whatever lies beyond it: 9223372036854775808 and
        // 9223372036854775809 both come out as 9223372036854775807 and would look like one id used
        // twice.
        if (exact) {
            const auto it = m_itemNumbers.constFind(*number);
            if (it != m_itemNumbers.cend())
                first = *it;
            else
                m_itemNumbers.insert(*number, value->offset);
        } else {
            const QString key = numberKey(id);
            const auto it = m_itemTexts.constFind(key);
            if (it != m_itemTexts.cend())
                first = *it;
            else
                m_itemTexts.insert(key, value->offset);
        }
        if (first >= 0) {
            warn(value->offset, [&] {
                const QString shown = id.toString();
                const QString line = QString::number(m_found.lineOf(first));
                return Messages{QStringLiteral("item id \"%1\" is already used on line %2").arg(shown, line),
                                QStringLiteral("item: id \"%1\" уже использован в строке %2").arg(shown, line)};
            });
        }
    }

    // An ingredient or a production: the item, its count and its enchant.
    void checkExchanged(const QString &element, qsizetype begin, const Attributes &attributes)
    {
        // checkItemId() fills this in, so the id is read first: findings about count and enchant
        // can then name the item. Without an id they carry the bare element name.
        Subject subject(m_catalog, element);
        int row = 0;
        if (const Attribute *id = required(attributes, begin, subject, kId))
            row = checkItemId(element, *id, subject);
        // A valid count is also held against stacking, for productions of known items: where the
        // item does not stack, a count of 5 gets a warning and a count of 1 does not.
        if (const Attribute *count = required(attributes, begin, subject, kCount)) {
            const std::optional<qint64> n = wholeNumber(count->value);
            // "0" and "-0" both read as 0 and fail the bound; "+5" and "1 000" are not numbers by
            // wholeNumber().
            if (!n || *n <= 0) {
                warn(count->offset, [&] {
                    const QString shown = count->value.toString();
                    return Messages{
                        subject.text() + QStringLiteral(": count \"%1\" is not a whole number above 0").arg(shown),
                        subject.text() + QStringLiteral(": count \"%1\" — не целое число больше 0").arg(shown)};
                });
            } else if (*n != 1 && row > 0 && &element == &kProduction && m_catalog.stackable(row) == false) {
                // Only the item data knows it; no family but decode looks.
                warn(count->offset, [&] {
                    const QString shown = count->value.toString();
                    return Messages{
                        subject.text() + QStringLiteral(": count \"%1\": the item does not stack in the server's data "
                                                        "(a server of the decode family drops this production)").arg(shown),
                        subject.text() + QStringLiteral(": count \"%1\": по данным сервера предмет не складывается "
                                                        "(сервер семейства decode отбрасывает этот production)").arg(shown)};
                });
            }
        }
        if (const Attribute *enchant = required(attributes, begin, subject, kEnchant)) {
            const std::optional<qint64> n = wholeNumber(enchant->value);
            // Unlike a count, an enchant may be 0, and "-0" passes as well.
            if (!n || *n < 0) {
                warn(enchant->offset, [&] {
                    const QString shown = enchant->value.toString();
                    return Messages{
                        subject.text() + QStringLiteral(": enchant \"%1\" is not a whole number of 0 or more").arg(shown),
                        subject.text() + QStringLiteral(": enchant \"%1\" — не целое число от 0 и больше").arg(shown)};
                });
            }
        }
    }

    // Only whether a numeric id is an item of the catalog.
    void checkCatalogOnly(QStringView name, const Attributes &attributes)
    {
        const QString &element = shopxml::isName(name, u"ingredient") ? kIngredient : kProduction;
        const Attribute *id = findAttribute(attributes, kId);
        // wholeNumber() gives nothing for an empty text too, so missing, empty and non-numeric ids
        // all leave here without a finding.
        if (!id || !wholeNumber(id->value))
            return;
        m_found.hold();
        Subject subject(m_catalog, element);
        checkItemId(element, *id, subject);
        m_found.release();
    }

    // Checks that the id is an item of the catalog, and gives the subject the
    // id and, when it is an item, the item. Returns the item's row, or 0.
    int checkItemId(const QString &element, const Attribute &id, Subject &subject)
    {
        const std::optional<qint64> row = wholeNumber(id.value);
        // Set before the id is judged, so later findings about this element carry it even when it
        // is no item.
        subject.setId(id.value, row.has_value());
        const QStringView shown = id.value;
        if (!row) {
            warn(id.offset, [&] {
                return Messages{element + QStringLiteral(" id \"%1\" is not a whole number").arg(shown),
                                element + QStringLiteral(": id \"%1\" — не целое число").arg(shown)};
            });
            return 0;
        }
        IniFile::Span span;
        // The range is tested on the 64-bit value before the cast to int; otherwise 4294967353
        // could shrink to row 57.
        if (*row >= 1 && *row < m_catalog.rowCount() && m_catalog.nameSpan(int(*row), span)) {
            subject.setItem(int(*row));
            return int(*row);
        }
        // Asked before the range, so a gap in the server's items and a number past their end get
        // the same message.
        if (m_catalog.holdsServerItems()) {
            // The server's own items: an ID they lack is no item at all.
            const bool drops = m_scope == Scope::CatalogDropping;
            warn(id.offset, [&] {
                return Messages{
                    element + QStringLiteral(" id \"%1\" is not an item of the server's data").arg(shown)
                        + (drops ? QStringLiteral(": the server drops this ") + element : QString()),
                    element + QStringLiteral(": id \"%1\" — нет такого предмета в данных сервера").arg(shown)
                        + (drops ? QStringLiteral(": сервер отбрасывает этот ") + element : QString())};
            });
            return 0;
        }
        // Rows run from 1 to rowCount() - 1: with 100 rows, the ids 0, -3 and 100 all end here,
        // and the message says 1 to 99.
        if (*row < 1 || *row >= m_catalog.rowCount()) {
            warn(id.offset, [&] {
                const QString lastRow = QString::number(m_catalog.rowCount() - 1);
                return Messages{
                    element + QStringLiteral(" id \"%1\" is not an item of the catalog (IDs 1 to %2)").arg(shown, lastRow),
                    element + QStringLiteral(": id \"%1\" — нет такого предмета в каталоге (ID от 1 до %2)").arg(shown, lastRow)};
            });
            return 0;
        }
        warn(id.offset, [&] {
            // The parsed row, so id "007" is explained as item 7. All values go to one arg() call,
            // which replaces its markers in a single pass and leaves a "%2" within the listed name
            // alone.
            const QString number = QString::number(*row);
            const QString listedAs = m_catalog.name(int(*row));
            return Messages{
                element + QStringLiteral(" id \"%1\" is not an item of the catalog (item %2 is listed as \"%3\")")
                              .arg(shown, number, listedAs),
                element + QStringLiteral(": id \"%1\" — нет такого предмета в каталоге (предмет %2 указан как \"%3\")")
                              .arg(shown, number, listedAs)};
        });
        return 0;
    }

    const QString &m_document;
    const Catalog &m_catalog;
    Collector &m_found;
    const Scope m_scope;
    bool m_rootSeen = false;
    // The open items, innermost last; each accounts for one hold on the Collector.
    std::vector<OpenItem> m_items;
    QHash<qint64, qsizetype> m_itemNumbers; // item number -> offset of its first id
    QHash<QString, qsizetype> m_itemTexts;  // the same for numbers beyond 64 bits
};

} // namespace

QString severityName(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

// Members are built in the order they are declared, and later ones refer to earlier ones: `found`
// to `report` and `own`, `rules` to `found`. Reordering them would hand out references to objects
// not yet built, and moving a State would leave them pointing at the old one.
struct Checker::State
{
    // Makes its own Lines only when the caller gives none; otherwise `own` stays empty.
    State(shopxml::Lines *given, const QString &document, const Catalog &catalog, qsizetype limit,
          const std::function<void(Finding &&)> &reportTo, Scope scope)
        : report(reportTo), own(given ? std::nullopt : std::optional<shopxml::Lines>(std::in_place, document)),
          found(given ? *given : *own, limit, report), rules(document, catalog, found, scope)
    {
    }

    // Kept here: the caller's may be a temporary made for the call.
    const std::function<void(Finding &&)> report;
    std::optional<shopxml::Lines> own;
    Collector found;
    Rules rules;
};

Checker::Checker(const QString &document, const Catalog &catalog, qsizetype limit,
                 const std::function<void(Finding &&)> &report, Scope scope)
    : m(std::make_unique<State>(nullptr, document, catalog, limit, report, scope))
{
}

Checker::Checker(shopxml::Lines &lines, const QString &document, const Catalog &catalog, qsizetype limit,
                 const std::function<void(Finding &&)> &report)
    : m(std::make_unique<State>(&lines, document, catalog, limit, report, Scope::Everything))
{
}

Checker::~Checker() = default;

bool Checker::startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes)
{
    return m->rules.startElement(name, begin, end, attributes);
}

void Checker::endElement(QStringView name, qsizetype begin)
{
    m->rules.endElement(name, begin);
}

// An item left open by a fault gets no "has no production", as its end was not seen. With the
// holds gone, the fault is reported at once, behind all that was held.
Counts Checker::finish(const std::optional<shopxml::Fault> &fault)
{
    // What was held for an item the fault left open comes first.
    m->found.releaseAll();
    if (fault) {
        m->found.add(fault->offset, Severity::Error, [&fault] {
            return Messages{QStringLiteral("not well-formed XML: ") + fault->message,
                            QStringLiteral("Ошибка XML: ") + fault->message};
        });
    }
    return m->found.counts();
}

Counts check(const QString &document, const Catalog &catalog, qsizetype limit,
             const std::function<void(Finding &&finding)> &report, Scope scope)
{
    Checker checker(document, catalog, limit, report, scope);
    // read() runs first and calls the checker's startElement() and endElement() as it goes; its
    // verdict, a fault or nothing, then goes to finish().
    return checker.finish(shopxml::read(document, checker));
}

} // namespace shopcheck
