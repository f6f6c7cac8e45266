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

// Appends `text` to `out` as UTF-8 (a lone surrogate as U+FFFD).
void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size() * 3);
    char *p = out.data() + at;
    const char16_t *s = text.utf16();
    const char16_t *const end = s + text.size();
    while (s < end) {
        char32_t c = *s++;
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && s < end && QChar::isLowSurrogate(*s)) {
            c = QChar::surrogateToUcs4(char16_t(c), *s++);
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c))
            c = 0xFFFD;
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    out.resize(p - out.constData());
}

// Reads the items of one document straight into the lines the catalog
// holds (no item kept on the way but the one being read).
class ItemHandler : public shopxml::RestartableHandler
{
public:
    ItemHandler(std::uint32_t maxId, Chunk &chunk)
        : m_maxId(maxId), m_chunk(chunk), m_text(chunk.text.size()), m_lines(chunk.lines.size()),
          m_types(chunk.types.size())
    {
    }

    void restart() override
    {
        m_chunk.text.truncate(m_text);
        m_chunk.lines.resize(m_lines);
        while (m_chunk.types.size() > m_types) {
            m_chunk.typeIndex.remove(m_chunk.types.back());
            m_chunk.types.pop_back();
        }
        m_lastType = 0;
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
            if (!setName || setName->value != u"is_stackable")
                return true;
            if (const shopxml::Attribute *value = shopxml::findAttribute(attributes, u"val")) {
                if (value->value.compare(u"true", Qt::CaseInsensitive) == 0)
                    m_chunk.lines.back().stackable = 1;
                else if (value->value.compare(u"false", Qt::CaseInsensitive) == 0)
                    m_chunk.lines.back().stackable = 0;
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
        std::uint32_t number = 0;
        if (!id || !name || !parseId(id->value, m_maxId, number)) {
            ++m_skipped;
            return;
        }
        QByteArray &text = m_chunk.text;
        text += QByteArray::number(number);
        text += '=';
        const qsizetype begin = text.size();
        qsizetype units = name->value.size();
        appendUtf8(text, name->value);
        if (const shopxml::Attribute *more = shopxml::findAttribute(attributes, u"additionalName"); more && !more->value.isEmpty()) {
            text += " [";
            appendUtf8(text, more->value);
            text += ']';
            units += more->value.size() + 3;
        }
        // The catalog's bound on a name, in UTF-16 code units.
        if (units > IniFile::kMaxValueChars)
            text.truncate(begin + textcodec::utf8PrefixForUnits(QByteArrayView(text).sliced(begin), IniFile::kMaxValueChars));
        const qsizetype length = text.size() - begin;
        text += '\n';
        std::uint16_t type = 0;
        if (const shopxml::Attribute *given = shopxml::findAttribute(attributes, u"type"); given && !given->value.isEmpty())
            type = typeOf(given->value);
        m_chunk.lines.push_back({number, std::uint32_t(begin), std::uint16_t(length), type, std::int8_t(-1)});
        m_inItem = true;
    }

    std::uint16_t typeOf(QStringView type)
    {
        // Items of one type mostly come together.
        if (m_lastType != 0 && m_chunk.types[m_lastType] == type)
            return m_lastType;
        return m_lastType = m_chunk.typeNumber(type.toString());
    }

    std::uint32_t m_maxId;
    Chunk &m_chunk;
    const qsizetype m_text;
    const size_t m_lines;
    const size_t m_types;
    std::uint16_t m_lastType = 0;
    int m_depth = 0;
    bool m_inItem = false;
    Kind m_kind = Kind::NotItems;
    std::uint32_t m_skipped = 0;
};

} // namespace

Document readDocument(const QString &text, std::uint32_t maxId, Chunk &chunk)
{
    const qsizetype textSize = chunk.text.size();
    const size_t lines = chunk.lines.size();
    const size_t types = chunk.types.size();
    ItemHandler handler(maxId, chunk);
    Document document;
    if (const std::optional<shopxml::Fault> fault = shopxml::read(text, handler)) {
        chunk.text.truncate(textSize);
        chunk.lines.resize(lines);
        while (chunk.types.size() > types) {
            chunk.typeIndex.remove(chunk.types.back());
            chunk.types.pop_back();
        }
        document.kind = Kind::Broken;
        document.fault = QCoreApplication::translate("ItemData", "строка %1, столбец %2: %3")
                             .arg(QString::number(fault->line), QString::number(fault->column), fault->message);
        return document;
    }
    document.kind = handler.kind();
    document.skipped = handler.skipped();
    return document;
}

std::uint16_t Chunk::typeNumber(const QString &type)
{
    const auto it = typeIndex.constFind(type);
    if (it != typeIndex.constEnd())
        return *it;
    if (types.size() > 0xFFFF)
        return 0; // more types than a line can name: shown as none
    const auto number = std::uint16_t(types.size());
    typeIndex.insert(type, number);
    types.push_back(type);
    return number;
}

void join(Chunk &into, Chunk &&chunk)
{
    if (into.text.isEmpty())
        into.text += "[items]\n";
    // The chunk's types as `into` numbers them.
    std::vector<std::uint16_t> types(chunk.types.size(), 0);
    for (size_t t = 1; t < chunk.types.size(); ++t) {
        types[t] = into.typeNumber(chunk.types[t]);
    }
    const auto base = std::uint32_t(into.text.size());
    into.text += chunk.text;
    for (Chunk::Line line : chunk.lines) {
        line.offset += base;
        line.type = types[line.type];
        into.lines.push_back(line);
    }
    chunk = Chunk();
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
    // Room for the lines at once, most times: they take a part of the file.
    out.chunk.text.reserve(out.bytes / 4 + 64);
    Document document = readDocument(decode(std::move(file.bytes)), maxId, out.chunk);
    // A list of no named items (a shop's, say) is no item data.
    if (document.kind == Kind::Items && out.chunk.lines.empty())
        document.kind = Kind::NotItems;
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
    // The files' lines take a part of them: room for the usual share.
    data.items.text.reserve((IniFile::kMaxFileBytes - left) / 8 + 64);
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
            // Joined while the files after it are still being read.
            if (!read.chunk.lines.empty())
                join(data.items, std::move(read.chunk));
            read = FileRead();
            return !stopped();
        },
        // Six readers at most: on more, their start and the kernel's
        // handling of the memory they fill (one lock for the process) cost
        // more than they save (a --check with 100,000 items in 200 files,
        // 15 cores: 20 ms with six, 25 with fifteen).
        stop, std::min(shopfolder::defaultThreads(), 6));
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
