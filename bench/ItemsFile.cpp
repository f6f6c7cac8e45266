/*
 * Generates repeatable benchmark input: catalog files on disk and shop text in memory. The word
 * tables are encoded once per request, then seeded random draws join the encoded pieces into
 * names. A catalog is built whole in memory, written to a temporary folder, and remembered by item
 * count and encoding for later requests. The folder and the table of finished files are
 * function-local statics created on first use; the table has no lock, so requests must not overlap
 * across threads.
 */
#include "bench/ItemsFile.h"

#include "core/shop/EntryComposer.h"
#include "core/io/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace benchdata {

namespace {

// A small fixed-seed generator: the same catalog on every run and machine.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // The state is a plain counter that steps by an odd constant and wraps at 2^64, so a zero
        // seed works as well as another. The mixing below changes the copy in z, not the state.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be zero, since the remainder would then divide by zero.
    size_t below(size_t n) { return size_t(next() % n); }

private:
    std::uint64_t m_state;
};

std::string encode(const QString &text, Encoding encoding)
{
    return (encoding == Encoding::Utf8 ? text.toUtf8() : textcodec::encodeWindows1251(text)).toStdString();
}

// Adjectives in the three genders, nouns by gender, and what may follow.
const char16_t *const kAdjectives[][3] = {
    {u"Кожаный", u"Кожаная", u"Кожаное"},          {u"Стальной", u"Стальная", u"Стальное"},
    {u"Древний", u"Древняя", u"Древнее"},          {u"Рунический", u"Руническая", u"Руническое"},
    {u"Проклятый", u"Проклятая", u"Проклятое"},    {u"Святой", u"Святая", u"Святое"},
    {u"Ледяной", u"Ледяная", u"Ледяное"},          {u"Огненный", u"Огненная", u"Огненное"},
    {u"Тёмный", u"Тёмная", u"Тёмное"},             {u"Эльфийский", u"Эльфийская", u"Эльфийское"},
    {u"Гномий", u"Гномья", u"Гномье"},             {u"Зачарованный", u"Зачарованная", u"Зачарованное"},
    {u"Мифриловый", u"Мифриловая", u"Мифриловое"}, {u"Костяной", u"Костяная", u"Костяное"},
    {u"Кровавый", u"Кровавая", u"Кровавое"},       {u"Лунный", u"Лунная", u"Лунное"},
    {u"Солнечный", u"Солнечная", u"Солнечное"},    {u"Призрачный", u"Призрачная", u"Призрачное"},
    {u"Боевой", u"Боевая", u"Боевое"},             {u"Королевский", u"Королевская", u"Королевское"},
    {u"Ржавый", u"Ржавая", u"Ржавое"},             {u"Серебряный", u"Серебряная", u"Серебряное"},
    {u"Изумрудный", u"Изумрудная", u"Изумрудное"}, {u"Великий", u"Великая", u"Великое"},
};
// The row number matches the column in kAdjectives: row 1 holds feminine nouns, so "Секира" goes
// with column 1, "Стальная". Keep both orders in step.
const char16_t *const kNouns[3][10] = {
    {u"Меч", u"Щит", u"Шлем", u"Посох", u"Лук", u"Кинжал", u"Плащ", u"Пояс", u"Амулет", u"Браслет"},
    {u"Кираса", u"Булава", u"Секира", u"Перчатка", u"Мантия", u"Диадема", u"Кольчуга", u"Руна", u"Книга",
     u"Эссенция"},
    {u"Копьё", u"Ожерелье", u"Кольцо", u"Зелье", u"Перо", u"Знамя", u"Око", u"Сердце", u"Крыло", u"Копыто"},
};
// Each ending starts with its own space, because appendName adds none before it; the same goes for
// kGrades.
const char16_t *const kOf[] = {
    u" Ветра",  u" Бури",     u" Дракона", u" Тысячи Бурь", u" Падшего Короля", u" Стражника",
    u" Охотника", u" Теней", u" Рассвета", u" Северных Гор", u" Забытого Храма", u" Мастера",
};
const char16_t *const kGrades[] = {u" (ранг A)", u" (ранг S)", u" (ранг B)", u" +3", u" +7", u" (4 ур.)"};
const char16_t *const kScrolls[] = {
    u"Свиток: Телепорт в Город", u"Свиток: Заточка Оружия", u"Свиток: Заточка Доспеха",
    u"Зелье Лечения (большое)",  u"Эликсир Маны",            u"Ключ от Сундука Гильдии",
};
const char16_t *const kEnglishAdjectives[] = {u"Iron",  u"Hollow", u"Rusty",   u"Dwarven", u"Elven",
                                              u"Storm", u"Ashen",  u"Gilded",  u"Shadow",  u"Frost"};
const char16_t *const kEnglishNouns[] = {u"Crossbow", u"Cloak", u"Staff", u"Gauntlets", u"Greaves",
                                         u"Halberd",  u"Tome",  u"Ring",  u"Helm",      u"Longsword"};

// Words already in the target encoding, so building a name is plain byte appending with no
// conversion per item. The arrays are indexed by gender.
struct Pieces
{
    std::vector<std::string> adjectives[3];
    std::vector<std::string> nouns[3];
    std::vector<std::string> of, grades, scrolls, englishAdjectives, englishNouns;
};

