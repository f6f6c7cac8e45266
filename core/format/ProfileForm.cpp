/*
 * Turns shop entries and whole documents into the form of a given server profile, chiefly by
 * choosing which attributes an entry's tags carry and how they are spelled. New or edited entries
 * are composed as lines from the editor's fields, while existing shop text is patched in place.
 * For patching, `convert` wraps the text in a root element and runs the XML reader over it, and
 * the handler gathers edits and losses without touching the text. Those edits are applied only
 * after the whole text has been read without a fault. `convertDocument` puts reading the document
 * before that and building the output bytes after it.
 */
#include "core/format/ProfileForm.h"

#include "core/base/AppError.h"
#include "core/format/MultisellDocument.h"
#include "core/format/MultisellReader.h"
#include "core/format/SchemaCheck.h"
#include "core/shop/EntryComposer.h"
#include "core/xml/ShopXml.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace profileform {

using profile::Server;

namespace {

// The attribute every family but `decode` and `enchant` ignores, as each
// writes it.
QString levelAttribute(Server server)
{
    // An empty result means the profile has no level attribute, and `partLine` then writes none.
    switch (server) {
    case Server::Enchant:
        return QStringLiteral("enchant");
    case Server::Decode:
        return QStringLiteral("enchantmentLevel");
    default:
        return QString();
    }
}

// Tells a level that may be dropped silently from one whose loss must be reported. Blank text, "0"
// and "00" count as zero. "abc" or a number too large for 64 bits also converts to 0, but `ok` is
// then false, so such a value is treated as a real level.
bool isZero(QStringView value)
{
    const QStringView trimmed = value.trimmed();
    bool ok = false;
    return trimmed.isEmpty() || (trimmed.toLongLong(&ok) == 0 && ok);
}

// The Schema form has no id on an entry, so `itemId` is ignored there, just as `Converter::item`
// removes the id from existing entries.
QString itemLine(Server server, const QString &itemId)
{
    if (server == Server::Schema)
        return QStringLiteral("  <item>");
    return QStringLiteral("  <item id=\"") + itemId + QStringLiteral("\">");
}

// An ingredient's or product's line in the profile's form, `extra` (kept
// attributes, each after a blank) after what the fields hold.
QString partLine(Server server, const QString &element, const QString &id, const QString &count, const QString &level,
                 const QString &extra = QString())
{
    QString line = QStringLiteral("    <") + element + QStringLiteral(" id=\"") + id + QStringLiteral("\" count=\"") + count
                   + u'"';
    // The level is written in full for Enchant, zero included, but Decode leaves a zero level out.
    // With id 57, count 100 and level 0, Enchant ends in count="100" enchant="0"/> and Decode in
    // count="100"/>; with level 5, Decode adds enchantmentLevel="5".
    const QString attribute = levelAttribute(server);
    if (!attribute.isEmpty() && !(server == Server::Decode && isZero(level)))
        line += u' ' + attribute + QStringLiteral("=\"") + level + u'"';
    return line + extra + QStringLiteral("/>");
}

const QRegularExpression &schemaLocationAttribute()
{
    // The leading blanks are part of the match, so removing the attribute leaves no gap in the
    // tag. Either kind of quote is accepted.
    static const QRegularExpression re(QStringLiteral("\\s+xsi:noNamespaceSchemaLocation\\s*=\\s*(?:\"[^\"]*\"|'[^']*')"));
    return re;
}

const QRegularExpression &instanceNamespaceAttribute()
{
    static const QRegularExpression re(QStringLiteral("\\s+xmlns:xsi\\s*=\\s*(?:\"[^\"]*\"|'[^']*')"));
    return re;
}

// One replacement in the shop text, with its place counted in the text as it was before any edit.
// A length of 0 inserts, and an empty `text` deletes.
struct Edit
{
    qsizetype at = 0;
    qsizetype length = 0;
    QString text;
};

// Rewrites the entries' start tags of a shop text wrapped in <list>…</list>.
class Converter : public shopxml::Handler
{
public:
    // `text` is the wrapped text, kept only as a view, so it must outlive the converter. `shift`
    // is the length of the wrapper's opening tag, subtracted from each recorded place. `lastId` is
    // the number after which missing entry ids continue.
    Converter(Server server, QStringView text, qsizetype shift, std::int32_t lastId)
        : m_server(server), m_text(text), m_shift(shift), m_lastId(lastId)
    {
    }

