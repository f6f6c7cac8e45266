#include "core/base/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

// The installed translators. They belong to the application object, and
// live as long as it does or until the next call replaces them.
QPointer<QTranslator> g_qtTexts;
QPointer<QTranslator> g_ownTexts;
Language g_language = Language::Russian;

QTranslator *installed(QCoreApplication &app, const QString &fileName, const QString &directory = {})
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(fileName, directory) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace

void installTranslations(QCoreApplication &app, Language language)
{
    for (QPointer<QTranslator> *old : {&g_qtTexts, &g_ownTexts}) {
        if (*old) {
            QCoreApplication::removeTranslator(*old);
            delete old->data();
        }
    }

    g_language = language;
    const QString code = languageCode(language);
    // Qt's texts are English already; for Russian, qtbase_ru.qm of the
    // system's Qt (package qt6-translations-l10n) when it is there.
    g_qtTexts = installed(app, QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Our texts are Russian already.
    g_ownTexts = language == Language::Russian ? nullptr : installed(app, QStringLiteral(":/i18n/tradeloom_") + code);
}

Language installedLanguage()
{
    return g_language;
}

QLocale spokenLocale()
{
    const QLocale::Language wanted = g_language == Language::Russian ? QLocale::Russian : QLocale::English;
    const QLocale desktop = QLocale::system();
    return desktop.language() == wanted ? desktop : QLocale(wanted);
}

const QString &spoken(const QString &russian, const QString &english)
{
    return g_language == Language::Russian ? russian : english;
}
