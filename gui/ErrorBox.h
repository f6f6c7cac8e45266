#pragma once

#include "core/AppError.h"

#include <QCoreApplication>
#include <QString>
#include <exception>
#include <functional>
#include <new>

// The application title: the caption of the program's message boxes.
inline const QString kApplicationTitle = QStringLiteral("Tradeloom maker");

// What running out of memory says, rather than "std::bad_alloc", in the
// language spoken.
inline QString outOfMemoryText()
{
    return QCoreApplication::translate("ErrorBox", "Недостаточно памяти.");
}

// Shows the application's error box: the title, a stop icon, one OK button
// and the message with the full-stop rule.
void showErrorBox(const QString &message);

// Tests replace the modal box with a hook that receives the text shown.
using ErrorBoxHook = std::function<void(const QString &shownText)>;
void setErrorBoxHook(ErrorBoxHook hook);

// Runs a command's work: an error abandons the rest of it and is shown in the
// error box; the program carries on. Nothing escapes into Qt's frames.
template <typename Work>
void guarded(Work &&work) noexcept
{
    try {
        work();
    } catch (const AppError &error) {
        showErrorBox(error.message());
    } catch (const std::bad_alloc &) {
        showErrorBox(outOfMemoryText());
    } catch (const std::exception &error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showErrorBox(QCoreApplication::translate("ErrorBox", "Неизвестная ошибка"));
    }
}
