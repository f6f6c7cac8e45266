#include "core/shop/EntryEdit.h"

#include "core/base/AppError.h"
#include "core/shop/EntryComposer.h"
#include "core/xml/ShopXml.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace entryedit {

namespace {

bool isBlank(QChar c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isBlank(QStringView text) noexcept
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isBlank(c); });
}

[[noreturn]] void cannotHold(const QString &what)
{
    throw AppError(QCoreApplication::translate("EntryEdit", "Эту запись нельзя взять в поля: %1").arg(what));
}

// An <item start tag (not <items…>) at `at`.
bool isItemTag(QStringView text, qsizetype at) noexcept
{
    const qsizetype after = at + 5;
    return after < text.size() && (isBlank(text[after]) || text[after] == u'>' || text[after] == u'/');
}

// The last <item start tag that begins before `before`, or -1.
qsizetype lastItemTag(QStringView text, qsizetype before)
{
    qsizetype from = before - 1;
    while (from >= 0) {
        const qsizetype at = text.lastIndexOf(u"<item", from);
        if (at < 0)
            return -1;
        if (isItemTag(text, at))
            return at;
        from = at - 1;
    }
    return -1;
}

// Where the entry whose tag or comment starts at `at` begins: its line's
// start when only blanks stand before it there.
qsizetype lineStartOf(QStringView text, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && (text[i - 1] == u' ' || text[i - 1] == u'\t'))
        --i;
    return i == 0 || text[i - 1] == u'\n' || text[i - 1] == u'\r' ? i : at;
}

// The comment just before the item tag at `item`, with only blanks between.
std::optional<qsizetype> commentBefore(QStringView text, qsizetype item)
{
    qsizetype i = item;
    while (i > 0 && isBlank(text[i - 1]))
        --i;
    if (i < 3 || text.sliced(i - 3, 3) != u"-->")
        return std::nullopt;
    const qsizetype open = text.lastIndexOf(u"<!--", i - 3);
    return open < 0 ? std::nullopt : std::optional<qsizetype>(open);
}

[[noreturn]] void notWellFormed(const QString &shopText, qsizetype offset, const QString &reason)
{
    shopxml::Lines lines(shopText);
    const auto [line, column] = lines.at(offset);
    throw AppError(QCoreApplication::translate("EntryEdit", "Запись — не правильный XML: строка %1, столбец %2: %3").arg(line).arg(column).arg(reason));
}

// The value of an attribute as written between its quotes.
QString rawValue(QStringView text, const shopxml::Attribute &attribute)
{
    qsizetype i = attribute.offset + attribute.name.size();
    while (i < text.size() && text[i] != u'"' && text[i] != u'\'')
        ++i;
    const qsizetype close = i < text.size() ? text.indexOf(text[i], i + 1) : -1;
    return close < 0 ? attribute.value.toString() : text.sliced(i + 1, close - i - 1).toString();
}

// How many attributes the well-formed start tag text[begin, end) writes,
// namespace declarations (which the reader does not list) included.
qsizetype writtenAttributes(QStringView text, qsizetype begin, qsizetype end)
{
    qsizetype count = 0;
    for (qsizetype i = begin; i < end; ++i) {
        if (text[i] == u'"' || text[i] == u'\'') {
            const qsizetype close = text.indexOf(text[i], i + 1);
            if (close < 0 || close >= end)
                break;
            ++count;
            i = close;
        }
    }
    return count;
}

// The attribute's text as written, from its name to its closing quote.
QString rawAttribute(QStringView text, const shopxml::Attribute &attribute)
{
    qsizetype i = attribute.offset + attribute.name.size();
    while (i < text.size() && text[i] != u'"' && text[i] != u'\'')
        ++i;
    const qsizetype close = i < text.size() ? text.indexOf(text[i], i + 1) : -1;
    return close < 0 ? QString() : text.sliced(attribute.offset, close + 1 - attribute.offset).toString();
}

