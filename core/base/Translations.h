#pragma once

#include "core/base/Language.h"

#include <QString>

class QCoreApplication;
class QLocale;

// Makes the program speak the language: our own texts (Russian are the
// source texts; English comes from the translation built into the program)
// and Qt's own in the standard dialogs and buttons, from the system's Qt
// translations where they are installed. Call before the windows are made;
// a later call replaces the translations of an earlier one. The core's
// messages follow too: the command line installs English, as it speaks.
void installTranslations(QCoreApplication &app, Language language);

// The language installTranslations() set last (Russian before any call).
Language installedLanguage();

// The locale dates and times are written in: the desktop's own when it is
// of the language spoken (its formats kept), else that language's default,
// so that no month name of another language lands in a sentence.
QLocale spokenLocale();

// Of a text the core gives in both languages, the one the program speaks.
const QString &spoken(const QString &russian, const QString &english);
