#include "gui/Translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

// The installed translators. They belong to the application object, and
// live as long as it does or until the next call replaces them.
QPointer<QTranslator> g_qtTexts;
QPointer<QTranslator> g_ownTexts;
Language g_language = Language::Russian;

QTranslator *installed(QApplication &app, const QString &fileName, const QString &directory = {})
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(fileName, directory) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace

void installTranslations(QApplication &app, Language language)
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

const QString &spoken(const QString &russian, const QString &english)
{
    return g_language == Language::Russian ? russian : english;
}