template <size_t N>
std::vector<std::string> encodeAll(const char16_t *const (&words)[N], Encoding encoding)
{
    std::vector<std::string> out;
    for (const char16_t *w : words)
        out.push_back(encode(QString::fromUtf16(w), encoding));
    return out;
}

Pieces makePieces(Encoding encoding)
{
    Pieces p;
    // The adjective table is laid out by word, then gender; this turns it round to gender, then
    // word, so that one gender can be picked from as a list.
    for (int g = 0; g < 3; ++g) {
        for (const auto &adjective : kAdjectives)
            p.adjectives[g].push_back(encode(QString::fromUtf16(adjective[g]), encoding));
        p.nouns[g] = encodeAll(kNouns[g], encoding);
    }
    p.of = encodeAll(kOf, encoding);
    p.grades = encodeAll(kGrades, encoding);
    p.scrolls = encodeAll(kScrolls, encoding);
    p.englishAdjectives = encodeAll(kEnglishAdjectives, encoding);
    p.englishNouns = encodeAll(kEnglishNouns, encoding);
    return p;
}

// The list must not be empty, as its size becomes the divisor in below().
template <typename T>
const T &pick(Random &random, const std::vector<T> &list)
{
    return list[random.below(list.size())];
}

// One item name: 10 to 45 characters, about 24 on average.
void appendName(std::string &out, Random &random, const Pieces &p)
{
    // Of 100 values, 0 to 5 give a ready-made name, 6 to 19 an English one, and the other 80 a
    // Russian one. Adding, removing or reordering a draw changes the names that follow, and so the
    // catalog.
    const size_t kind = random.below(100);
    if (kind < 6) {
        out += pick(random, p.scrolls);
        return;
    }
    if (kind < 20) {
        out += pick(random, p.englishAdjectives);
        out += ' ';
        out += pick(random, p.englishNouns);
        return;
    }
    const size_t gender = random.below(3);
    out += pick(random, p.adjectives[gender]);
    out += ' ';
    out += pick(random, p.nouns[gender]);
    // Two separate rolls, so about 11% of these names (45% of 25%) get both endings, as in "Лунная
    // Руна Ветра +3".
    if (random.below(100) < 45)
        out += pick(random, p.of);
    if (random.below(100) < 25)
        out += pick(random, p.grades);
}

QTemporaryDir &tempDir()
{
    // Qt replaces the X's with a unique suffix, and the static object's destructor removes the
    // folder at exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tradeloom-bench-XXXXXX"));
    if (!dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    return dir;
}

ItemsFile writeItemsFile(std::int64_t items, Encoding encoding)
{
    const Pieces pieces = makePieces(encoding);
    // The seed depends on the count but not on the encoding, so both encodings of one size hold
    // the same names.
    Random random(0x7A11'0000ull + std::uint64_t(items));
    std::string text;
    // An estimate that spares most regrowth; the string still grows if the names need more.
    text.reserve(size_t(items) * 40 + 256);
    text += "; Made-up item catalog for the benchmarks.\r\n\r\n[system]\r\nitemscount=";
    text += std::to_string(items);
    text += "\r\n\r\n[items]\r\n";
    for (std::int64_t id = 1; id <= items; ++id) {
        text += std::to_string(id);
        text += '=';
        appendName(text, random, pieces);
        text += "\r\n";
    }

    ItemsFile file;
    file.items = items;
    file.bytes = std::int64_t(text.size());
    file.path = QStringLiteral("%1/items-%2-%3.ini").arg(workDir()).arg(items).arg(QLatin1String(encodingName(encoding)));
    QFile out(file.path);
    // Without the Text flag the "\r\n" pairs go out unchanged. A short write counts as a failure,
    // just like a failed open.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw std::runtime_error("cannot write " + file.path.toStdString());
    return file;
}

} // namespace

QString workDir()
{
    return tempDir().path();
}

const char *encodingName(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? "utf8" : "cp1251";
}

const ItemsFile &itemsFile(std::int64_t items, Encoding encoding)
{
    static std::map<std::pair<std::int64_t, Encoding>, std::unique_ptr<ItemsFile>> files;
    // A new key starts with a null pointer. If writing throws, it stays null and the next request
    // tries again; once filled, the returned reference stays valid until exit.
    auto &slot = files[{items, encoding}];
    if (!slot)
        slot = std::make_unique<ItemsFile>(writeItemsFile(items, encoding));
    return *slot;
}

QString shopText(int entries)
{
    // Must be UTF-8, because QString::fromStdString below decodes the names as UTF-8.
    const Pieces pieces = makePieces(Encoding::Utf8);
    Random random(0x5409ull + std::uint64_t(entries));
    QString text;
    for (int number = 1; number <= entries; ++number) {
        std::string name;
        appendName(name, random, pieces);
        shop::Product product{QString::number(1 + random.below(8662)), QStringLiteral("1"), QStringLiteral("0"),
                              QString::fromStdString(name)};
        shop::Slots ingredients;
        // Clear every slot first: the loop below fills just the first one to three.
        ingredients.fill(shop::clearedSlot());
        const size_t used = 1 + random.below(3);
        for (size_t s = 0; s < used; ++s)
            ingredients[s] = {QString::number(1 + random.below(8662)), QString::number(1 + random.below(500)),
                              QStringLiteral("0")};
        shop::appendLines(text, shop::composeEntry(product, ingredients, number));
    }
    return text;
}

} // namespace benchdata
