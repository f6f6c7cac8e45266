#include "core/shop/EntryCommands.h"

#include "core/base/AppError.h"
#include "core/shop/EntryEdit.h"
#include "core/xml/ShopXml.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <vector>

namespace entrycommands {

namespace {

bool isLineBreak(QChar c) noexcept
{
    return c == u'\n' || c == u'\r';
}

bool isSpace(QChar c) noexcept
{
    return c == u' ' || c == u'\t';
}

// The length of the line break at `at`: 2 for CR LF, 1 for LF or CR, 0 for none.
qsizetype breakAt(QStringView text, qsizetype at) noexcept
{
    if (at >= text.size() || !isLineBreak(text[at]))
        return 0;
    return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
}

qsizetype lineStart(QStringView text, qsizetype at) noexcept
{
    while (at > 0 && !isLineBreak(text[at - 1]))
        --at;
    return at;
}

// Where the line holding `at` ends (its line break, or the text's end).
qsizetype lineEnd(QStringView text, qsizetype at) noexcept
{
    while (at < text.size() && !isLineBreak(text[at]))
        ++at;
    return at;
}

bool isBlank(QStringView text) noexcept
{
    return std::all_of(text.begin(), text.end(), isSpace);
}

// An <item start tag (not <items…>) at `at`.
bool isItemTag(QStringView text, qsizetype at) noexcept
{
    const qsizetype after = at + 5;
    return after < text.size() && text.sliced(at, 5) == u"<item"
           && (isSpace(text[after]) || isLineBreak(text[after]) || text[after] == u'>' || text[after] == u'/');
}

qsizetype nextItemTag(QStringView text, qsizetype from)
{
    qsizetype at = text.indexOf(u"<item", from);
    while (at >= 0 && !isItemTag(text, at))
        at = text.indexOf(u"<item", at + 1);
    return at;
}

qsizetype previousItemTag(QStringView text, qsizetype before)
{
    qsizetype from = before - 1;
    while (from >= 0) {
        const qsizetype at = text.lastIndexOf(u"<item", from);
        if (at < 0 || isItemTag(text, at))
            return at;
        from = at - 1;
    }
    return -1;
}

// The value of the id attribute of the <item> tag at `at`, between its
// quotes: [begin, end). Nothing when the tag has none (or is not a tag).
struct Range
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

std::optional<Range> itemIdAt(QStringView text, qsizetype at)
{
    qsizetype i = at + 5;
    const auto skipBlanks = [&] {
        while (i < text.size() && (isSpace(text[i]) || isLineBreak(text[i])))
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= text.size() || text[i] == u'>' || text[i] == u'/')
            return std::nullopt;
        const qsizetype name = i;
        while (i < text.size() && text[i] != u'=' && !isSpace(text[i]) && !isLineBreak(text[i]) && text[i] != u'>')
            ++i;
        const QStringView attribute = text.sliced(name, i - name);
        skipBlanks();
        if (i >= text.size() || text[i] != u'=')
            return std::nullopt;
        ++i;
        skipBlanks();
        if (i >= text.size() || (text[i] != u'"' && text[i] != u'\''))
            return std::nullopt;
        const qsizetype close = text.indexOf(text[i], i + 1);
        if (close < 0)
            return std::nullopt;
        if (attribute == u"id")
            return Range{i + 1, close};
        i = close + 1;
    }
}

// An entry's text as it is moved or copied: its whole lines, or its span
// when it shares a line with other text.
struct Unit
{
    qsizetype begin = 0;
    qsizetype end = 0;  // before the line break ending its last line, when whole
    bool whole = false;
    qsizetype item = 0; // where its <item> tag starts
};

Unit unitOf(QStringView text, const entryedit::EntrySpan &span)
{
    Unit unit{span.begin, span.end, false, nextItemTag(text, span.begin)};
    const qsizetype end = lineEnd(text, span.end);
    if (lineStart(text, span.begin) == span.begin && isBlank(text.sliced(span.end, end - span.end))) {
        unit.end = end;
        unit.whole = true;
    }
    return unit;
}

// The blank line just before the line starting at `at`, as [its start, `at`).
std::optional<Range> blankLineBefore(QStringView text, qsizetype at)
{
    if (at == 0 || !isLineBreak(text[at - 1]))
        return std::nullopt;
    qsizetype breakStart = at - 1;
    if (text[breakStart] == u'\n' && breakStart > 0 && text[breakStart - 1] == u'\r')
        --breakStart;
    const qsizetype start = lineStart(text, breakStart);
    if (!isBlank(text.sliced(start, breakStart - start)))
        return std::nullopt;
    return Range{start, at};
}

// The blank line after the line break at `at` (the end of a whole unit),
// with its own line break: [the start of that line, just after its break).
std::optional<Range> blankLineAfter(QStringView text, qsizetype at)
{
    const qsizetype breakLength = breakAt(text, at);
    if (breakLength == 0)
        return std::nullopt;
    const qsizetype start = at + breakLength;
    const qsizetype end = lineEnd(text, start);
    if (end >= text.size() || !isBlank(text.sliced(start, end - start)))
        return std::nullopt;
    return Range{start, end + breakAt(text, end)};
}

[[noreturn]] void noId(const QString &shopText, qsizetype item)
{
    shopxml::Lines lines(shopText);
    throw AppError(QCoreApplication::translate("EntryCommands", "У записи нет атрибута id: <item> в строке %1").arg(lines.at(item).first));
}

// The id of the entry's <item>, refused when it has none.
Range itemId(const QString &shopText, const Unit &unit)
{
    const std::optional<Range> id = unit.item < 0 ? std::nullopt : itemIdAt(shopText, unit.item);
    if (!id)
        noId(shopText, std::max<qsizetype>(unit.item, unit.begin));
    return *id;
}

} // namespace