    bool startElement(QStringView name, qsizetype begin, qsizetype, const shopxml::Attributes &attributes) override
    {
        ++m_depth;
        // The wrapping list is at depth 1, so entries are at depth 2 and their parts at depth 3.
        // An `item` or `ingredient` nested anywhere else is left as it stands.
        if (m_depth == 2 && shopxml::isName(name, u"item")) {
            m_inItem = true;
            item(name, begin, attributes);
        } else if (m_depth == 3 && m_inItem
                   && (shopxml::isName(name, u"ingredient") || shopxml::isName(name, u"production"))) {
            part(name, begin, attributes);
        }
        return true;
    }

    void endElement(QStringView, qsizetype) override
    {
        // The depth is compared before it is lowered, so 2 means that a direct child of the list
        // is closing.
        if (m_depth-- == 2)
            m_inItem = false;
    }

    std::vector<Edit> edits;
    std::vector<std::pair<qsizetype, QString>> losses; // where, in the shop text; what

private:
    // Where the attribute's closing quote is.
    qsizetype closeQuote(const shopxml::Attribute &a) const
    {
        // The search starts after the name, so the first quote met opens the value, and the next
        // one of the same kind closes it. The other kind may stand inside the value. Without a
        // quote the last position is returned, which keeps the callers' "+ 1" within the text.
        qsizetype i = a.offset + a.name.size();
        while (i < m_text.size() && m_text[i] != u'"' && m_text[i] != u'\'')
            ++i;
        return i < m_text.size() ? m_text.indexOf(m_text[i], i + 1) : m_text.size() - 1;
    }

    void remove(const shopxml::Attribute &a)
    {
        // The blanks before the attribute go with it, so id="57" enchant="0" count="1" becomes
        // id="57" count="1" with a single space.
        qsizetype from = a.offset;
        while (from > 0 && (m_text[from - 1] == u' ' || m_text[from - 1] == u'\t'))
            --from; // the blanks before it on its line, never a line break
        edits.push_back({from - m_shift, closeQuote(a) + 1 - from, QString()});
    }

    void rename(const shopxml::Attribute &a, const QString &name)
    {
        edits.push_back({a.offset - m_shift, a.name.size(), name});
    }

    // After the last attribute, or after the element's name.
    void add(QStringView name, qsizetype begin, const shopxml::Attributes &attributes, const QString &attribute)
    {
        // The furthest closing quote is taken, so the new attribute follows the existing ones and
        // stays before any blanks, "/" or ">" that end the tag. An element without attributes gets
        // it right after its name.
        qsizetype at = begin + 1 + name.size();
        for (const shopxml::Attribute &a : attributes)
            at = std::max(at, closeQuote(a) + 1);
        edits.push_back({at - m_shift, 0, u' ' + attribute});
    }

    // Only records the message; the caller removes the attribute itself. The place refers to the
    // unedited shop text, which is what `convert` looks line numbers up in.
    void lose(const shopxml::Attribute &a, QStringView element, const QString &why)
    {
        losses.emplace_back(a.offset - m_shift, QCoreApplication::translate("ProfileForm", "%1 %2=\"%3\" отброшен: %4")
                                                    .arg(element, a.name, a.value, why));
    }

    QString neverRead() const
    {
        return QCoreApplication::translate("ProfileForm", "серверы профиля %1 его никогда не читают").arg(profile::name(m_server));
    }

    void item(QStringView name, qsizetype begin, const shopxml::Attributes &attributes)
    {
        const shopxml::Attribute *id = shopxml::findAttribute(attributes, u"id");
        if (m_server == Server::Schema) {
            // Every attribute of the entry is removed, the id as well, but only the others are
            // reported.
            for (const shopxml::Attribute &a : attributes) {
                if (!shopxml::isName(a.name, u"id")) // the id is never read: nothing is lost
                    lose(a, name, QCoreApplication::translate("ProfileForm", "схема не допускает у записи ни одного атрибута"));
                remove(a);
            }
        } else if (!id && (m_server == Server::Enchant || m_server == Server::Numbered)) {
            // Numbering goes on from the largest id in the whole shop text, so a new id does not
            // repeat an existing one even if that stands further down: with ids 3 and 7 present,
            // the entries without one get 8 and 9. Adding as unsigned makes 2147483647 wrap to
            // -2147483648 instead of overflowing a signed integer, which is undefined behaviour.
            m_lastId = std::int32_t(std::uint32_t(m_lastId) + 1u);
            add(name, begin, attributes, QStringLiteral("id=\"%1\"").arg(m_lastId));
        }
    }

