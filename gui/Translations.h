#pragma once

#include "core/Language.h"

#include <QString>

class QApplication;

// Makes the program speak the language: our own texts (Russian are the
// source texts; English comes from the translation built into the program)
// and Qt's own in the standard dialogs and buttons, from the system's Qt
// translations where they are installed. Call before the windows are made;
// a later call replaces the translations of an earlier one.
void installTranslations(QApplication &app, Language language);

// The language installTranslations() set last (Russian before any call).
Language installedLanguage();

// Of a text the core gives in both languages, the one the program speaks.
const QString &spoken(const QString &russian, const QString &english);
