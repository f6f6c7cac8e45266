#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// The game server's own item data, read as a catalog: a folder of XML files
// (with its subfolders) or one such file, each a `list` of `item` elements
// with an `id` and a `name`, an `additionalName`, a `type` and `<set
// name="…" val="…"/>` children where the data has them.
namespace itemdata {

// A file that gave nothing, or not all it holds, and why.
struct Note
{
    QString path;
    QString text;
};

// Items laid out as the catalog holds them, one file's worth, made on the
// reader that parsed the file: "ID=name\n" lines in UTF-8 in the order read
// (a name cut at the catalog's bound on a name), and for each line its item,
// where its name lies, its type and whether it stacks.
struct Chunk
{
    struct Line
    {
        std::uint32_t id;
        std::uint32_t offset; // of the name, in `text`
        std::uint16_t length; // of the name, in bytes
        std::uint16_t type;   // in `types`; 0: none given
        std::int8_t stackable;
    };
    QByteArray text;
    std::vector<Line> lines;
    std::vector<QString> types{QString()};
    QHash<QString, std::uint16_t> typeIndex; // the numbers of `types`

    // The number of `type` in `types`, added when new.
    std::uint16_t typeNumber(const QString &type);
};

// Appends `chunk` to `into`, its types numbered as `into` numbers them,
// its text after the text there (first the section line "[items]" the
// catalog's text starts with, when `into` is empty).
void join(Chunk &into, Chunk &&chunk);

struct Data
{
    Chunk items; // every file's, joined in the order read; an ID may come more than once (the first wins)
    std::vector<Note> notes;
    bool stopped = false;

    bool empty() const noexcept { return items.lines.empty(); }
};

// Reads the folder `path` (walked as the shops folder is: no links out of
// it, no /proc, FIFOs and devices skipped) or the file `path`, its files on
// the folder readers (core/folder/ReaderPool), joined in the walk's order.
// The bytes read in all, and so what is held, stay under the catalog's bound
// on its file; IDs above `maxId` are left out with a note. Once `stop` is
// set it returns early, with `stopped`.
Data readFolder(const QString &path, std::uint32_t maxId, const std::atomic_bool *stop = nullptr);

// What one document is: item data when its root is `list` (its items, if
// any, added to `chunk`), another kind of XML, or no well-formed XML.
enum class Kind { Items, NotItems, Broken };
struct Document
{
    Kind kind = Kind::NotItems;
    QString fault;         // Broken: where and why ("line 3, column 7: …")
    std::uint32_t skipped = 0; // item elements without a usable ID or name, or past maxId
};
Document readDocument(const QString &text, std::uint32_t maxId, Chunk &chunk);

// The text of a file's bytes, by the catalog's rule for its encoding (a
// byte-order mark, else UTF-8 when the bytes are, else Windows-1251).
QString decode(QByteArray bytes);

// An item ID as the data writes it: plain decimal, 1 to maxId.
bool parseId(QStringView text, std::uint32_t maxId, std::uint32_t &id) noexcept;

} // namespace itemdata

class Catalog;

namespace itemdata {

// The catalog as an items.ini the program reads back unchanged: UTF-8 with
// a byte-order mark, [system] itemscount= the highest ID, and every item as
// "ID=name" under [items], a name quoted where the reader would otherwise
// trim its blanks or take its own quotes off. A name no line can hold (one
// with a line break) is refused: nothing then, and `refusal` says which.
std::optional<QByteArray> itemsIni(const Catalog &catalog, QString &refusal);

} // namespace itemdata
