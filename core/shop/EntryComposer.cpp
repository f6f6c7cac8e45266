/*
 * Turns the fields of a product and its ingredient slots into the lines of one shop entry, and
 * joins or splits such lines as text. Adding an entry advances the caller's counter, composes the
 * block under the new number and only then clears the fields. The block is handed back as lines;
 * appending them to a text is a separate step, whose line breaks depend on how that text ends.
 */
#include "core/shop/EntryComposer.h"

namespace shop {

QStringList composeEntry(const Product &product, const Slots &ingredients, std::int32_t number)
{
    return composeEntry(product, ingredients, QString::number(number));
}

QStringList composeEntry(const Product &product, const Slots &ingredients, const QString &itemId)
{
    QStringList lines;
    lines.reserve(5 + kSlotCount);
    // Must stay first: entryedit::replacement() drops the first line unconditionally when it
    // writes an entry back in place.
    lines << QString();
    lines << QStringLiteral("  <!-- ") + product.desc + QStringLiteral(" -->");
    lines << QStringLiteral("  <item id=\"") + itemId + QStringLiteral("\">");
    for (const Slot &slot : ingredients) {
        // An incomplete slot writes no line, so later ingredients move up.
        if (slot.isComplete())
            lines << QStringLiteral("    <ingredient id=\"") + slot.id + QStringLiteral("\" count=\"") + slot.count
                         + QStringLiteral("\" enchant=\"") + slot.ench + QStringLiteral("\"/>");
    }
    lines << QStringLiteral("    <production id=\"") + product.id + QStringLiteral("\" count=\"") + product.count
                 + QStringLiteral("\" enchant=\"") + product.ench + QStringLiteral("\"/>");
    lines << QStringLiteral("  </item>");
    return lines;
}

TextEnd textEnd(QStringView text) noexcept
{
    if (text.isEmpty())
        return TextEnd::Empty;
    const QChar last = text.back();
    return last == u'\n' || last == u'\r' ? TextEnd::LineBreak : TextEnd::Open;
}

QString appendedText(TextEnd end, const QStringList &lines)
{
    QString out;
    for (const QString &line : lines) {
        if (end == TextEnd::Open) {
            out += u'\n';
            out += line;
            // An empty line leaves the output ending in a break, so the mode switches: "x" with
            // the lines "" and "a" becomes "x\na\n", while "a" and "b" give "x\na\nb".
            end = line.isEmpty() ? TextEnd::LineBreak : TextEnd::Open;
        } else {
            out += line;
            out += u'\n';
            end = TextEnd::LineBreak;
        }
    }
    return out;
}

void appendLines(QString &text, const QStringList &lines)
{
    text += appendedText(textEnd(text), lines);
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start).toString();
        // Skips the LF of a CR LF pair, which would otherwise yield an extra empty line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start).toString();
    return lines;
}

bool addEntry(Product &product, Slots &ingredients, bool clearFields, std::int32_t &counter, QStringList &block)
{
    if (product.id.isEmpty())
        return false;
    counter = std::int32_t(std::uint32_t(counter) + 1u); // wraps like the original, never UB
    // Composed before the resets below, which overwrite the values it copies.
    block = composeEntry(product, ingredients, counter);
    product = clearedProduct();
    if (clearFields)
        ingredients.fill(clearedSlot());
    return true;
}

} // namespace shop
