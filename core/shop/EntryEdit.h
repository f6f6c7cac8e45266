#pragma once

#include "core/shop/ShopState.h"

#include <QString>

// Changing an entry already in the shop text: finding the entry around the
// text cursor, taking it into the fields, and the text that puts the fields
// back in its place.
namespace entryedit {

// An entry of the shop text taken into the fields.
struct TakenEntry
{
    qsizetype begin = 0; // where its comment line starts (its <item> line's, without a comment)
    qsizetype end = 0;   // just after its </item>
    QString itemId;      // the item's id as written
    shop::Product product;
    shop::Slots ingredients; // in order; the slots after the last cleared as clearing clears them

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
// XML reader. Values are taken as
// written, since the fields hold the XML text that composing copies. Throws
// AppError saying why when the position is outside any entry, the entry is
// not well-formed, has more than nine ingredients, or holds anything the
// fields cannot (another element or attribute, text, a missing value).
TakenEntry take(const QString &shopText, qsizetype position);

// What replaces an entry's text [begin, end): the fields composed as adding
// an entry composes them, under the entry's own item id, from the comment
// line to </item>. Throws AppError when the product has no ID.
QString replacement(const shop::Product &product, const shop::Slots &ingredients, const QString &itemId);

} // namespace entryedit
