#include "gui/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
ErrorBoxHook g_hook;
}

void setErrorBoxHook(ErrorBoxHook hook)
{
    g_hook = std::move(hook);
}

void showErrorBox(const QString &message)
{
    const QString text = errorBoxText(message);
    if (g_hook) {
        g_hook(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