// Reads the entry's XML (its comment and item element) into the fields'
// values, keeping what they cannot show and refusing what cannot be kept.
class EntryReader : public shopxml::Handler
{
public:
    EntryReader(QStringView text, profile::Server server) : m_text(text), m_server(server) {}

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        textBefore(begin);
        m_last = end;
        ++m_depth;
        if (writtenAttributes(m_text, begin, end) > attributes.size())
            cannotHold(QCoreApplication::translate("EntryEdit", "лишний атрибут у <%1>").arg(name));
        if (m_depth == 1) {
            if (name != u"item")
                cannotHold(QCoreApplication::translate("EntryEdit", "элемент <%1> вместо <item>").arg(name));
            if (shopxml::findAttribute(attributes, u"id"))
                m_itemId = value(name, attributes, QStringLiteral("id"));
            m_kept.item = others(attributes, {u"id"});
            return true;
        }
        if (m_depth > 2 || (name != u"ingredient" && name != u"production"))
            cannotHold(QCoreApplication::translate("EntryEdit", "элемент <%1>").arg(name));
        const QString id = value(name, attributes, QStringLiteral("id"));
        const QString count = value(name, attributes, QStringLiteral("count"));
        // The level the fields hold: the attribute the profile reads, else
        // the other name (written back as the profile's); where the profile
        // reads none, both stay as written and the field only shows it.
        const bool readsLevel = m_server == profile::Server::Enchant || m_server == profile::Server::Decode;
        const QString own = m_server == profile::Server::Decode ? QStringLiteral("enchantmentLevel") : QStringLiteral("enchant");
        const QString other = m_server == profile::Server::Decode ? QStringLiteral("enchant") : QStringLiteral("enchantmentLevel");
        const QString levelName = shopxml::findAttribute(attributes, own) ? own
                                  : shopxml::findAttribute(attributes, other) ? other
                                                                             : QString();
        const QString ench = levelName.isEmpty() ? QStringLiteral("0") : value(name, attributes, levelName);
        const KeptPart kept{id, readsLevel ? others(attributes, {u"id", u"count", levelName}) : others(attributes, {u"id", u"count"})};
        if (name == u"production") {
            if (m_hasProduction)
                cannotHold(QCoreApplication::translate("EntryEdit", "второй <production>"));
            m_hasProduction = true;
            m_product.id = id;
            m_product.count = count;
            m_product.ench = ench;
            m_kept.production = kept;
        } else {
            if (m_ingredients >= shop::kSlotCount)
                throw AppError(QCoreApplication::translate("EntryEdit", "Эту запись нельзя взять в поля: в ней больше девяти ингредиентов"));
            m_kept.ingredients[size_t(m_ingredients)] = kept;
            m_slots[size_t(m_ingredients++)] = {id, count, ench};
        }
        return true;
    }

    void endElement(QStringView, qsizetype begin) override
    {
        if (begin != m_last) { // an end tag of its own, not an empty-element tag
            textBefore(begin);
            m_last = m_text.indexOf(u'>', begin) + 1;
        }
        --m_depth;
    }

    void comment(QStringView text) override
    {
        if (m_depth > 0)
            cannotHold(QCoreApplication::translate("EntryEdit", "комментарий внутри <item>"));
        if (text.contains(u'\n'))
            cannotHold(QCoreApplication::translate("EntryEdit", "комментарий в несколько строк"));
        QString desc = text.toString();
        if (desc.startsWith(u' '))
            desc.remove(0, 1);
        if (desc.endsWith(u' '))
            desc.chop(1);
        m_product.desc = desc;
    }

    void doctype() override { cannotHold(QStringLiteral("DOCTYPE")); }
    void processingInstruction() override { cannotHold(QCoreApplication::translate("EntryEdit", "инструкция обработки")); }

    void finish(TakenEntry &entry) const
    {
        if (!m_hasProduction)
            cannotHold(QCoreApplication::translate("EntryEdit", "в <item> нет <production>"));
        entry.itemId = m_itemId;
        entry.product = m_product;
        entry.ingredients = m_slots;
        entry.kept = m_kept;
    }

