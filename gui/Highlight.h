#pragma once

#include <QStyle>
#include <QWidget>

// The one way a box changes its look: a flag property that the style sheet
// draws ("lit" for the focus highlight, "notFound" for a search that failed).
namespace highlight {

inline bool isOn(const QWidget *widget, const char *flag)
{
    return widget->property(flag).toBool();
}

inline void set(QWidget *widget, const char *flag, bool on)
{
    if (isOn(widget, flag) == on)
        return;
    widget->setProperty(flag, on);
    // A property selector is matched when the style polishes the widget.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace highlight
