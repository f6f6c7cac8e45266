/*
 * Picks the program's language from an explicit code or from the desktop's list of languages.
 * chooseLanguage() works on its arguments alone, and systemLanguage() feeds it the real desktop's
 * list. Of that list only the first entry counts: "de" followed by "ru" gives English.
 */
#include "core/base/Language.h"

#include "core/base/AppError.h"

#include <QLocale>

std::optional<Language> languageFromCode(const QString &code)
{
    if (code.compare(u"ru", Qt::CaseInsensitive) == 0)
        return Language::Russian;
    if (code.compare(u"en", Qt::CaseInsensitive) == 0)
        return Language::English;
    return std::nullopt;
}

QString languageCode(Language language)
{
    return language == Language::Russian ? QStringLiteral("ru") : QStringLiteral("en");
}

Language chooseLanguage(const QStringList &uiLanguages, const QString &override)
{
    if (!override.isEmpty()) {
        if (const std::optional<Language> chosen = languageFromCode(override))
            return *chosen;
        // A wrong override is an error and does not fall back to the desktop's language.
        throw AppError(QStringLiteral("Unknown language '%1': use ru or en").arg(override));
    }
    if (uiLanguages.isEmpty())
        return Language::Russian;
    // "ru-RU", "uk_UA", "be": the language is what comes before the region.
    const QString &first = uiLanguages.constFirst();
    // Stops at the first character that is no letter, so "uk_UA" gives "uk" and an empty entry
    // gives an empty language.
    qsizetype end = 0;
    while (end < first.size() && first.at(end).isLetter())
        ++end;
    const QString language = first.left(end).toLower();
    // No language set: the C or POSIX locale (Qt names both "C").
    if (language.isEmpty() || language == u"c" || language == u"posix")
        return Language::Russian;
    if (language == u"ru" || language == u"uk" || language == u"be")
        return Language::Russian;
    return Language::English;
}

Language systemLanguage(const QString &override)
{
    return chooseLanguage(QLocale::system().uiLanguages(), override);
}