private:
    // Only blanks may stand between the tags inside the item.
    void textBefore(qsizetype begin) const
    {
        if (m_depth > 0 && !isBlank(m_text.sliced(m_last, begin - m_last)))
            cannotHold(QCoreApplication::translate("EntryEdit", "текст внутри <item>"));
    }

    QString value(QStringView element, const shopxml::Attributes &attributes, const QString &name) const
    {
        const shopxml::Attribute *attribute = shopxml::findAttribute(attributes, name);
        if (!attribute || attribute->value.isEmpty())
            cannotHold(QCoreApplication::translate("EntryEdit", "у <%1> нет значения %2").arg(element, name));
        QString raw = rawValue(m_text, *attribute);
        if (raw.contains(u'"') || raw.contains(u'\n') || raw.contains(u'\r') || raw.contains(u'\t'))
            cannotHold(QCoreApplication::translate("EntryEdit", "значение %1 у <%2> не поместится в поле").arg(name, element));
        return raw;
    }

    // The attributes but those named, as written, each after a blank.
    QString others(const shopxml::Attributes &attributes, std::initializer_list<QStringView> taken) const
    {
        QString out;
        for (const shopxml::Attribute &a : attributes) {
            if (std::find(taken.begin(), taken.end(), a.name) == taken.end())
                out += u' ' + rawAttribute(m_text, a);
        }
        return out;
    }

    QStringView m_text;
    profile::Server m_server;
    qsizetype m_last = 0;
    int m_depth = 0;
    QString m_itemId;
    shop::Product m_product;
    shop::Slots m_slots = [] {
        shop::Slots cleared;
        cleared.fill(shop::clearedSlot());
        return cleared;
    }();
    Kept m_kept;
    int m_ingredients = 0;
    bool m_hasProduction = false;
};

[[noreturn]] void outside()
{
    throw AppError(QCoreApplication::translate("EntryEdit", "Курсор не в записи магазина: поставьте его в запись, от строки комментария до </item>"));
}

} // namespace

EntrySpan locate(const QString &shopText, qsizetype position)
{
    const QStringView text(shopText);
    position = std::clamp<qsizetype>(position, 0, text.size());
    static constexpr QStringView kClose = u"</item>";
    const auto entryBegin = [text](qsizetype item) {
        return lineStartOf(text, commentBefore(text, item).value_or(item));
    };

    EntrySpan entry;
    // The first </item> that ends at or after the cursor, and the item it closes.
    const qsizetype close = text.indexOf(kClose, std::max<qsizetype>(0, position - kClose.size()));
    const qsizetype item = close < 0 ? -1 : lastItemTag(text, close);
    // An item opened before the cursor and not closed before the next item:
    // read up to that item, so the reader names the missing end tag.
    const qsizetype closedBefore = position == 0 ? -1 : text.lastIndexOf(kClose, position - 1);
    const qsizetype openBefore = lastItemTag(text, position);
    if (openBefore >= 0 && openBefore > closedBefore && (item < 0 || openBefore < item)) {
        qsizetype next = text.indexOf(u"<item", openBefore + 1);
        while (next >= 0 && !isItemTag(text, next))
            next = text.indexOf(u"<item", next + 1);
        entry.begin = entryBegin(openBefore);
        entry.end = next < 0 ? text.size() : std::max(entryBegin(next), position);
    } else {
        if (item < 0)
            outside();
        entry.begin = entryBegin(item);
        entry.end = close + kClose.size();
        if (position < entry.begin)
            outside();
    }

    // Whether it is XML at all comes first: a fault further on would
    // otherwise hide behind what the fields cannot hold before it.
    const QString xml = text.sliced(entry.begin, entry.end - entry.begin).toString();
    if (const std::optional<shopxml::Fault> fault = shopxml::check(xml))
        notWellFormed(shopText, entry.begin + fault->offset, fault->message);
    return entry;
}

bool Kept::isEmpty() const
{
    return item.isEmpty() && production.attributes.isEmpty()
           && std::all_of(ingredients.begin(), ingredients.end(), [](const KeptPart &part) { return part.attributes.isEmpty(); });
}

TakenEntry take(const QString &shopText, qsizetype position, profile::Server server)
{
    const EntrySpan span = locate(shopText, position);
    TakenEntry entry;
    entry.begin = span.begin;
    entry.end = span.end;
    const QString xml = shopText.sliced(span.begin, span.end - span.begin);
    EntryReader reader(xml, server);
    shopxml::read(xml, reader);
    reader.finish(entry);
    return entry;
}

QString replacement(const shop::Product &product, const shop::Slots &ingredients, const QString &itemId)
{
    if (product.id.isEmpty())
        throw AppError(QCoreApplication::translate("EntryEdit", "Запись не заменена: не указан ID продукции"));
    QStringList lines = shop::composeEntry(product, ingredients, itemId);
    lines.removeFirst(); // the empty line that parts entries stays as it was
    return lines.join(u'\n');
}

} // namespace entryedit
