#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The bar under the shop text that finds a text in it (Ctrl+F; Enter or F3
// the next match, Shift+F3 the previous one, round the text's end) or asks
// for the id of an entry to go to (Ctrl+G). It takes the bottom of the shop
// text's place while it shows; Esc closes it and gives the text the focus.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Find, GoTo };
    FindBar(QPlainTextEdit *text, QWidget *parent);

    void open(Mode mode);
    void close();
    // The next (or previous) match from the text's cursor; says when there is none.
    void findNext(bool backwards);
    // The bar's box, for the window's own key and focus handling.
    QLineEdit *box() const noexcept { return m_box; }

signals:
    // Enter in the go-to mode, with the id typed; the bar stays open until
    // the editor closes it, so that a refusal keeps what was typed.
    void goToRequested(const QString &id);

private:
    void enter();

    QPlainTextEdit *m_text;
    QLabel *m_label;
    QLineEdit *m_box;
    QLabel *m_status;
    Mode m_mode = Mode::Find;
};
