/*
 * Puts messages, questions and file choices in front of the user with modal Qt boxes, each call
 * blocking until it is answered. Four globals can stand in for the boxes: each function looks at
 * its own first and reaches Qt only when nothing there applies.
 */
#include "gui/ErrorBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

namespace {
ErrorBoxHook g_hook;
ErrorBoxHook g_noticeHook;
// Optional, so that a prepared "no" differs from no answer prepared.
std::optional<bool> g_nextAnswer;
std::optional<QString> g_nextFileName;
} // namespace

void setNextAnswer(bool yes)
{
    g_nextAnswer = yes;
}

void setNextFileName(const QString &path)
{
    g_nextFileName = path;
}

void setNoticeHook(ErrorBoxHook hook)
{
    g_noticeHook = std::move(hook);
    if (!g_noticeHook) { // a test's end: nothing it set is left for the next
        g_nextAnswer.reset();
        g_nextFileName.reset();
    }
}

void showNotice(QWidget *parent, const QString &text)
{
    if (g_noticeHook) {
        g_noticeHook(text);
        return;
    }
    QMessageBox::warning(parent, kApplicationTitle, text);
}

bool ask(QWidget *parent, const QString &question)
{
    // Before the answer is looked up, so a hook may call setNextAnswer() for this very question.
    if (g_noticeHook)
        g_noticeHook(question);
    if (g_nextAnswer) {
        const bool yes = *g_nextAnswer;
        g_nextAnswer.reset();
        return yes;
    }
    if (g_noticeHook)
        return false; // a test that gave no answer: no box to wait for

    QMessageBox box(QMessageBox::Question, kApplicationTitle, question, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("TForm1", "Да"));
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("TForm1", "Нет"));
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box with Escape counts as No, so it gives false.
    return box.exec() == QMessageBox::Yes;
}

QString chooseFile(QFileDialog &dialog)
{
    if (g_nextFileName) {
        QString path = *g_nextFileName;
        g_nextFileName.reset();
        return path;
    }
    // The list is checked too, since constFirst() needs an element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void setErrorBoxHook(ErrorBoxHook hook)
{
    g_hook = std::move(hook);
}

void showErrorBox(const QString &message)
{
    // Made before the hook is tried, so hook and box get the same text.
    const QString text = errorBoxText(message);
    if (g_hook) {
        g_hook(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
