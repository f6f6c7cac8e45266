#pragma once

// The windows' controls, reached by the names their layouts give them, for
// the tests and the benchmarks that drive the real windows.

#include "gui/AppWindows.h"

#include <QtWidgets>

namespace guitest {

// A window's control by its name, as the layout names it; a missing one ends
// the test run at once.
template <typename T = QWidget>
T *child(const QObject *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// The editor's boxes, buttons and shop text.
inline QLineEdit *box(const QString &name)
{
    return child<QLineEdit>(Form1, name);
}
inline QToolButton *button(const QString &name)
{
    return child<QToolButton>(Form1, name);
}
inline QPlainTextEdit *shopText()
{
    return child<QPlainTextEdit>(Form1, QStringLiteral("memo"));
}

inline QLineEdit *inId(int n)
{
    return child<QLineEdit>(Form1, QStringLiteral("in_id_%1").arg(n));
}
inline QLineEdit *inCount(int n)
{
    return child<QLineEdit>(Form1, QStringLiteral("in_count_%1").arg(n));
}
inline QLineEdit *inEnch(int n)
{
    return child<QLineEdit>(Form1, QStringLiteral("in_ench_%1").arg(n));
}

} // namespace guitest
