#pragma once

// The start-up of a fuzzer whose checks compare messages: the application
// object, and the English texts, as --check prints them. It defines
// libFuzzer's LLVMFuzzerInitialize, so a fuzzer includes it in its one file.

#include "core/base/Language.h"
#include "core/base/Translations.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    installTranslations(app, Language::English);
    return 0;
}
