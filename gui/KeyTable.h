#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QWidget;

// The table of the program's keys that F1 shows, in the window's language.
namespace keytable {

struct Row
{
    QString keys;    // as the platform writes them, several parted by " / "
    QString command; // what they do, and where when not everywhere
};

// How a row writes keys.
QString keysText(const QList<QKeySequence> &keys);

// The editor's window-wide commands with their keys, then every other key:
// of the editor's fields and its find bar, of the picker, the final check and
// the shops window.
QList<Row> rows(const QList<QAction *> &commands);

// Shows the table in a modal window in front of `parent` (object name
// "keyTable", its list "keys") until it is closed.
void show(QWidget *parent, const QList<Row> &rows);

} // namespace keytable