    void part(QStringView name, qsizetype begin, const shopxml::Attributes &attributes)
    {
        const bool ingredient = shopxml::isName(name, u"ingredient");
        const shopxml::Attribute *enchant = shopxml::findAttribute(attributes, u"enchant");
        const shopxml::Attribute *level = shopxml::findAttribute(attributes, u"enchantmentLevel");
        const shopxml::Attribute *mantain = shopxml::findAttribute(attributes, u"mantainIngredient");
        const shopxml::Attribute *maintain = shopxml::findAttribute(attributes, u"maintainIngredient");
        // Two levels where one is read: the one the profile reads stays.
        const auto dropSecond = [&](const shopxml::Attribute *kept, const shopxml::Attribute *dropped) {
            // Equal values lose nothing, so the second attribute then goes without a message. The
            // comparison is of text, so "0" and "00" count as different.
            if (kept->value != dropped->value)
                lose(*dropped, name, QCoreApplication::translate("ProfileForm", "серверы профиля %1 читают %2").arg(profile::name(m_server), kept->name));
            remove(*dropped);
        };
        switch (m_server) {
        case Server::Enchant:
            // Each part ends up with exactly one `enchant`: the existing one, a renamed
            // `enchantmentLevel`, or an added zero.
            if (level && enchant)
                dropSecond(enchant, level);
            else if (level)
                rename(*level, QStringLiteral("enchant"));
            else if (!enchant)
                add(name, begin, attributes, QStringLiteral("enchant=\"0\""));
            // Renamed only when the target spelling is absent, since two attributes of one name
            // would make the tag malformed.
            if (maintain && !mantain)
                rename(*maintain, QStringLiteral("mantainIngredient"));
            return;
        case Server::Decode:
            // Mirrors the Enchant case with the names swapped, except that a lone zero `enchant`
            // is removed rather than renamed, as `partLine` also omits a zero level for this
            // profile. A part without any level is left so.
            if (level && enchant)
                dropSecond(level, enchant);
            else if (enchant && isZero(enchant->value))
                remove(*enchant);
            else if (enchant)
                rename(*enchant, QStringLiteral("enchantmentLevel"));
            if (mantain && !maintain)
                rename(*mantain, QStringLiteral("maintainIngredient"));
            return;
        case Server::Numbered:
        case Server::Long:
        case Server::Exact:
            // Both spellings are removed, and only a level other than zero is reported. If both
            // are present and not zero, each gives its own loss.
            for (const shopxml::Attribute *a : {enchant, level}) {
                if (a && !isZero(a->value))
                    lose(*a, name, neverRead());
                if (a)
                    remove(*a);
            }
            if (m_server == Server::Numbered && maintain && !mantain)
                rename(*maintain, QStringLiteral("mantainIngredient"));
            return;
        case Server::Schema:
            for (const shopxml::Attribute &a : attributes) {
                if (shopxml::isName(a.name, u"id") || shopxml::isName(a.name, u"count"))
                    continue;
                // An ingredient keeps one of the two spellings, under the name
                // `maintainIngredient`. When both are present, the `mantainIngredient` one falls
                // through and is reported and removed, as are both on a production. The addresses
                // can be compared because `findAttribute` points into this same list.
                if (ingredient && (&a == maintain || (&a == mantain && !maintain))) {
                    if (&a == mantain)
                        rename(a, QStringLiteral("maintainIngredient"));
                    continue;
                }
                if (&a == enchant || &a == level) {
                    if (!isZero(a.value))
                        lose(a, name, neverRead());
                } else {
                    lose(a, name, QCoreApplication::translate("ProfileForm", "схема его не допускает"));
                }
                remove(a);
            }
            return;
        }
    }

