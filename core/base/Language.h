#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The language the program speaks. Russian is the program's own: its texts
// are the source texts, and English is a translation of them.
enum class Language { Russian, English };

// "ru" or "en" (any case) as a language; anything else is none.
std::optional<Language> languageFromCode(const QString &code);
// The two-letter code of a language: "ru" or "en".
QString languageCode(Language language);

// The language for a desktop asking for uiLanguages (most wanted first, as
// QLocale::uiLanguages() gives them). A non-empty override ("ru" or "en", as
// given with --lang) wins; any other override throws AppError. Otherwise
// Russian when the first language asked for is Russian, Ukrainian or
// Belarusian, or when none is set (the C or POSIX locale); English for any
// other.
Language chooseLanguage(const QStringList &uiLanguages, const QString &override = {});

// chooseLanguage() for this desktop's languages, QLocale::system().uiLanguages()
// (which follow LANGUAGE, LC_ALL, LC_MESSAGES and LANG, read once per process).
Language systemLanguage(const QString &override = {});
