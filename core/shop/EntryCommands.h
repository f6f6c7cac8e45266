#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

// The commands that handle a shop text's entries as wholes: delete,
// duplicate, move past a neighbour, renumber, and find by item id. Each takes
// the shop text and its cursor and gives the text after and where the cursor
// goes, or throws AppError saying why not. They work on the entry the cursor
// stands in as entryedit::locate() finds it (the entry taken by Ctrl+E) and
// refuse with its reasons: the cursor outside any entry, an entry that is not
// well-formed XML.
//
// An entry written by the composer stands on lines of its own with an empty
// line before it; such an entry is handled with its whole lines (the
// indentation of its first line, blanks after </item>), and its empty line
// goes and comes with it, so the text keeps its layout. An entry that shares
// a line with other text is handled as its span alone.
namespace entrycommands {

struct Edit
{
    QString text;
    qsizetype cursor = 0;
    bool numbered = false; // the number given was taken (an entry's new id)

    bool operator==(const Edit &) const = default;
};

// The entry deleted with its empty line; the cursor at the start of the next
// entry, or at the end of the one before when it was the last.
Edit remove(const QString &shopText, qsizetype position);

// A copy of the entry below it (after an empty line when the entry has one
// beside it), numbered `number` in its <item>'s id; the cursor in the copy
// where it stood in the entry. An <item> without an id (the servers that
// number entries in order) is copied as it is, taking no number.
Edit duplicate(const QString &shopText, qsizetype position, std::int32_t number);

enum class Direction { Up, Down };

// The entry swapped with the entry before or after it; what stands between
// them stays in its place. The cursor moves with the entry. Refused for the
// first entry up and the last down, and when the neighbour is not well-formed.
Edit move(const QString &shopText, qsizetype position, Direction direction);

struct Renumbered
{
    Edit edit;
    std::int32_t count = 0; // the entries numbered, 1 … count
};

// Every entry's <item> id set to 1 … N in the order they stand, as written
// otherwise (quotes, other attributes); the cursor stays where it was.
// Refused when the text holds no entry, when any is not well-formed or has no
// id.
Renumbered renumber(const QString &shopText, qsizetype position);

// Where the <item> tag of the first entry whose id is `id` starts (the same
// number written otherwise counts: "007" is 7). Refused when there is none.
qsizetype findEntry(const QString &shopText, QStringView id);

} // namespace entrycommands
