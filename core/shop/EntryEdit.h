#pragma once

#include "core/profile/ServerProfile.h"
#include "core/shop/ShopState.h"

#include <QString>

#include <array>

// Changing an entry already in the shop text: finding the entry around the
// text cursor, taking it into the fields, and the text that puts the fields
// back in its place.
namespace entryedit {

// Attributes of an ingredient or the production that the fields do not
// hold, as written (each after a blank: ` chance="50"`), with the part's id
// as taken: they are put back only on a part that still names that item.
struct KeptPart
{
    QString id;
    QString attributes;

    bool operator==(const KeptPart &) const = default;
};

// What an entry holds beside the fields, so that writing the fields back
// loses nothing of it: the <item>'s attributes other than its id, and each
// part's other than id, count and the level the fields hold.
struct Kept
{
    QString item;
    std::array<KeptPart, shop::kSlotCount> ingredients; // by slot, as taken
    KeptPart production;

    bool isEmpty() const;
    bool operator==(const Kept &) const = default;
};

// An entry of the shop text taken into the fields.
struct TakenEntry
{
    qsizetype begin = 0; // where its comment line starts (its <item> line's, without a comment)
    qsizetype end = 0;   // just after its </item>
    QString itemId;      // the item's id as written; empty when the <item> has none
    shop::Product product;
    shop::Slots ingredients; // in order; the slots after the last cleared as clearing clears them
    Kept kept;

    bool operator==(const TakenEntry &) const = default;
};

// Where an entry of the shop text stands: from its comment line's start (its
// <item> line's, without a comment) to just after its </item>.
struct EntrySpan
{
    qsizetype begin = 0;
    qsizetype end = 0;

    bool operator==(const EntrySpan &) const = default;
};

// The entry `position` stands in (anywhere from its comment line to just
// after its </item>), well-formed. Throws AppError saying why when the
// position is outside any entry or the entry is not well-formed XML (with
// the line and column in the shop text).
EntrySpan locate(const QString &shopText, qsizetype position);

// The entry `position` stands in, as locate() finds it, read with the shop
// XML reader, in the form of any family of servers: with or without an
// <item> id, the level as `enchant` or `enchantmentLevel` (0 when there is
// none). The level field takes the attribute `server` reads (the other name
// when only that one is written); where the profile reads no level, both
// stay as written among the kept attributes, the field showing the value.
// Every other attribute (`chance`, `maintainIngredient`, …) is kept. Values
// are taken as written, since the fields hold the XML text that composing
// copies. Throws AppError saying why when the position is outside any entry,
// the entry is not well-formed, has more than nine ingredients, or holds
// anything the fields cannot (another element, a namespace declaration,
// text, a missing id or count).
TakenEntry take(const QString &shopText, qsizetype position, profile::Server server = profile::Server::Enchant);

// What replaces an entry's text [begin, end): the fields composed as adding
// an entry composes them, under the entry's own item id, from the comment
// line to </item>. Throws AppError when the product has no ID.
QString replacement(const shop::Product &product, const shop::Slots &ingredients, const QString &itemId);

} // namespace entryedit