    Server m_server;
    QStringView m_text;
    qsizetype m_shift; // where the shop text starts in m_text
    std::int32_t m_lastId;
    int m_depth = 0;
    bool m_inItem = false;
};

// Patches the text instead of writing it anew, so comments, spacing and unknown elements survive
// as typed. `lineOffset` is added to the line numbers in errors and losses, for a caller whose
// shop text starts further down a document. Text that is not well-formed throws before anything is
// changed.
ConvertedShop convert(Server server, const QString &shopText, const QString &tag, qint64 lineOffset)
{
    const QString open = QStringLiteral("<list>");
    // The shop text is a run of entries without a common root, and XML allows only one root
    // element, so the reader is given a temporary one.
    const QString wrapped = open + shopText + QStringLiteral("</list>");
    Converter converter(server, wrapped, open.size(), multisell::maxItemIdOf(shopText));
    shopxml::Lines lines(shopText);
    if (const std::optional<shopxml::Fault> fault = shopxml::read(wrapped, converter)) {
        // Places in the wrapped text are 6 too large, the length of the opening tag, so a fault at
        // 16 is at 10 in the shop text. Clamping puts a fault found in the closing wrapper at the
        // end of the shop text.
        const auto [line, column] = lines.at(std::clamp<qsizetype>(fault->offset - open.size(), 0, shopText.size()));
        throw AppError(QCoreApplication::translate("ProfileForm", "Не удаётся преобразовать: не правильный XML: строка %1, столбец %2: %3")
                           .arg(line + lineOffset)
                           .arg(column)
                           .arg(fault->message));
    }
    // Edits are not gathered in text order: `part` handles `enchant` before `enchantmentLevel`
    // wherever they stand in the tag. Applying them from the back is right only once they are
    // sorted by place.
    std::stable_sort(converter.edits.begin(), converter.edits.end(),
                     [](const Edit &a, const Edit &b) { return a.at < b.at; });
    ConvertedShop out;
    out.shopText = shopText;
    // The last first, so that the places before it stay where they were.
    for (std::size_t i = converter.edits.size(); i-- > 0;) {
        const Edit &edit = converter.edits[i];
        out.shopText.replace(edit.at, edit.length, edit.text);
    }
    out.listTag = listTag(server, tag);
    for (const auto &[at, message] : converter.losses)
        out.losses << Loss{lines.at(at).first + lineOffset, message};
    return out;
}

} // namespace

QStringList composeEntry(Server server, const shop::Product &product, const shop::Slots &ingredients, std::int32_t number)
{
    return composeEntry(server, product, ingredients, QString::number(number));
}

// Returns the entry with an empty line in front, which sets it off from the entry before. Slots
// that are not complete are skipped, so an entry may have fewer ingredient lines than there are
// slots.
QStringList composeEntry(Server server, const shop::Product &product, const shop::Slots &ingredients, const QString &itemId)
{
    if (server == Server::Enchant)
        return shop::composeEntry(product, ingredients, itemId);
    QStringList lines;
    // The 5 are the empty line, the comment, the item's start tag, the production and the item's
    // end tag.
    lines.reserve(5 + shop::kSlotCount);
    lines << QString();
    lines << QStringLiteral("  <!-- ") + product.desc + QStringLiteral(" -->");
    lines << itemLine(server, itemId);
    const QString ingredient = QStringLiteral("ingredient");
    for (const shop::Slot &slot : ingredients) {
        if (slot.isComplete())
            lines << partLine(server, ingredient, slot.id, slot.count, slot.ench);
    }
    lines << partLine(server, QStringLiteral("production"), product.id, product.count, product.ench);
    lines << QStringLiteral("  </item>");
    return lines;
}

// Builds the text that takes an existing entry's place, so unlike `composeEntry` it has no empty
// line in front and no line break at the end. An empty `itemId` leaves the id attribute out, and
// `kept` carries over attributes that the editor's fields do not hold.
QString replacement(Server server, const shop::Product &product, const shop::Slots &ingredients, const QString &itemId,
                    const entryedit::Kept &kept)
{
    if (server == Server::Enchant && !itemId.isEmpty() && kept.isEmpty())
        return entryedit::replacement(product, ingredients, itemId);
    if (product.id.isEmpty())
        throw AppError(QCoreApplication::translate("EntryEdit", "Запись не заменена: не указан ID продукции"));
    // Kept attributes belong to the part they were read from. If the user has put another id in
    // that slot, they are dropped rather than passed on to a different item.
    const auto keptOn = [](const entryedit::KeptPart &part, const QString &id) {
        return part.id == id ? part.attributes : QString();
    };
    QStringList lines;
    lines << QStringLiteral("  <!-- ") + product.desc + QStringLiteral(" -->");
    lines << QStringLiteral("  <item") + (itemId.isEmpty() ? QString() : QStringLiteral(" id=\"") + itemId + u'"') + kept.item
                 + u'>';
    const QString ingredient = QStringLiteral("ingredient");
    for (std::size_t n = 0; n < ingredients.size(); ++n) {
        const shop::Slot &slot = ingredients[n];
        if (slot.isComplete())
            lines << partLine(server, ingredient, slot.id, slot.count, slot.ench, keptOn(kept.ingredients[n], slot.id));
    }
    lines << partLine(server, QStringLiteral("production"), product.id, product.count, product.ench,
                      keptOn(kept.production, product.id));
    lines << QStringLiteral("  </item>");
    return lines.join(u'\n');
}

