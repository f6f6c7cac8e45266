#pragma once

#include "core/profile/ServerProfile.h"
#include "core/shop/EntryEdit.h"
#include "core/shop/ShopState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// Entries and documents in the form a family of servers reads: `enchant`
// (ours) as the composer and the document builder write them; `schema`
// without an entry's id or enchant levels, the schema named on the list;
// `decode` with `enchantmentLevel` in place of `enchant` (left out at 0);
// `numbered`, `long` and `exact` without enchant levels, which they never
// read.
namespace profileform {

// The entry block composeEntry (core/shop/EntryComposer.h) gives, in the
// profile's form.
QStringList composeEntry(profile::Server server, const shop::Product &product, const shop::Slots &ingredients,
                         std::int32_t number);
QStringList composeEntry(profile::Server server, const shop::Product &product, const shop::Slots &ingredients,
                         const QString &itemId);

// What replaces an entry taken with entryedit::take: the fields composed in
// the profile's form, from the comment line to </item>, under the entry's
// own item id (none when it had none), with what the fields do not hold put
// back (the item's attributes, and each part's where it still names the
// item it was taken with). For `enchant`, an entry with an id and nothing
// kept, exactly entryedit::replacement. Throws AppError when the product has
// no ID.
QString replacement(profile::Server server, const shop::Product &product, const shop::Slots &ingredients,
                    const QString &itemId, const entryedit::Kept &kept = {});

// The list's start tag in the profile's form (empty for a plain <list>):
// `schema` adds the schema reference, every other profile takes it out.
QString listTag(profile::Server server, const QString &listTag);

// documentText (core/format/MultisellDocument.h) with the list's start tag
// in the profile's form.
QString documentText(profile::Server server, const QString &shopDescription, const QString &shopText,
                     const QString &listTag = QString());

// What a conversion could not carry into the profile's form.
struct Loss
{
    qint64 line = 0; // in the text converted (the document's line for a document); 0: the whole file
    QString message;

    bool operator==(const Loss &) const = default;
};

struct ConvertedShop
{
    QString shopText;
    QString listTag;
    QList<Loss> losses;
};

// A shop text (the content of the list, as the editor holds it) in the
// profile's form: the entries' attributes renamed, taken out or added as the
// profile reads them, nothing else touched (not even a line break). Back to
// `enchant`, an entry without an id gets the next number after the largest
// there, and an ingredient or product without a level gets enchant="0". An
// enchant level that is not 0 is lost where the profile never reads one,
// and so is an attribute the schema does not allow: each is a Loss. Throws
// AppError with the line and column when the text is not well-formed.
ConvertedShop convertShop(profile::Server server, const QString &shopText, const QString &listTag = QString());

struct ConvertedDocument
{
    QByteArray bytes; // as writeDocument writes them
    QList<Loss> losses;
};

// A document's bytes (as readDocument reads them; `fileName` for the shop
// ID) converted to the profile's form, in our layout. What readDocument
// drops (a DOCTYPE, comments and instructions outside the list) is a Loss
// too. Throws AppError when the document cannot be read or converted.
ConvertedDocument convertDocument(profile::Server server, const QByteArray &bytes, const QString &fileName);

} // namespace profileform