Edit remove(const QString &shopText, qsizetype position)
{
    const QStringView text(shopText);
    const Unit unit = unitOf(text, entryedit::locate(shopText, position));
    qsizetype begin = unit.begin;
    qsizetype end = unit.end;
    if (unit.whole) {
        end += breakAt(text, end);
        // The empty line before an entry is its own; one after it is the next one's.
        if (const std::optional<Range> before = blankLineBefore(text, begin))
            begin = before->begin;
    }
    Edit edit{shopText, begin};
    edit.text.remove(begin, end - begin);
    // The cursor goes to the next entry's first line, past the blank lines
    // before it; after the last entry, to the end of the one before.
    const QStringView after(edit.text);
    qsizetype at = begin;
    while (at < after.size()) {
        const qsizetype lineStop = lineEnd(after, at);
        if (!isBlank(after.sliced(at, lineStop - at)))
            break;
        at = lineStop + breakAt(after, lineStop);
    }
    if (at >= after.size()) {
        at = std::min(begin, after.size());
        while (at > 0 && (isSpace(after[at - 1]) || isLineBreak(after[at - 1])))
            --at;
    }
    edit.cursor = at;
    return edit;
}

Edit duplicate(const QString &shopText, qsizetype position, std::int32_t number)
{
    const QStringView text(shopText);
    position = std::clamp<qsizetype>(position, 0, text.size());
    const Unit unit = unitOf(text, entryedit::locate(shopText, position));
    if (unit.item < 0)
        noId(shopText, unit.begin);
    const std::optional<Range> id = itemIdAt(shopText, unit.item);
    QString copy = text.sliced(unit.begin, unit.end - unit.begin).toString();
    // Without an id, the copy is the entry's as it stands: nothing to renumber.
    const Range place = id ? *id : Range{unit.end, unit.end};
    const QString newId = id ? QString::number(number) : QString();
    if (id)
        copy.replace(id->begin - unit.begin, id->end - id->begin, newId);

    // Whole lines come below the entry's last line, with an empty line
    // between when the entry is parted from its neighbours by one.
    QString separator;
    if (unit.whole) {
        const qsizetype breakLength = breakAt(text, unit.end);
        const QString lineBreak = breakLength ? text.sliced(unit.end, breakLength).toString() : QStringLiteral("\n");
        separator = lineBreak;
        if (blankLineBefore(text, unit.begin) || blankLineAfter(text, unit.end))
            separator += lineBreak;
    }
    Edit edit{shopText, 0, bool(id)};
    edit.text.insert(unit.end, separator + copy);
    qsizetype offset = position - unit.begin;
    const qsizetype delta = newId.size() - (place.end - place.begin);
    if (offset >= place.end - unit.begin)
        offset += delta;
    else if (offset > place.begin - unit.begin + newId.size())
        offset = place.begin - unit.begin + newId.size();
    edit.cursor = unit.end + separator.size() + offset;
    return edit;
}

