#include "core/catalog/ItemData.h"

#include "core/catalog/IniFile.h"
#include "core/folder/FolderWalk.h"
#include "core/folder/ReaderPool.h"
#include "core/io/BoundedFile.h"
#include "core/io/TextCodec.h"
#include "core/xml/ShopXml.h"

#include <QCoreApplication>
#include <QHash>

namespace itemdata {

bool parseId(QStringView text, std::uint32_t maxId, std::uint32_t &id) noexcept
{
    if (text.isEmpty() || text.size() > 10 || text[0] == u'0')
        return false;
    std::uint64_t value = 0;
    for (const QChar c : text) {
        const unsigned digit = unsigned(c.unicode()) - unsigned('0');
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    if (value > maxId)
        return false;
    id = std::uint32_t(value);
    return true;
}

QString decode(QByteArray bytes)
{
    const IniFile text = IniFile::fromBytes(std::move(bytes));
    return text.decode({0, text.text().size()});
}

namespace {

class ItemHandler : public shopxml::RestartableHandler
{
public:
    ItemHandler(std::uint32_t maxId, std::vector<Item> &items) : m_maxId(maxId), m_items(items), m_first(items.size()) {}

    void restart() override
    {
        m_items.resize(m_first);
        m_depth = 0;
        m_inItem = false;
        m_kind = Kind::NotItems;
        m_skipped = 0;
    }

    bool startElement(QStringView name, qsizetype, qsizetype, const shopxml::Attributes &attributes) override
    {
        const int depth = m_depth++;
        if (depth == 0) {
            if (!shopxml::isName(name, u"list"))
                return false; // not item data: nothing more to look at
            m_kind = Kind::Items;
            return true;
        }
        if (depth == 1 && shopxml::isName(name, u"item")) {
            item(attributes);
            return true;
        }
        if (depth == 2 && m_inItem && shopxml::isName(name, u"set")) {
            const shopxml::Attribute *setName = shopxml::findAttribute(attributes, u"name");
            const shopxml::Attribute *value = shopxml::findAttribute(attributes, u"val");
            if (setName && value && setName->value == u"is_stackable") {
                if (value->value.compare(u"true", Qt::CaseInsensitive) == 0)
                    m_items.back().stackable = 1;
                else if (value->value.compare(u"false", Qt::CaseInsensitive) == 0)
                    m_items.back().stackable = 0;
            }
        }
        return true;
    }

    void endElement(QStringView, qsizetype) override
    {
        if (--m_depth == 1)
            m_inItem = false;
    }

    Kind kind() const noexcept { return m_kind; }
    std::uint32_t skipped() const noexcept { return m_skipped; }

private:
    void item(const shopxml::Attributes &attributes)
    {
        const shopxml::Attribute *id = shopxml::findAttribute(attributes, u"id");
        const shopxml::Attribute *name = shopxml::findAttribute(attributes, u"name");
        Item item;
        if (!id || !name || !parseId(id->value, m_maxId, item.id)) {
            ++m_skipped;
            return;
        }
        item.name = name->value.toString();
        if (const shopxml::Attribute *more = shopxml::findAttribute(attributes, u"additionalName"); more && !more->value.isEmpty())
            item.name += QStringLiteral(" [") + more->value.toString() + u']';
        if (const shopxml::Attribute *type = shopxml::findAttribute(attributes, u"type"))
            item.type = type->value.toString();
        m_items.push_back(std::move(item));
        m_inItem = true;
    }

    std::uint32_t m_maxId;
    std::vector<Item> &m_items;
    size_t m_first;
    int m_depth = 0;
    bool m_inItem = false;
    Kind m_kind = Kind::NotItems;
    std::uint32_t m_skipped = 0;
};

} // namespace

Document readDocument(const QString &text, std::uint32_t maxId, std::vector<Item> &items)
{
    const size_t first = items.size();
    ItemHandler handler(maxId, items);
    Document document;
    if (const std::optional<shopxml::Fault> fault = shopxml::read(text, handler)) {
        items.resize(first);
        document.kind = Kind::Broken;
        document.fault = QCoreApplication::translate("ItemData", "строка %1, столбец %2: %3")
                             .arg(QString::number(fault->line), QString::number(fault->column), fault->message);
        return document;
    }
    document.kind = handler.kind();
    document.skipped = handler.skipped();
    return document;
}

Chunk chunkOf(std::vector<Item> items)
{
    Chunk chunk;
    chunk.lines.reserve(items.size());
    qsizetype bytes = 0;
    for (const Item &item : items)
        bytes += item.name.size() + 12;
    chunk.text.reserve(bytes);
    QHash<QString, std::uint16_t> typeIndex;
    for (const Item &item : items) {
        chunk.text += QByteArray::number(item.id);
        chunk.text += '=';
        const QByteArray name = item.name.toUtf8();
        const qsizetype length = name.size() > IniFile::kMaxValueChars
                                     ? textcodec::utf8PrefixForUnits(name, IniFile::kMaxValueChars)
                                     : name.size();
        const auto offset = std::uint32_t(chunk.text.size());
        chunk.text += QByteArrayView(name.constData(), length);
        chunk.text += '\n';
        std::uint16_t type = 0;
        if (!item.type.isEmpty()) {
            const auto it = typeIndex.constFind(item.type);
            if (it != typeIndex.constEnd()) {
                type = *it;
            } else if (chunk.types.size() <= 0xFFFF) {
                type = std::uint16_t(chunk.types.size());
                typeIndex.insert(item.type, type);
                chunk.types.push_back(item.type);
            }
        }
        chunk.lines.push_back({item.id, offset, std::uint16_t(length), type, item.stackable});
    }
    return chunk;
}

namespace {

// What reading one file gave, kept until it is taken in order.
struct FileRead
{
    Chunk chunk;
    QString note;
    qint64 bytes = 0; // read
    bool stopped = false;
};

QString pastTheBound()
{
    return QCoreApplication::translate("ItemData", "Пропущено: данные предметов больше %1 ГиБ в сумме")
        .arg(QString::number(IniFile::kMaxFileBytes >> 30));
}

// One file: read through the bounded reader (at most `limit` bytes),
// decoded and parsed.
void readOne(const shopfolder::Found &found, qint64 limit, std::uint32_t maxId, const std::atomic_bool *stop, FileRead &out)
{
    if (!found.note.isEmpty()) {
        out.note = found.note;
        return;
    }
    if (limit < 0) {
        out.note = pastTheBound();
        return;
    }
    // A large file stops within a piece of it, as an items.ini does.
    const boundedfile::PieceVisitor stillWanted = [stop](const char *, qsizetype, qsizetype) {
        return !(stop && stop->load(std::memory_order_relaxed));
    };
    boundedfile::Result file = boundedfile::read(found.path, limit, boundedfile::Links::Follow, stillWanted);
    if (file.fault == boundedfile::Fault::Stopped) {
        out.stopped = true;
        return;
    }
    if (file.fault == boundedfile::Fault::TooLarge) {
        out.note = pastTheBound();
        return;
    }
    if (!file.ok()) {
        out.note = QCoreApplication::translate("ItemData", "Пропущено: %1").arg(boundedfile::faultReason(file, limit));
        return;
    }
    out.bytes = file.bytes.size();
    std::vector<Item> items;
    Document document = readDocument(decode(std::move(file.bytes)), maxId, items);
    // A list of no named items (a shop's, say) is no item data.
    if (document.kind == Kind::Items && items.empty())
        document.kind = Kind::NotItems;
    if (!items.empty())
        out.chunk = chunkOf(std::move(items));
    switch (document.kind) {
    case Kind::Items:
        if (document.skipped > 0)
            out.note = QCoreApplication::translate("ItemData", "Пропущено предметов без номера от 1 до %1 или без имени: %2")
                           .arg(QString::number(maxId), QString::number(document.skipped));
        break;
    case Kind::NotItems:
        out.note = QCoreApplication::translate("ItemData", "Пропущено: это не данные предметов");
        break;
    case Kind::Broken:
        out.note = QCoreApplication::translate("ItemData", "Пропущено: файл повреждён (%1)").arg(document.fault);
        break;
    }
}

} // namespace

Data readFolder(const QString &path, std::uint32_t maxId, const std::atomic_bool *stop)
{
    Data data;
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    // The walk first: it reads no file, and the files' sizes it gives say,
    // in the walk's order, what each may take of the bound on what is read
    // in all before any is read.
    std::vector<shopfolder::Found> files;
    shopfolder::walk(
        path,
        [&](shopfolder::Found &&found) {
            files.push_back(std::move(found));
            return !stopped();
        },
        stop);
    if (stopped()) {
        data.stopped = true;
        return data;
    }
    std::vector<qint64> limits(files.size(), -1); // -1: past the bound
    qint64 left = IniFile::kMaxFileBytes;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i].note.isEmpty())
            continue;
        const qint64 size = std::max<qint64>(files[i].size, 0);
        if (size <= left) {
            limits[i] = left;
            left -= size;
        }
    }
    // Read and parsed by the folder readers, a file a worker; taken in the
    // walk's order, so the first of an ID read wins as on one thread, and
    // the bound held to what was read.
    std::vector<FileRead> reads(files.size());
    qint64 budget = IniFile::kMaxFileBytes;
    const bool whole = shopfolder::readEach(
        files,
        [&](const shopfolder::Found &found, qsizetype number) {
            readOne(found, limits[size_t(number)], maxId, stop, reads[size_t(number)]);
        },
        // The file's bytes, its text and its items.
        [](qint64 bytes) { return (qint64(1) << 16) + bytes * 8; },
        [&](qsizetype number) {
            FileRead &read = reads[size_t(number)];
            if (read.stopped)
                return false;
            if (read.bytes > budget) {
                read.chunk = Chunk();
                read.note = pastTheBound();
            } else {
                budget -= read.bytes;
            }
            if (!read.note.isEmpty())
                data.notes.push_back({files[size_t(number)].path, std::move(read.note)});
            if (!read.chunk.lines.empty())
                data.chunks.push_back(std::move(read.chunk));
            read = FileRead();
            return !stopped();
        },
        stop);
    data.stopped = !whole && stopped();
    return data;
}

} // namespace itemdata

