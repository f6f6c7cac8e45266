/*
 * Finds the catalog name behind an item ID and shows it as a hover hint. The free functions do the
 * lookup and the parsing and keep no state; NameTips filters tooltip events and puts the hint
 * together from them. For a shop text it joins the lines before the pointer, has idAt find the
 * attribute there, then maps the offsets back to the document. An empty tip leaves the event to
 * the widget.
 */
#include "gui/ItemNames.h"

#include "core/catalog/Catalog.h"
#include "core/check/ShopCheck.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QToolTip>

#include <limits>

namespace itemnames {

namespace {

QString absent(const QString &idText)
{
    return QCoreApplication::translate("ItemNames", "Предмета %1 нет в каталоге").arg(idText);
}

} // namespace

std::optional<QString> inCatalog(const Catalog &catalog, int id)
{
    IniFile::Span span;
    // The range is tested first, so nameSpan is asked only about rows from 1 to rowCount() - 1.
    // The span itself is not used: what counts is whether there is one.
    if (id < 1 || id >= catalog.rowCount() || !catalog.nameSpan(id, span))
        return std::nullopt;
    return catalog.name(id);
}

QString tip(const ItemName &name, int id)
{
    // An ItemName holding no function counts as finding nothing; calling it would throw.
    if (const std::optional<QString> found = name ? name(id) : std::nullopt)
        return *found;
    return absent(QString::number(id));
}

QString tip(const ItemName &name, QStringView idText)
{
    const std::optional<qint64> id = shopcheck::wholeNumber(idText);
    if (!id)
        return QString();
    // Tested before the cast: 3000000000 would become -1294967296 as an int and be looked up as
    // another number. It is still a whole number, so the answer is "absent", not an empty tip.
    if (*id < std::numeric_limits<int>::min() || *id > std::numeric_limits<int>::max())
        return absent(idText.toString());
    return tip(name, int(*id));
}

QString nameOrAbsent(const ItemName &name, int id)
{
    if (const std::optional<QString> found = name ? name(id) : std::nullopt)
        return *found;
    return QCoreApplication::translate("ItemNames", "нет в каталоге");
}

// In `<production id="57"` any position from 12 to 19 gives {12, 19, "57"}: the walk back from 12
// stops at 1, just after the "<", and the name read from there is "production".
std::optional<IdAt> idAt(QStringView text, qsizetype position)
{
    if (position < 0 || position > text.size())
        return std::nullopt;
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    qsizetype lineStart = position;
    while (lineStart > 0 && !isBreak(text[lineStart - 1]))
        --lineStart;
    qsizetype lineEnd = position;
    while (lineEnd < text.size() && !isBreak(text[lineEnd]))
        ++lineEnd;
    const QStringView line = text.sliced(lineStart, lineEnd - lineStart);

    // An attribute stands after a blank; its value is quoted either way.
    static const QRegularExpression idAttribute(QStringLiteral("(?<=\\s)id\\s*=\\s*([\"'])([^\"'<>]*)\\1"));
    for (QRegularExpressionMatchIterator it = idAttribute.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = lineStart + match.capturedStart(0);
        // Both ends count, so a cursor just behind the closing quote still hits the attribute.
        if (position < start || position > lineStart + match.capturedEnd(0))
            continue;
        // The element the attribute belongs to: the last "<" before it,
        // with no ">" between.
        qsizetype open = start;
        // This walk runs over the whole text, not the line, so it may cross line breaks.
        const qsizetype stop = std::max<qsizetype>(0, start - kLookBack);
        while (open > stop && text[open - 1] != u'<' && text[open - 1] != u'>')
            --open;
        if (open == 0 || text[open - 1] != u'<')
            return std::nullopt;
        static const QRegularExpression elementName(QStringLiteral("^[A-Za-z_:][\\w.:-]*"));
        const QRegularExpressionMatch element = elementName.match(text.sliced(open, start - open));
        const QStringView name = element.capturedView(0);
        if (name != u"ingredient" && name != u"production")
            return std::nullopt;
        return IdAt{start, lineStart + match.capturedEnd(0), match.captured(2)};
    }
    return std::nullopt;
}

} // namespace itemnames

void NameTips::watchField(QLineEdit *field)
{
    field->installEventFilter(this);
}

void NameTips::watchShopText(QPlainTextEdit *text)
{
    // The tooltip event goes to the viewport, not to the editor around it, and its position is in
    // the viewport's coordinates.
    text->viewport()->installEventFilter(this);
}

bool NameTips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !m_name)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    QString tip;
    QRect area; // where the tip holds; the whole widget when empty
    if (auto *field = qobject_cast<QLineEdit *>(watched)) {
        tip = itemnames::tip(m_name, field->text());
    } else if (auto *text = widget ? qobject_cast<QPlainTextEdit *>(widget->parentWidget()) : nullptr) {
        tip = shopTextTip(text, help->pos(), area);
    }
    if (tip.isEmpty())
        return false; // the widget's own hint
    QToolTip::showText(help->globalPos(), tip, widget, area);
    return true;
}

QString NameTips::shopTextTip(const QPlainTextEdit *text, const QPoint &at, QRect &area) const
{
    // The line pointed at and those before it, enough to find the element's start.
    const QTextCursor cursor = text->cursorForPosition(at);
    const QTextBlock block = cursor.block();
    QString lines = block.text();
    qsizetype position = cursor.positionInBlock();
    for (QTextBlock before = block.previous(); before.isValid() && lines.size() < itemnames::kLookBack;
         before = before.previous()) {
        // A block's text comes without its break; the added "\n" stands for the one position the
        // break takes in the document, which keeps offsets in both equal.
        lines.prepend(before.text() + u'\n');
        position += before.text().size() + 1;
    }
    const std::optional<itemnames::IdAt> id = itemnames::idAt(lines, position);
    if (!id)
        return QString();
    // The name holds while the mouse stays on the attribute.
    const int linesStart = block.position() + cursor.positionInBlock() - int(position);
    QTextCursor begin(text->document());
    // With the block at 200, the cursor 10 into it and one line of 30 before it, position is 41
    // and linesStart 210 - 41 = 169, where that earlier line begins.
    begin.setPosition(linesStart + int(id->begin));
    QTextCursor end(text->document());
    end.setPosition(linesStart + int(id->end));
    area = text->cursorRect(begin).united(text->cursorRect(end));
    return itemnames::tip(m_name, id->value);
}
