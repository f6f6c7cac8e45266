/*
 * Searches a plain text editor, or asks for a jump to a record, from one bar that takes the bottom
 * strip of the editor's place. open() sets the mode and shrinks the editor by the bar's height,
 * and close() gives that height back. In find mode typing, Enter and F3 lead to findNext(), which
 * selects the match in the editor; that cursor is the only record of where the search stands. In
 * go-to mode Enter emits the typed text and searches nothing.
 */
#include "gui/FindBar.h"

#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "gui/Highlight.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

FindBar::FindBar(QPlainTextEdit *text, QWidget *parent)
    : QWidget(parent), m_text(text), m_label(new QLabel(this)), m_box(new QLineEdit(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    m_label->setObjectName(QStringLiteral("findLabel"));
    m_box->setObjectName(QStringLiteral("findText"));
    m_box->setFont(fonts::sans(11));
    m_box->setStyleSheet(QStringLiteral("QLineEdit[notFound=\"true\"] { background: #ffd6d6; }"));
    m_status->setObjectName(QStringLiteral("findStatus"));
    // Under the shop text, taking the bottom of its place while it shows.
    const int height = 24;
    // Read once, so the editor must have its full size by now. QRect::bottom() is the last row
    // inside: an editor at y 100, 200 high, ends at 299, and the bar covers 276 to 299.
    const QRect place = m_text->geometry();
    setGeometry(place.x(), place.bottom() + 1 - height, place.width(), height);
    m_label->setGeometry(4, 4, 90, 16);
    m_box->setGeometry(96, 2, 220, 20);
    m_status->setGeometry(324, 4, place.width() - 328, 16);
    hide();
    m_box->setAccessibleName(tr("Найти в тексте магазина"));

    connect(m_box, &QLineEdit::returnPressed, this, [this] { guarded([this] { enter(); }); });
    connect(m_box, &QLineEdit::textEdited, this, [this] {
        if (m_mode == Mode::GoTo)
            return;
        // As it is typed, the match grows from where the last one began.
        QTextCursor cursor = m_text->textCursor();
        // Also drops the selection, since a search starts after one: with "ab" selected at 10 and
        // "c" typed, "abc" at 10 would otherwise be passed over.
        cursor.setPosition(cursor.selectionStart());
        m_text->setTextCursor(cursor);
        findNext(false);
    });
    const std::pair<QKeySequence, bool> steps[] = {{QKeySequence(Qt::Key_F3), false}, {QKeySequence(Qt::SHIFT | Qt::Key_F3), true}};
    for (const auto &[key, backwards] : steps) {
        // In the bar, and in the shop text once something was looked for.
        for (QWidget *where : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_text)}) {
            auto *step = new QShortcut(key, where, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            connect(step, &QShortcut::activated, this, [this, backwards = backwards] {
                if (m_mode == Mode::Find && !m_box->text().isEmpty())
                    findNext(backwards);
            });
        }
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::close);
}

void FindBar::open(Mode mode)
{
    m_mode = mode;
    const bool goTo = mode == Mode::GoTo;
    m_label->setText(goTo ? tr("Запись, id:") : tr("Найти:"));
    m_box->setAccessibleName(goTo ? tr("Перейти к записи: id её <item>") : tr("Найти в тексте магазина"));
    m_box->setAccessibleDescription(goTo ? tr("Enter — перейти, Esc — закрыть")
                                         : tr("Enter или F3 — следующее, Shift+F3 — предыдущее, Esc — закрыть"));
    m_box->setToolTip(m_box->accessibleDescription());
    m_status->clear();
    highlight::set(m_box, "notFound", false);
    if (!goTo) {
        // A selection of one line is what is looked for.
        const QString selected = m_text->textCursor().selectedText();
        // selectedText() holds U+2029 where the text breaks into a new line, so its presence marks
        // a selection over several lines.
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
            m_box->setText(selected);
    } else {
        m_box->clear();
    }
    // Opening a bar already shown, say to change its mode, must not take the height a second time;
    // close() has the matching test.
    if (isHidden()) {
        m_text->setGeometry(m_text->geometry().adjusted(0, 0, 0, -height()));
        show();
    }
    m_box->selectAll();
    m_box->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::close()
{
    if (!isHidden()) {
        hide();
        m_text->setGeometry(m_text->geometry().adjusted(0, 0, 0, height()));
    }
    m_text->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::enter()
{
    if (m_mode == Mode::GoTo)
        emit goToRequested(m_box->text());
    else
        findNext(false);
}

void FindBar::findNext(bool backwards)
{
    const QString wanted = m_box->text();
    m_status->clear();
    // Cleared before the test for empty text, so deleting the last letter also takes away the red
    // mark and the message.
    highlight::set(m_box, "notFound", false);
    if (wanted.isEmpty())
        return;
    QTextDocument *document = m_text->document();
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = document->find(wanted, m_text->textCursor(), flags);
    if (found.isNull()) {
        // Round the text's end to its start (or back from its start to its end).
        QTextCursor from(document);
        // A new cursor stands at position 0, right for going forwards. This second pass covers the
        // whole text, so a sole match that is already selected is found again, with the notice
        // that the search went round.
        if (backwards)
            from.movePosition(QTextCursor::End);
        found = document->find(wanted, from, flags);
        if (!found.isNull())
            m_status->setText(backwards ? tr("Продолжено с конца текста") : tr("Продолжено с начала текста"));
    }
    if (found.isNull()) {
        m_status->setText(tr("Не найдено: «%1» в тексте магазина нет").arg(wanted));
        highlight::set(m_box, "notFound", true);
        // The editor's cursor is left where it was, so a corrected word is looked for from the
        // same place.
        return;
    }
    m_text->setTextCursor(found);
    m_text->ensureCursorVisible();
}
