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
        Help,       // -h, --help
        Version,    // -v, --version
        UsageError, // `error` says what is wrong
    };

    Mode mode = Mode::Window;
    QStringList files;   // Check, Where: the documents and folders, as given
    QString item;        // Where: an item ID or a part of its name
    QString catalogPath; // --catalog; empty: the first of the usual places (core/CatalogLocation)
    QString lang;        // --lang: "ru" or "en"; empty: the desktop's language
    QString openFile;    // Window: a shop file to open, or empty
    QString error;       // UsageError: the message

    bool operator==(const CommandLine &) const = default;
};

// The exit codes of a run without a window.
enum ExitCode : int {
    kExitClean = 0,    // every document clean; the item found; help or version shown
    kExitFindings = 1, // a document has a finding; the item is used nowhere
    kExitUsage = 2,    // a usage error, or a file that cannot be read
};

// Called first in main(): notes a closed standard output (reported, exit 2,
// by a run without a window) and keeps its number from files opened later.
void guardStandardOutput();

// The program's arguments (argv[0] first) as Qt decodes them, before any
// application object exists.
QStringList argumentsOf(int argc, char **argv);

// Reads the arguments (argv[0] first). Qt's own options for the windows
// (-platform, -style...) are accepted and left to QApplication.
CommandLine parseCommandLine(const QStringList &arguments);


// Runs a mode other than Window on a QCoreApplication: prints the findings,
// the help, the version or the usage error and returns the exit code.
int runWithoutWindow(const CommandLine &commandLine);

// Qt ends the program (a fatal message, then abort) when the windows' platform
// cannot start, as with no display. From this call until the next, its
// messages are held back and a fatal one becomes one line on stderr naming
// the way out (--check needs no display), and exit status kExitUsage.
// `program` names the program in that line (argv[0]).
void holdWindowStartMessages(const QString &program);
// The application object is made: the messages held are shown after all.
void releaseWindowStartMessages();
