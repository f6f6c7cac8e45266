/*
 * Works out what one server family would do with a shop file: refuse it, drop part of it, or read
 * a value as another number. check() looks at the file's name first and stops there on a fault;
 * otherwise it has the text read once, and Both hands each event to the catalog check and then to
 * Rules. Rules judges attributes as elements open, and keeps a stack of open items for what can
 * only be told when an item ends. Its findings carry text offsets, which check() turns into lines
 * and columns after the reading. Both sets are then merged, sorted by place and cut to the warning
 * limit, which errors do not count against.
 */
#include "core/check/ProfileCheck.h"

#include "core/catalog/Catalog.h"
#include "core/profile/LoaderRules.h"
#include "core/xml/ShopXml.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace profilecheck {

namespace {

using profile::Grammar;
using profile::Server;
using shopcheck::Severity;
using shopxml::Attribute;
using shopxml::Attributes;

// A finding of Rules before its place is known as a line and column; check() converts it once the
// reading is over.
struct Placed
{
    // Counted from 0 in the decoded document, in QString's UTF-16 units, not in bytes of the file.
    qsizetype offset;
    Severity severity;
    QString message;
    QString messageRu;
};

// What the server does with the file for a value it cannot read.
QString failing(Server server)
{
    // The phrase is set in the middle of a message, between the subject and the reason, so it has
    // no capital and no full stop.
    return server == Server::Exact ? QStringLiteral("the server stops the loading of every shop")
                                   : QStringLiteral("the server refuses this file");
}

// Must keep the same choice of family as failing(), as the two texts of a finding are built side
// by side from them.
QString failingRu(Server server)
{
    return server == Server::Exact ? QStringLiteral("сервер прекращает загрузку всех магазинов")
                                   : QStringLiteral("сервер отвергает этот файл");
}

// The element's name as the family matches names: exact case in `exact`
// and `schema` (whose schema is in lower case), any case elsewhere.
bool named(Server server, QStringView name, QStringView literal)
{
    // For example, <Item> is an item for Long and Decode, but no item for Exact and Schema.
    const bool exact = server == Server::Exact || server == Server::Schema;
    return name.compare(literal, exact ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// Names an element in a message, such as "production 57". A missing or empty id leaves the bare
// element name, and an id that is no number is shown as written.
QString subjectOf(QStringView element, const Attributes &attributes)
{
    const Attribute *id = shopxml::findAttribute(attributes, u"id");
    if (!id || id->value.isEmpty())
        return element.toString();
    return element.toString() + u' ' + id->value.toString();
}

// What is known of an <item> whose end tag has not come yet: pushed at its start, filled by the
// elements inside it, judged when it is popped.
struct Open
{
    // Kept so that a finding made at the item's end still points at its start tag.
    qsizetype begin = 0;
    int ingredients = 0;
    int productions = 0;
    // This flag and the next are set only by schemaStart(). With ingredient, production,
    // ingredient in a row, the second element sets this one and the third sets the next.
    bool productionSeen = false;
    bool ingredientAfterProduction = false;
    // Sum of the productions' chances that lie within 0 to 100; only Decode adds to it.
    double chances = 0;
};

// The rules of the families that read without a schema, fed the elements
// in document order.
class Rules : public shopxml::Handler
{
public:
    // The document, the catalog and the list of findings are held by reference, so they must
    // outlive this object.
    Rules(Server server, const QString &document, const Catalog &catalog, std::vector<Placed> &found)
        : m_server(server), m_document(document), m_catalog(catalog), m_found(found)
    {
    }

    // Takes each start tag through the rules shared by the families, then either to schemaStart()
    // or to the checks of the schema-less families. The result goes back through Both to the
    // reader.
    bool startElement(QStringView name, qsizetype begin, qsizetype end, const Attributes &attributes) override
    {
        // Comes before the root test and before the split by family, so the families that read an
        // npc's number share this one check.
        if (named(m_server, name, u"npc"))
            npc(begin, end);
        // The first start tag is the root. The flag is set before the name is tested, so no later
        // element is taken for the root.
        if (!m_rootSeen) {
            m_rootSeen = true;
            if (!named(m_server, name, u"list")) {
                // The schema has no such element; the others find no entry in it.
                if (m_server == Server::Schema)
                    add(begin, Severity::Error,
                        failing(m_server) + QStringLiteral(": the root element is <%1>, not <list>").arg(name.toString()),
                        failingRu(m_server) + QStringLiteral(": корневой элемент <%1>, а не <list>").arg(name.toString()));
                else
                    add(begin, Severity::Warning,
                        QStringLiteral("the server reads no entry: the root element is <%1>, not <list>").arg(name.toString()),
                        QStringLiteral("сервер не читает ни одной записи: корневой элемент <%1>, а не <list>")
                            .arg(name.toString()));
                return false;
            }
        }
        // Schema has its own path because it also judges unknown elements, unknown attributes and
        // the order inside an item.
        if (m_server == Server::Schema)
            return schemaStart(name, begin, attributes);
        // The wrong case has been reported by now. Answering true lets the reading go on, while
        // the element itself is neither counted as an entry nor pushed as an item.
        if (m_server == Server::Exact && !exactName(name, begin))
            return true;
        if (named(m_server, name, u"list")) {
            // Remembered for the finding about a list without entries, which can only be made at
            // the end tag.
            m_listBegin = begin;
        } else if (named(m_server, name, u"item")) {
            ++m_entries;
            // Pushed for every family that gets here, as endElement() pops by the same name test;
            // the two must stay in step.
            m_items.push_back({begin});
            // Of these families only Numbered needs an id on the item itself, so a missing or
            // unreadable one is an error there and goes unmentioned elsewhere.
            if (m_server == Server::Numbered)
                number(u"item", attributes, begin, u"id", Grammar::Int, true);
        } else if (named(m_server, name, u"ingredient") || named(m_server, name, u"production")) {
            exchanged(name, begin, attributes);
        }
        return true;
    }

    // Makes the findings that need a whole item or a whole list, and places them at the start tag.
    void endElement(QStringView name, qsizetype) override
    {
        if (m_server == Server::Schema)
            return schemaEnd(name);
        if (named(m_server, name, u"item") && !m_items.empty()) {
            // Copied before the pop, since pop_back() destroys the element that back() refers to.
            const Open item = m_items.back();
            m_items.pop_back();
            // One finding for each entry: when both parts are missing, only the ingredient is
            // named.
            if (m_server == Server::Enchant && (item.ingredients == 0 || item.productions == 0)) {
                const QString missing = item.ingredients == 0 ? QStringLiteral("ingredient") : QStringLiteral("production");
                add(item.begin, Severity::Warning, QStringLiteral("item: the server drops this entry: it has no %1").arg(missing),
                    QStringLiteral("item: сервер отбрасывает эту запись: в ней нет %1").arg(missing));
            }
            // Chances of 60 and 50 make 110 and are told; a sum of exactly 100 is not.
            if (m_server == Server::Decode && item.chances > 100)
                add(item.begin, Severity::Warning,
                    QStringLiteral("item: the chances of its products add up to more than 100 (the server warns)"),
                    QStringLiteral("item: шансы её продуктов в сумме больше 100 (сервер предупреждает)"));
        } else if (named(m_server, name, u"list") && m_entries == 0) {
            // For Exact, items written in another case were never counted, so a list holding only
            // <Item> elements ends here too.
            add(m_listBegin, Severity::Warning, QStringLiteral("list: it has no entry: the server loads an empty shop"),
                QStringLiteral("list: в нём нет записей: сервер загрузит пустой магазин"));
        }
    }

    void doctype() override
    {
        // Enchant is the one family here for which a document type declaration is no fault.
        if (m_server == Server::Enchant)
            return;
        // The event brings no position, so the text is searched for the declaration. When the
        // exact spelling is not found, indexOf() gives -1, which max() turns into the document's
        // start.
        add(std::max<qsizetype>(0, m_document.indexOf(QStringLiteral("<!DOCTYPE"))), Severity::Error,
            failing(m_server) + QStringLiteral(": it cannot read a document type declaration"),
            failingRu(m_server) + QStringLiteral(": он не читает объявление типа документа (DOCTYPE)"));
    }

private:
    // Takes the messages by value and moves them on, so callers can pass temporaries without a
    // copy.
    void add(qsizetype offset, Severity severity, QString message, QString messageRu)
    {
        m_found.push_back({offset, severity, std::move(message), std::move(messageRu)});
    }

    // In `exact`, an element named as an entry's part but in another case is
    // not read: told, and its content left alone.
    bool exactName(QStringView name, qsizetype begin)
    {
        // <Production> equals "production" when case is ignored but is not the same text, so it is
        // reported. A wholly different name such as <note> matches none of the four and passes
        // without a finding.
        for (const QStringView known : {u"list", u"item", u"ingredient", u"production"}) {
            if (name.compare(known, Qt::CaseInsensitive) == 0 && name != known) {
                add(begin, Severity::Warning,
                    QStringLiteral("<%1>: the server does not read it as <%2>: element names are exact (case matters)")
                        .arg(name.toString(), known.toString()),
                    QStringLiteral("<%1>: сервер не читает его как <%2>: имена элементов точные (регистр важен)")
                        .arg(name.toString(), known.toString()));
                return false;
            }
        }
        return true;
    }

    // The value of a number attribute as the family reads it; a finding
    // when it is missing, fails, or is read as another number.
    std::optional<qint64> number(QStringView element, const Attributes &attributes, qsizetype begin, QStringView name,
                                 Grammar grammar, bool required)
    {
        // An empty result stands for both a missing and an unreadable value. Callers that go on to
        // use the number must test it, but need not report again what is reported here.
        const Attribute *a = shopxml::findAttribute(attributes, name);
        const QString subject = subjectOf(element, attributes);
        // An optional attribute that is absent gives no finding. A required one is reported at the
        // element, having no place of its own.
        if (!a) {
            if (required)
                add(begin, Severity::Error,
                    subject + QStringLiteral(": ") + failing(m_server) +
                        QStringLiteral(": attribute \"%1\" is missing").arg(name.toString()),
                    subject + QStringLiteral(": ") + failingRu(m_server) +
                        QStringLiteral(": нет атрибута \"%1\"").arg(name.toString()));
            return std::nullopt;
        }
        const std::optional<qint64> value = profile::parse(grammar, a->value);
        if (!value) {
            // Placed at the attribute, so in a tag spread over several lines the finding points at
            // the bad value.
            add(a->offset, Severity::Error,
                subject + QStringLiteral(": ") + failing(m_server) +
                    QStringLiteral(": %1 \"%2\" is not a number it reads%3")
                        .arg(name.toString(), a->value.toString(), rangeOf(grammar)),
                subject + QStringLiteral(": ") + failingRu(m_server) +
                    QStringLiteral(": %1 \"%2\" — не число, которое он читает%3")
                        .arg(name.toString(), a->value.toString(), rangeOfRu(grammar)));
            return std::nullopt;
        }
        // Only these grammars can turn the written digits into another number. "010" is octal, so
        // it is read as 8, and "8" differs from "010". "007" is told as well, although its value
        // is 7, because the texts are compared.
        const bool decoded = grammar == Grammar::Decode || grammar == Grammar::DecodeLong || grammar == Grammar::DecodeByte;
        if (decoded && QString::number(*value) != plain(a->value)) {
            add(a->offset, Severity::Warning,
                subject + QStringLiteral(": %1 \"%2\" is read as %3").arg(name.toString(), a->value.toString(),
                                                                         QString::number(*value)),
                subject + QStringLiteral(": %1 \"%2\" читается как %3").arg(name.toString(), a->value.toString(),
                                                                            QString::number(*value)));
        }
        return value;
    }

    // The decimal text a number's value is written as, a "+" left off.
    static QString plain(QStringView text)
    {
        // Without this, "+5" would be reported as read as 5, since QString::number() writes no
        // plus sign.
        return text.startsWith(u'+') ? text.sliced(1).toString() : text.toString();
    }

    // The bracketed ending of the "not a number" message. It brings its own leading space, so that
    // an empty result for Integer leaves no stray gap.
    static QString rangeOf(Grammar grammar)
    {
        switch (grammar) {
        case Grammar::Int:
            return QStringLiteral(" (a whole number from -2147483648 to 2147483647)");
        case Grammar::Decode:
            return QStringLiteral(" (a whole number from -2147483648 to 2147483647; a leading 0 makes it octal, 0x or # hex)");
        case Grammar::Long:
            return QStringLiteral(" (a whole number of at most 64 bits)");
        case Grammar::DecodeLong:
            return QStringLiteral(" (a whole number of at most 64 bits; a leading 0 makes it octal, 0x or # hex)");
        case Grammar::DecodeByte:
            return QStringLiteral(" (a whole number from -128 to 127; a leading 0 makes it octal, 0x or # hex)");
        case Grammar::Integer:
            return QString();
        }
        // Reached only for a value outside the enumeration. With no default in the switch,
        // compilers can warn when a new grammar is left out.
        return QString();
    }

    // Must cover the same grammars, with the same limits, as rangeOf().
    static QString rangeOfRu(Grammar grammar)
    {
        // Goes inside the bracket, which is why the texts using it leave the bracket open and
        // close it afterwards.
        const QString based = QStringLiteral("; ведущий 0 делает его восьмеричным, 0x или # — шестнадцатеричным");
        switch (grammar) {
        case Grammar::Int:
            return QStringLiteral(" (целое число от -2147483648 до 2147483647)");
        case Grammar::Decode:
            return QStringLiteral(" (целое число от -2147483648 до 2147483647") + based + u')';
        case Grammar::Long:
            return QStringLiteral(" (целое число не больше 64 бит)");
        case Grammar::DecodeLong:
            return QStringLiteral(" (целое число не больше 64 бит") + based + u')';
        case Grammar::DecodeByte:
            return QStringLiteral(" (целое число от -128 до 127") + based + u')';
        case Grammar::Integer:
            return QString();
        }
        return QString();
    }

    // Warns of an enchant attribute in the families that do not read it; the caller supplies the
    // words for why it has no effect.
    void ignoredEnchant(QStringView element, const Attributes &attributes, const QString &reads, const QString &readsRu)
    {
        const Attribute *a = shopxml::findAttribute(attributes, u"enchant");
        // An explicit 0 is passed over, since +0 is what is handed out anyway. A value that does
        // not parse is an empty optional, which is not equal to 0, so "abc" gets the warning too.
        if (!a || profile::parse(Grammar::Long, a->value) == 0)
            return;
        add(a->offset, Severity::Warning,
            subjectOf(element, attributes) +
                QStringLiteral(": the server %1: the enchant level \"%2\" is ignored (handed out at +0)")
                    .arg(reads, a->value.toString()),
            subjectOf(element, attributes) +
                QStringLiteral(": сервер %1: уровень заточки \"%2\" не учитывается (выдаётся +0)")
                    .arg(readsRu, a->value.toString()));
    }

    // Checks an ingredient or production by its family's number rules. The families differ in the
    // width of count, in the number grammar and in which enchant attribute they read.
    void exchanged(QStringView name, qsizetype begin, const Attributes &attributes)
    {
        const bool production = named(m_server, name, u"production");
        // Messages use the lower-case name, even where the family accepts other cases and the file
        // is written in them.
        const QStringView element = production ? QStringView(u"production") : QStringView(u"ingredient");
        // Counts the element for the innermost open item. Outside an item nothing is counted, but
        // the attributes are still checked.
        if (!m_items.empty())
            ++(production ? m_items.back().productions : m_items.back().ingredients);
        const QString never = QStringLiteral("never reads enchant");
        const QString neverRu = QStringLiteral("никогда не читает enchant");
        switch (m_server) {
        case Server::Enchant:
            number(element, attributes, begin, u"id", Grammar::Int, true);
            number(element, attributes, begin, u"count", Grammar::Long, true);
            // Not required, so its absence is silent, but a value that is present must be a
            // readable Int.
            number(element, attributes, begin, u"enchant", Grammar::Int, false);
            break;
        case Server::Numbered:
        case Server::Exact:
            number(element, attributes, begin, u"id", Grammar::Int, true);
            // A count of 3000000000 is an error here, being above 2147483647, while the families
            // that read count as Long accept it.
            number(element, attributes, begin, u"count", Grammar::Int, true);
            ignoredEnchant(element, attributes, never, neverRu);
            break;
        case Server::Long:
            number(element, attributes, begin, u"id", Grammar::Int, true);
            number(element, attributes, begin, u"count", Grammar::Long, true);
            ignoredEnchant(element, attributes, never, neverRu);
            break;
        case Server::Decode: {
            // Id and count are kept only in this family, whose later rules depend on their values.
            const std::optional<qint64> id = number(element, attributes, begin, u"id", Grammar::Decode, true);
            const std::optional<qint64> count = number(element, attributes, begin, u"count", Grammar::DecodeLong, true);
            // Read as a signed byte: 127 is the highest level that parses, and 128 is an error.
            number(element, attributes, begin, u"enchantmentLevel", Grammar::DecodeByte, false);
            ignoredEnchant(element, attributes, QStringLiteral("reads enchantmentLevel, not enchant"),
                           QStringLiteral("читает enchantmentLevel, а не enchant"));
            // A count that could not be read is empty and skipped here, since number() has already
            // reported it.
            if (count && *count < 1)
                add(begin, Severity::Warning,
                    subjectOf(element, attributes) +
                        QStringLiteral(": the server drops this %1: its count is below 1").arg(element.toString()),
                    subjectOf(element, attributes) +
                        QStringLiteral(": сервер отбрасывает этот %1: его count меньше 1").arg(element.toString()));
            // What only the server's item data tells.
            if (production && id && count && *count > 1 && *id >= 1 && *id < m_catalog.rowCount()
                && m_catalog.stackable(int(*id)) == false) {
                // Reached only for an id from 1 to rowCount() - 1, which keeps the catalog lookup
                // within its rows. An id beyond them gets no finding from this rule.
                const QString subject = subjectOf(element, attributes);
                const QString shown = QString::number(*count);
                add(begin, Severity::Warning,
                    subject + QStringLiteral(": the server drops this production: the item does not stack and its count is %1")
                                  .arg(shown),
                    subject + QStringLiteral(": сервер отбрасывает этот production: предмет не складывается, а его count — %1")
                                  .arg(shown));
            }
            // Needs the item already on the stack, as the chance is added to the innermost one. A
            // chance on an ingredient is not looked at.
            if (production)
                chance(attributes);
            break;
        }
        // startElement() sends Schema to schemaStart() before this point; the case only keeps the
        // switch complete.
        case Server::Schema:
            break;
        }
    }

    // Checks a production's chance and adds it to its item's sum, which endElement() compares with
    // 100. Without the attribute nothing is reported or added.
    void chance(const Attributes &attributes)
    {
        const Attribute *a = shopxml::findAttribute(attributes, u"chance");
        if (!a)
            return;
        bool ok = false;
        // Blanks around the number are accepted. The conversion uses the C locale, so "12.5" is
        // read and "12,5" is not.
        const double value = a->value.trimmed().toDouble(&ok);
        const QString subject = subjectOf(u"production", attributes);
        if (!ok) {
            add(a->offset, Severity::Error,
                subject + QStringLiteral(": ") + failing(m_server) +
                    QStringLiteral(": chance \"%1\" is not a number").arg(a->value.toString()),
                subject + QStringLiteral(": ") + failingRu(m_server) +
                    QStringLiteral(": chance \"%1\" — не число").arg(a->value.toString()));
        } else if (value < 0 || value > 100) {
            // Such a product is dropped, so its chance stays out of the sum: 150 and 60 leave 60,
            // and no second warning about the total.
            add(a->offset, Severity::Warning,
                subject + QStringLiteral(": the server drops this product: chance \"%1\" is outside 0 to 100")
                              .arg(a->value.toString()),
                subject + QStringLiteral(": сервер отбрасывает этот продукт: chance \"%1\" вне пределов от 0 до 100")
                              .arg(a->value.toString()));
        } else if (!m_items.empty()) {
            m_items.back().chances += value;
        }
    }

    // An npc's text, up to the next tag: a number in the families that read
    // it, where one that is not refuses the file or stops the loading.
    void npc(qsizetype begin, qsizetype end)
    {
        // The remaining families get no finding for an npc, whatever its text.
        if (m_server != Server::Decode && m_server != Server::Exact && m_server != Server::Schema)
            return;
        // The event's end offset is where the tag's text begins. Any "<" closes the stretch, a
        // comment's included, and when none follows the rest of the document is taken.
        const qsizetype next = m_document.indexOf(u'<', end);
        const QStringView text = QStringView(m_document).sliced(end, (next < 0 ? m_document.size() : next) - end);
        // The text goes to the parser untrimmed, so whether blanks around the number are allowed
        // is up to the grammar.
        const bool read = m_server == Server::Schema ? profile::parse(Grammar::Integer, text).has_value()
                                                     : profile::parse(Grammar::Int, text).has_value();
        if (!read)
            add(begin, Severity::Error,
                QStringLiteral("npc: ") + failing(m_server) +
                    QStringLiteral(": its text \"%1\" is not a number it reads").arg(text.toString()),
                QStringLiteral("npc: ") + failingRu(m_server) +
                    QStringLiteral(": его текст \"%1\" — не число, которое он читает").arg(text.toString()));
    }

    // ---- schema ----
    // The `schema` family's rules that can be told without its schema: the
    // schema's own verdict replaces these where a validator is at hand.
    bool schemaStart(QStringView name, qsizetype begin, const Attributes &attributes)
    {
        // Made once for the lambdas below, which capture by reference and are used only during
        // this call.
        const QString refuses = failing(m_server);
        const QString refusesRu = failingRu(m_server);
        // Gives one error for each attribute outside the list, placed at that attribute, so a tag
        // with two strange attributes has two findings.
        const auto onlyAllowed = [&](QStringView element, std::initializer_list<QStringView> allowed) {
            for (const Attribute &a : attributes) {
                if (std::find(allowed.begin(), allowed.end(), a.name) == allowed.end())
                    add(a.offset, Severity::Error,
                        subjectOf(element, attributes) + QStringLiteral(": ") + refuses +
                            QStringLiteral(": its schema allows no attribute \"%1\" here").arg(a.name.toString()),
                        subjectOf(element, attributes) + QStringLiteral(": ") + refusesRu +
                            QStringLiteral(": его схема не допускает здесь атрибут \"%1\"").arg(a.name.toString()));
            }
        };
        // Unlike number(), it treats the attribute as required in every case and can also ask for
        // a value above 0.
        const auto schemaNumber = [&](QStringView element, QStringView attribute, bool positive) {
            const Attribute *a = shopxml::findAttribute(attributes, attribute);
            const QString subject = subjectOf(element, attributes);
            if (!a) {
                add(begin, Severity::Error,
                    subject + QStringLiteral(": ") + refuses +
                        QStringLiteral(": attribute \"%1\" is missing").arg(attribute.toString()),
                    subject + QStringLiteral(": ") + refusesRu +
                        QStringLiteral(": нет атрибута \"%1\"").arg(attribute.toString()));
                return;
            }
            const std::optional<qint64> n = profile::parse(Grammar::Integer, a->value);
            // With positive set, "0" parses but is below 1, so it is an error. Only count asks for
            // this; an id of 0 passes.
            if (!n || (positive && *n < 1))
                add(a->offset, Severity::Error,
                    subject + QStringLiteral(": ") + refuses +
                        QStringLiteral(": %1 \"%2\" is not a whole number%3")
                            .arg(attribute.toString(), a->value.toString(),
                                 positive ? QStringLiteral(" above 0") : QString()),
                    subject + QStringLiteral(": ") + refusesRu +
                        QStringLiteral(": %1 \"%2\" — не целое число%3")
                            .arg(attribute.toString(), a->value.toString(),
                                 positive ? QStringLiteral(" больше 0") : QString()));
        };
        // The attribute may be absent. Blanks around the value are dropped but case counts, so "
        // true " passes and "True" is an error.
        const auto schemaBoolean = [&](QStringView element, QStringView attribute) {
            const Attribute *a = shopxml::findAttribute(attributes, attribute);
            if (!a)
                return;
            const QStringView v = a->value.trimmed();
            if (v != u"true" && v != u"false" && v != u"1" && v != u"0")
                add(a->offset, Severity::Error,
                    subjectOf(element, attributes) + QStringLiteral(": ") + refuses +
                        QStringLiteral(": %1 \"%2\" is not true, false, 1 or 0").arg(attribute.toString(), a->value.toString()),
                    subjectOf(element, attributes) + QStringLiteral(": ") + refusesRu +
                        QStringLiteral(": %1 \"%2\" — не true, false, 1 или 0").arg(attribute.toString(), a->value.toString()));
        };
        // Plain comparison is exact in case, which agrees with what named() does for Schema.
        // <List> in the root's place has already been turned away by startElement().
        if (name == u"list") {
            m_listBegin = begin;
            schemaBoolean(u"list", u"applyTaxes");
            schemaBoolean(u"list", u"maintainEnchantment");
            onlyAllowed(u"list", {u"applyTaxes", u"maintainEnchantment", u"useRate", u"xmlns:xsi",
                                  u"xsi:noNamespaceSchemaLocation"});
            // The attribute is both allowed above and demanded here, since without it the file
            // names no schema.
            if (!shopxml::findAttribute(attributes, u"xsi:noNamespaceSchemaLocation"))
                add(begin, Severity::Error,
                    QStringLiteral("list: ") + refuses +
                        QStringLiteral(": it names no schema (xsi:noNamespaceSchemaLocation on <list>)"),
                    QStringLiteral("list: ") + refusesRu +
                        QStringLiteral(": в нём не указана схема (xsi:noNamespaceSchemaLocation у <list>)"));
        } else if (name == u"item") {
            ++m_entries;
            m_items.push_back({begin});
            // The empty list means that an item may carry no attributes, so each one present is an
            // error.
            onlyAllowed(u"item", {});
        } else if (name == u"ingredient" || name == u"production") {
            const bool production = name == u"production";
            if (!m_items.empty()) {
                // The order is only noted here and reported once at the item's end, however many
                // ingredients come late.
                Open &item = m_items.back();
                ++(production ? item.productions : item.ingredients);
                if (production)
                    item.productionSeen = true;
                else if (item.productionSeen)
                    item.ingredientAfterProduction = true;
            }
            const QStringView element = production ? QStringView(u"production") : QStringView(u"ingredient");
            // The two lists differ in maintainIngredient alone, which on a production is an error.
            if (production)
                onlyAllowed(element, {u"id", u"count"});
            else
                onlyAllowed(element, {u"id", u"count", u"maintainIngredient"});
            schemaNumber(element, u"id", false);
            schemaNumber(element, u"count", true);
            if (!production)
                schemaBoolean(element, u"maintainIngredient");
        } else if (name != u"npcs" && name != u"npc") {
            // npcs and npc are let through without an attribute check; an npc's text was examined
            // before schemaStart() was called.
            add(begin, Severity::Error, refuses + QStringLiteral(": its schema has no element <%1>").arg(name.toString()),
                refusesRu + QStringLiteral(": в его схеме нет элемента <%1>").arg(name.toString()));
        }
        return true;
    }

    // Closes an item or list for Schema. What other families only warn of, such as a missing part
    // or an empty list, is an error here.
    void schemaEnd(QStringView name)
    {
        const QString refuses = failing(m_server);
        const QString refusesRu = failingRu(m_server);
        if (name == u"item" && !m_items.empty()) {
            const Open item = m_items.back();
            m_items.pop_back();
            // Missing parts are tested before the order, so one item gets at most one of these two
            // errors.
            if (item.ingredients == 0 || item.productions == 0)
                add(item.begin, Severity::Error,
                    QStringLiteral("item: ") + refuses + QStringLiteral(": an entry needs an ingredient and a production"),
                    QStringLiteral("item: ") + refusesRu + QStringLiteral(": записи нужны ingredient и production"));
            else if (item.ingredientAfterProduction)
                add(item.begin, Severity::Error,
                    QStringLiteral("item: ") + refuses + QStringLiteral(": its ingredients must come before its productions"),
                    QStringLiteral("item: ") + refusesRu + QStringLiteral(": её ingredient должны идти раньше production"));
        } else if (name == u"list" && m_entries == 0) {
            add(m_listBegin, Severity::Error, QStringLiteral("list: ") + refuses + QStringLiteral(": it has no entry"),
                QStringLiteral("list: ") + refusesRu + QStringLiteral(": в нём нет записей"));
        }
    }

    const Server m_server;
    const QString &m_document;
    const Catalog &m_catalog;
    // Owned by check(), which reads it after the parsing is done.
    std::vector<Placed> &m_found;
    // The items still open, the innermost last.
    std::vector<Open> m_items;
    // Start of the latest <list> tag, used when it closes without entries.
    qsizetype m_listBegin = 0;
    // Counts the entries of the whole document and is never set back.
    int m_entries = 0;
    bool m_rootSeen = false;
};

// Both checks from one reading.
class Both : public shopxml::Handler
{
public:
    // Borrows both handlers, which must outlive it; the first one given sees each event first.
    Both(shopxml::Handler &a, shopxml::Handler &b) : m_a(a), m_b(b) {}
    bool startElement(QStringView name, qsizetype begin, qsizetype end, const Attributes &attributes) override
    {
        // The first answer is stored and the second handler is called on the left of &&. Written
        // the other way round, a false from the first would keep the second from seeing the
        // element. False from either one gives false.
        const bool more = m_a.startElement(name, begin, end, attributes);
        return m_b.startElement(name, begin, end, attributes) && more;
    }
    void endElement(QStringView name, qsizetype begin) override
    {
        m_a.endElement(name, begin);
        m_b.endElement(name, begin);
    }
    void doctype() override
    {
        m_a.doctype();
        m_b.doctype();
    }

private:
    shopxml::Handler &m_a;
    shopxml::Handler &m_b;
};

// A UTF-16 byte-order mark under a declaration of another encoding, which
// the servers' parser refuses.
bool markContradicts(const QByteArray &bytes, const QString &document)
{
    // Only the two UTF-16 marks matter here; a file with any other beginning cannot have this
    // fault.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16)
        return false;
    // Built once and reused. The mark may still stand at the start of the decoded text, so it is
    // allowed for, and [^>]* keeps the search within the XML declaration.
    static const QRegularExpression declared(QStringLiteral("^\\x{FEFF}?<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = declared.match(document);
    // With a UTF-16 mark, a declared "UTF-8" is a contradiction, while "utf-16le" is not, because
    // only the prefix is compared. No declared encoding means nothing to contradict.
    return match.hasMatch() && !match.captured(1).startsWith(QStringLiteral("utf-16"), Qt::CaseInsensitive);
}

} // namespace

// Findings come back in document order, and the counts also tell how many warnings were left out
// because of the limit.
Result check(Server server, QStringView relative, const QByteArray &bytes, const QString &document,
             const Catalog &catalog, qsizetype limit)
{
    Result result;
    std::vector<Placed> found;
    if (const std::optional<profile::NameFault> fault = profile::fileFault(server, relative)) {
        // Not read as a shop at all: nothing inside it matters to the server.
        result.findings.push_back({1, 1, Severity::Error, fault->message, fault->messageRu});
        // Set by hand, because this early return skips the loop below that sets it for other
        // errors.
        result.counts.error = true;
        return result;
    }
    if (markContradicts(bytes, document))
        found.push_back({0, Severity::Error,
                         QStringLiteral("the server refuses this file: its UTF-16 byte-order mark contradicts the "
                                        "encoding it declares"),
                         QStringLiteral("сервер отвергает этот файл: его метка порядка байтов UTF-16 противоречит "
                                        "объявленной кодировке")});
    shopxml::Lines lines(document);
    // These findings come with their line and column already set, so they are kept apart from
    // those in found until the offsets are converted.
    std::vector<shopcheck::Finding> fromCatalog;
    // The callback writes into fromCatalog, which is therefore declared first. The limit is passed
    // on here and applied again to the merged list below.
    shopcheck::Checker catalogCheck(document, catalog, limit, [&](shopcheck::Finding &&f) { fromCatalog.push_back(std::move(f)); },
                                    server == Server::Decode ? shopcheck::Scope::CatalogDropping
                                                             : shopcheck::Scope::CatalogOnly);
    Rules rules(server, document, catalog, found);
    // The order of the arguments decides which check sees an element first.
    Both both(catalogCheck, rules);
    const std::optional<shopxml::Fault> fault = shopxml::read(document, both);
    // Must follow the reading, as it is handed the fault that ended it, or none.
    catalogCheck.finish(fault);
    // Only Numbered gets this extra finding, because there a file that cannot be parsed leaves the
    // shop with older contents.
    if (fault && server == Server::Numbered)
        found.push_back({fault->offset, Severity::Error,
                         QStringLiteral("the server refuses this file, and the shop gets the previous file's contents"),
                         QStringLiteral("сервер отвергает этот файл, и магазин получает содержимое предыдущего файла")});

    std::vector<shopcheck::Finding> all = std::move(fromCatalog);
    for (Placed &p : found) {
        // Converted only for the findings of Rules. Their messages are moved out along the way, so
        // found is not to be used after this loop.
        const auto [line, column] = lines.at(p.offset);
        all.push_back({int(line), int(column), p.severity, std::move(p.message), std::move(p.messageRu)});
    }
    // Stable, so that findings at the same line and column keep their order, the catalog's before
    // those of Rules.
    std::stable_sort(all.begin(), all.end(), [](const shopcheck::Finding &a, const shopcheck::Finding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (shopcheck::Finding &f : all) {
        // Errors are always passed on and use up none of the limit.
        if (f.severity == Severity::Error) {
            result.counts.error = true;
        } else {
            ++result.counts.warnings;
            // With a limit of 2 and three warnings, the third raises the count to 3 and is left
            // out, giving warnings 3 and unreported 1. As the list is sorted by now, the warnings
            // kept are the earliest in the document.
            if (result.counts.warnings > limit) {
                ++result.counts.unreported;
                continue;
            }
        }
        result.findings.push_back(std::move(f));
    }
    return result;
}

} // namespace profilecheck