#include "core/catalog/Catalog.h"

namespace itemdata {

std::optional<QByteArray> itemsIni(const Catalog &catalog, QString &refusal)
{
    const int count = catalog.rowCount() - 1;
    QByteArray text = QByteArrayLiteral("\xEF\xBB\xBF[system]\r\nitemscount=") + QByteArray::number(std::max(count, 0))
                      + QByteArrayLiteral("\r\n\r\n[items]\r\n");
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\v'; };
    for (int row = catalog.firstRowWithName(1); row > 0; row = catalog.firstRowWithName(row + 1)) {
        const QString name = catalog.name(row);
        if (name.contains(u'\n') || name.contains(u'\r')) {
            refusal = QStringLiteral("the name of item %1 holds a line break, which an items.ini line cannot hold")
                          .arg(QString::number(row));
            return std::nullopt;
        }
        // The reader trims blanks around a value and takes off one pair of
        // outer quotes: a pair of our own keeps such a name whole.
        const bool quoted = !name.isEmpty()
                            && (blank(name.front()) || blank(name.back())
                                || (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'')
                                    && name.back() == name.front()));
        text += QByteArray::number(row);
        text += '=';
        if (quoted)
            text += '"';
        text += name.toUtf8();
        if (quoted)
            text += '"';
        text += "\r\n";
    }
    return text;
}

} // namespace itemdata
