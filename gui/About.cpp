/*
 * Builds the texts of the About box, notice and advertising panel, shows the box, and hands the
 * mail and site links to the desktop. Addresses are filled in after the translation lookup, so
 * changing one leaves the translations valid. No text is kept between calls, so each call follows
 * the translator installed at that time.
 */
#include "gui/About.h"

#include "core/base/Version.h"
#include "gui/Contact.h"
#include "gui/ErrorBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace about {

QString aboutText()
{
    // The numbers bind the arguments, not their place in the text: %4, the version, comes last in
    // the call yet stands in the first line. A translation may reorder them but must keep the
    // numbers.
    return QCoreApplication::translate("about",
                                       "Tradeloom maker v%4\r"
                                       "Программа и идея: Orvend\r"
                                       "\r"
                                       "Заходите на мой сайт: %1\r"
                                       "Пишите: %2\r"
                                       "\r"
                                       "Рекомендую портал об игре: %3\r"
                                       "\r"
                                       "Торгуйте честно!\r"
                                       "А если нечестно, то хотя бы красиво.")
        .arg(contact::kSite, contact::kMail, contact::kPortal, QStringLiteral(TRADELOOM_SERIES));
}

QString noticeText()
{
    return QCoreApplication::translate("about", "Нашли ошибку в программе? Напишите мне на %1 — я обязательно её исправлю.").arg(contact::kMail);
}

QString advertHint()
{
    return QCoreApplication::translate("about", "Хотите разместить здесь свою рекламу? Подробности на %1").arg(contact::kSite);
}

QString mailAdvertText()
{
    return QCoreApplication::translate("about", "Жду писем: %1").arg(contact::kMail);
}

QString siteAdvertText()
{
    return QCoreApplication::translate("about", "Ваша реклама здесь: %1").arg(contact::kSite);
}

QString messengerText()
{
    return QStringLiteral("ICQ: %1").arg(contact::kMessenger);
}

QString sponsorThanksText()
{
    return QCoreApplication::translate("about", "Спасибо порталу %1 за поддержку!").arg(contact::kPortal);
}

QString sponsorSlogan()
{
    return QCoreApplication::translate("about", "Всё об игре — в одном месте");
}

void showAboutBox()
{
    // The text separates its lines with CR; the box gets a copy with LF.
    QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, QString(aboutText()).replace(u'\r', u'\n'));
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // Otherwise Qt guesses the format and could take the text for markup.
    box.setTextFormat(Qt::PlainText);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The size must be settled before centring: on a free area of 1920x1040 at 0,0, a 400x300
        // box goes to 959-199, 519-149, that is 760,370.
        box.adjustSize();
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
}

void openMail()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + contact::kMail));
}

void openSite()
{
    QDesktopServices::openUrl(QUrl(contact::kSite));
}

} // namespace about