Edit move(const QString &shopText, qsizetype position, Direction direction)
{
    const QStringView text(shopText);
    position = std::clamp<qsizetype>(position, 0, text.size());
    const entryedit::EntrySpan span = entryedit::locate(shopText, position);
    const bool down = direction == Direction::Down;
    const qsizetype tag = down ? nextItemTag(text, span.end) : previousItemTag(text, span.begin);
    if (tag < 0)
        throw AppError(down ? QCoreApplication::translate("EntryCommands", "Запись уже последняя: ниже неё записей нет") : QCoreApplication::translate("EntryCommands", "Запись уже первая: выше неё записей нет"));
    // Inside the neighbour's tag, so that an entry ending just before it is not found instead.
    const entryedit::EntrySpan neighbour = entryedit::locate(shopText, tag + 1);
    const Unit upper = unitOf(text, down ? span : neighbour);
    const Unit lower = unitOf(text, down ? neighbour : span);
    if (upper.end > lower.begin)
        throw AppError(QCoreApplication::translate("EntryCommands", "Запись не сдвинута: соседняя запись заходит в неё"));
    const QStringView middle = text.sliced(upper.end, lower.begin - upper.end);
    const QStringView upperText = text.sliced(upper.begin, upper.end - upper.begin);
    const QStringView lowerText = text.sliced(lower.begin, lower.end - lower.begin);

    Edit edit;
    edit.text.reserve(text.size());
    edit.text += text.first(upper.begin);
    edit.text += lowerText;
    edit.text += middle;
    edit.text += upperText;
    edit.text += text.sliced(lower.end);
    edit.cursor = down ? upper.begin + lowerText.size() + middle.size() + (position - upper.begin)
                       : upper.begin + (position - lower.begin);
    return edit;
}

Renumbered renumber(const QString &shopText, qsizetype position)
{
    const QStringView text(shopText);
    position = std::clamp<qsizetype>(position, 0, text.size());
    std::vector<Range> ids;
    for (qsizetype tag = nextItemTag(text, 0); tag >= 0;) {
        const entryedit::EntrySpan span = entryedit::locate(shopText, tag + 1);
        const Unit unit{span.begin, span.end, false, tag};
        ids.push_back(itemId(shopText, unit));
        tag = nextItemTag(text, span.end);
    }
    if (ids.empty())
        throw AppError(QCoreApplication::translate("EntryCommands", "В магазине нет записей: нумеровать нечего"));

    Renumbered result;
    result.count = std::int32_t(ids.size());
    Edit &edit = result.edit;
    edit.text.reserve(text.size() + text.size() / 16);
    qsizetype copied = 0;
    edit.cursor = position;
    for (size_t n = 0; n < ids.size(); ++n) {
        const Range &id = ids[n];
        const QString number = QString::number(n + 1);
        edit.text += text.sliced(copied, id.begin - copied);
        edit.text += number;
        copied = id.end;
        if (position >= id.end)
            edit.cursor += number.size() - (id.end - id.begin);
        else if (position > id.begin) // in the value: within the new one
            edit.cursor = edit.text.size() - number.size() + std::min<qsizetype>(position - id.begin, number.size());
    }
    edit.text += text.sliced(copied);
    return result;
}

qsizetype findEntry(const QString &shopText, QStringView id)
{
    const QStringView text(shopText);
    const QStringView wanted = id.trimmed();
    if (wanted.isEmpty())
        throw AppError(QCoreApplication::translate("EntryCommands", "Не указан номер записи: введите id её <item>"));
    bool wantedIsNumber = false;
    const qlonglong wantedNumber = wanted.toLongLong(&wantedIsNumber);
    for (qsizetype tag = nextItemTag(text, 0); tag >= 0; tag = nextItemTag(text, tag + 1)) {
        const std::optional<Range> range = itemIdAt(text, tag);
        if (!range)
            continue;
        const QStringView written = text.sliced(range->begin, range->end - range->begin);
        bool isNumber = false;
        const qlonglong number = written.trimmed().toLongLong(&isNumber);
        if (written == wanted || (wantedIsNumber && isNumber && number == wantedNumber))
            return tag;
    }
    throw AppError(QCoreApplication::translate("EntryCommands", "В магазине нет записи item id=\"%1\"").arg(wanted));
}

} // namespace entrycommands
