#pragma once

#include "core/shop/ShopState.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

namespace shop {

// The lines of one entry block: an empty line, the description comment, the
// item numbered `number`, one ingredient line per complete slot in slot order,
// the production and the closing tag. Texts are copied as typed.
QStringList composeEntry(const Product &product, const Slots &ingredients, std::int32_t number);
// The same block under an item id given as text (an entry written back in
// its place keeps its id as it stood).
QStringList composeEntry(const Product &product, const Slots &ingredients, const QString &itemId);

// How a text ends, which decides how appended lines join it.
enum class TextEnd {
    Empty,     // no text at all
    LineBreak, // the last character is a line break
    Open,      // a last line without a line break
};

TextEnd textEnd(QStringView text) noexcept;

// What appending `lines` one by one to a text that ends as `end` adds at its
// end: into an empty text or after a final line break each line comes with
// its own line break; after an open last line a line break first ends that
// line.
QString appendedText(TextEnd end, const QStringList &lines);

// Appends `lines` to `text` by that rule.
void appendLines(QString &text, const QStringList &lines);

// A text's lines: CR LF, LF and CR end a line; a line break at the very end
// does not start another line, and an empty text has none.
QStringList splitLines(QStringView text);

// "Add the item to the shop": with an empty product ID nothing happens and
// false is returned. Otherwise the counter goes up by one, the block for the
// fields as they stand is returned in `block`, the product is reset and, with
// `clearFields`, the ingredients too.
bool addEntry(Product &product, Slots &ingredients, bool clearFields, std::int32_t &counter, QStringList &block);
inline bool addEntry(Entry &entry, QStringList &block)
{
    return addEntry(entry.product, entry.ingredients, entry.clearFields, entry.counter, block);
}

} // namespace shop