// Adds the schema reference for Schema and takes it out for the others. An empty tag stands for a
// plain <list> both on the way in and on the way out. A tag that already has a schema location
// comes back unchanged for Schema, so repeated calls add nothing more.
QString listTag(Server server, const QString &tag)
{
    QString out = tag.isEmpty() ? QStringLiteral("<list>") : tag;
    if (server == Server::Schema) {
        if (!out.contains(schemaLocationAttribute())) {
            QString reference;
            if (!out.contains(instanceNamespaceAttribute()))
                reference += QStringLiteral(" xmlns:xsi=\"%1\"").arg(QString::fromUtf16(schemacheck::kSchemaInstance));
            reference += QStringLiteral(" xsi:noNamespaceSchemaLocation=\"%1\"").arg(QString::fromUtf16(schemacheck::kSchemaLocation));
            // The last ">" is the one that closes the tag, as an attribute value may hold a ">" of
            // its own. Stepping back over blanks puts the reference directly after the last
            // attribute or the name.
            qsizetype at = out.lastIndexOf(u'>');
            while (at > 0 && out[at - 1].isSpace())
                --at;
            out.insert(at, reference);
        }
    } else {
        out.remove(schemaLocationAttribute());
        // The namespace declaration stays while another attribute uses its prefix, which would
        // otherwise be undeclared. The declaration itself reads "xmlns:xsi=", without a colon
        // after "xsi", so it does not match this test.
        if (!out.contains(QStringLiteral("xsi:")))
            out.remove(instanceNamespaceAttribute());
    }
    return out == u"<list>" ? QString() : out;
}

QString documentText(Server server, const QString &shopDescription, const QString &shopText, const QString &tag)
{
    // Only Schema has its tag adapted here; for the other profiles it is written as given, and
    // taking a schema reference out is left to the conversion.
    return multisell::documentText(shopDescription, shopText, server == Server::Schema ? listTag(server, tag) : tag);
}

ConvertedShop convertShop(Server server, const QString &shopText, const QString &tag)
{
    return convert(server, shopText, tag, 0);
}

ConvertedDocument convertDocument(Server server, const QByteArray &bytes, const QString &fileName)
{
    const multisell::OpenedShop shop = multisell::readDocument(bytes, fileName);
    // Needed only to count lines, since a tag may span several; `convert` gets the original tag
    // and derives the same result from it.
    const QString tag = listTag(server, shop.listTag);
    // The lines of our layout before the shop text: through the <list> line.
    const qint64 before = multisell::documentText(shop.description, QString(), tag).count(u'\n') - 2;
    const ConvertedShop converted = convert(server, shop.shopText, shop.listTag, before);
    ConvertedDocument out;
    out.bytes = multisell::fileBytes(multisell::documentText(shop.description, converted.shopText, converted.listTag));
    // Losses outside the list have no line in the new document and carry 0 instead. They come
    // before those of the entries.
    if (shop.dropped.doctype)
        out.losses << Loss{0, QCoreApplication::translate("ProfileForm", "объявление типа документа не записывается")};
    if (shop.dropped.instructions > 0)
        out.losses << Loss{0, QCoreApplication::translate("ProfileForm", "инструкции обработки вне списка не записываются (%1)").arg(shop.dropped.instructions)};
    if (shop.dropped.comments > 0)
        out.losses << Loss{0, QCoreApplication::translate("ProfileForm", "комментарии вне списка не записываются (%1)").arg(shop.dropped.comments)};
    out.losses += converted.losses;
    return out;
}

} // namespace profileform
