#pragma once

#include "core/base/AppError.h"

#include <QCoreApplication>
#include <QString>

class QFileDialog;
class QWidget;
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

// The program's other messages and questions, asked here only, in front of
// `parent`: a notice (a warning icon, OK), and a question answered Да or Нет
// (Да the default).
void showNotice(QWidget *parent, const QString &text);
bool ask(QWidget *parent, const QString &question);
// A file name chosen in `dialog` (run modal), or an empty text when it was
// cancelled.
QString chooseFile(QFileDialog &dialog);

// For tests: the next question is answered `yes` without a box, the next
// file dialog gives `path` without showing (an empty path: as cancelled), and
// notices go to a hook instead of a box. Each hook is used once; the notice
// hook stays until reset. Every question asked is passed to the notice hook
// too, so a test sees whether it came; with the hook set and no answer given
// a question is answered Нет. Resetting the notice hook drops answers and
// names not used.
void setNextAnswer(bool yes);
void setNextFileName(const QString &path);
void setNoticeHook(ErrorBoxHook hook);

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
