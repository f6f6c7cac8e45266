#pragma once

#include <QString>

// The About box, the mail and web links, and the texts of the notice and the
// advertising panel of the editor window.
namespace about {

QString aboutText();
QString noticeText();
QString advertHint();
QString mailAdvertText();
QString siteAdvertText();
QString messengerText();
QString sponsorThanksText();
QString sponsorSlogan();

// A modal box with the About text and one OK button (Enter and Esc press it).
void showAboutBox();
// Hand "mailto:<maker's mail>" and the maker's web site to the desktop. What
// the desktop makes of them is not looked at.
void openMail();
void openSite();

} // namespace about
