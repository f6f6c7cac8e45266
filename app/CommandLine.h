#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. It is read before any application object
// exists, so that checking, help and errors need no display.
struct CommandLine
{
    enum class Mode {
        Window,     // the editor (the usual start)
        Check,      // --check PATH...: findings to stdout, no window
        Where,      // --where ITEM PATH...: the uses of an item to stdout, no window
        MakeCatalog, // --make-catalog PATH -o FILE: an items.ini from item data
        Convert,    // --convert PROFILE FILE... [-o DIR]: each file in a server's form, no window
        Help,       // -h, --help
        Version,    // -v, --version
        UsageError, // `error` says what is wrong
    };

    Mode mode = Mode::Window;
    QStringList files;   // Check, Where, Convert: the documents (and folders), as given
    QString item;        // Where: an item ID or a part of its name
    QString convertTo;   // Convert: the profile's name (core/profile/ServerProfile.h)
    QString outputDir;   // Convert: -o, the folder written into; empty: each file in place
    QString catalogPath; // --catalog; empty: the first of the usual places (core/CatalogLocation)
    QString lang;        // --lang: "ru" or "en"; empty: the desktop's language
    QString server;      // Check, Where: --server, a profile's name (core/profile); empty: not given
    QString openFile;    // Window: a shop file to open, or empty
    QString serverFolder; // Window: --server-folder, a server's data folder taken as one, or empty
    QString itemData;    // MakeCatalog: the item data (a folder or a file)
    QString output;      // MakeCatalog: the items.ini to write
    QString error;       // UsageError: the message

    bool operator==(const CommandLine &) const = default;
};

// The program's arguments (argv[0] first) as Qt decodes them, before any
// application object exists.
QStringList argumentsOf(int argc, char **argv);

// Reads the arguments (argv[0] first). Qt's own options for the windows
// (-platform, -style...) are accepted and left to QApplication.
CommandLine parseCommandLine(const QStringList &arguments);

// The options' help, as -h and --help print it; needs the application object.
QString helpText();
