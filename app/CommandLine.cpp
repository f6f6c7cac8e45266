#include "app/CommandLine.h"

#include "core/catalog/Catalog.h"
#include "core/catalog/CatalogLocation.h"
#include "core/format/MultisellReader.h"
#include "core/base/Version.h"
#include "core/check/ShopCheck.h"
#include "core/folder/FolderWalk.h"
#include "core/folder/ReaderPool.h"
#include "core/folder/WhereUsed.h"
#include "gui/ErrorBox.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <cstdlib>
#include <utility>
#include <vector>

#include <cstdio>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The catalogs looked for without --catalog, in the order they are tried
// (their paths need the application object, which help has).
QString catalogHelp()
{
    QString places = QStringLiteral("the user's own, then items.ini beside the program");
    if (QCoreApplication::instance())
        places = catalogPlaces().join(QStringLiteral(", then "));
    return QStringLiteral("The item catalog (default: the first that exists of %1).").arg(places);
}

struct Options
{
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Check the shop documents FILE... without opening a window; a folder "
                                            "stands for every *.xml file in it and its subfolders. Each finding "
                                            "is printed as FILE:LINE:COLUMN: error|warning: message. Exit status: 0 "
                                            "when all are clean, 1 when any has a finding, 2 on a usage error or a "
                                            "file that cannot be read.")};
    QCommandLineOption where{QStringLiteral("where"),
                             QStringLiteral("Print every use of ITEM (an item ID, or a part of an item's name in "
                                            "the catalog) in the shop documents and folders FILE..., without "
                                            "opening a window, as FILE:LINE:COLUMN: ingredient|production ID count "
                                            "N enchant E. Exit status: 0 when the item is used, 1 when it is not, 2 "
                                            "on a usage error or a file that cannot be read or is not a shop."),
                             QStringLiteral("ITEM")};
    QCommandLineOption catalog{QStringLiteral("catalog"), catalogHelp(), QStringLiteral("PATH")};
    QCommandLineOption lang{QStringLiteral("lang"),
                            QStringLiteral("The language of the windows: ru or en (default: the desktop's)."),
                            QStringLiteral("LANG")};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the program's version and exit.")};
};

// Qt's own options for windows, which QApplication takes out of the
// arguments itself: known here so that they are no errors.
void addQtWindowOptions(QCommandLineParser &parser)
{
    const char *const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
                                     "geometry", "qwindowtitle",       "title",         "qwindowicon", "icon",
                                     "style",    "stylesheet",         "session",       "display", "name"};
    const char *const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    for (const char *name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void setUp(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(
        QStringLiteral("Composes an in-game shop's multisell list and saves it as XML; checks shop documents and finds where items are used."));
    // "-platform" as Qt writes it, not -p -l -a...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(options.help);
    parser.addOption(options.version);
    parser.addOption(options.check);
    parser.addOption(options.where);
    parser.addOption(options.catalog);
    parser.addOption(options.lang);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("With --check or --where, the documents and folders to read; otherwise a shop file "
                                                "to open."),
                                 QStringLiteral("[FILE...]"));
    addQtWindowOptions(parser);
}

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// The first error writing the standard output, kept for the exit.
int g_outputError = 0;

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()) && stream == stdout
        && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
}

// Flushes the standard output; a write that failed (a full disk, a closed
// output) is said on the standard error and makes the exit code 2, so that a
// script never takes a lost report for a clean one.
int finish(int status)
{
    if (std::fflush(stdout) != 0 && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
    if (g_outputError == 0)
        return status;
    print(stderr, programName() + QStringLiteral(": cannot write the output: %1\n").arg(systemReason(g_outputError)));
    return kExitUsage;
}

int usageError(const QString &message)
{
    const QString name = programName();
    print(stderr, name + QStringLiteral(": ") + message + QStringLiteral("\nTry '") + name
                      + QStringLiteral(" --help' for more information.\n"));
    return kExitUsage;
}

int cannotRead(const QString &what, const QString &path, const QString &reason)
{
    print(stderr, programName() + QStringLiteral(": cannot read %1 \"%2\": %3\n").arg(what, path, reason));
    return kExitUsage;
}

// One document: its findings printed as they are found, at most
// kMaxReported warnings of them. Tells whether it had any.
bool checkDocument(const QString &path, const QString &text, const Catalog &catalog)
{
    constexpr qsizetype kMaxReported = 1000;
    const auto report = [&path](shopcheck::Finding &&f) {
        print(stdout, QStringLiteral("%1:%2:%3: %4: %5\n")
                          .arg(path, QString::number(f.line), QString::number(f.column),
                               shopcheck::severityName(f.severity), f.message));
    };
    const shopcheck::Counts counts = shopcheck::check(text, catalog, kMaxReported, report);
    if (counts.unreported > 0)
        print(stdout, QStringLiteral("%1: note: … and %2 more warnings\n").arg(path, QString::number(counts.unreported)));
    return counts.error || counts.warnings > 0;
}

void note(const QString &path, const QString &text)
{
    print(stderr, programName() + QStringLiteral(": %1: note: %2\n").arg(path, text));
}

// What the paths name: a file as given, a folder as every *.xml file under
// it (named from the folder as given), each to `visit` with the name to show
// and, for what a folder holds that cannot be a file to read (a FIFO, a link
// that loops), the note why it is passed over. Stops when `visit` does.
template <typename Visit>
void forEachFound(const QStringList &paths, const Visit &visit)
{
    for (const QString &given : paths) {
        if (!QFileInfo(given).isDir()) {
            if (!visit(given, QString()))
                return;
            continue;
        }
        const QDir folder(given);
        const QString absolute = QDir::cleanPath(folder.absolutePath());
        const bool whole = shopfolder::walk(absolute, [&](const QString &found, const QString &text) {
            return visit(QDir::cleanPath(folder.filePath(QDir(absolute).relativeFilePath(found))), text);
        });
        if (!whole)
            return;
    }
}

// The documents the paths name, in order; what is passed over is noted.
template <typename Visit>
void forEachDocument(const QStringList &paths, const Visit &visit)
{
    forEachFound(paths, [&visit](const QString &shown, const QString &text) {
        if (text.isEmpty())
            visit(shown);
        else
            note(shown, text);
        return true;
    });
}

int check(const CommandLine &commandLine)
{
    const QString catalogFile = catalogPath(commandLine.catalogPath);
    // The editor makes do without its catalog; a check against none, or
    // against a catalog that does not hold what its file says, would flag
    // IDs wrongly, so either is an error here.
    const Catalog catalog = Catalog::load(catalogFile);
    if (catalog.readFault() != IniFile::ReadFault::None)
        return cannotRead(QStringLiteral("the catalog"), catalogFile, catalog.readFaultReason());
    if (const QString reason = catalog.countFaultReason(); !reason.isEmpty()) {
        print(stderr, programName() + QStringLiteral(": cannot use the catalog \"%1\": %2\n").arg(catalogFile, reason));
        return kExitUsage;
    }

    int status = kExitClean;
    forEachDocument(commandLine.files, [&](const QString &path) {
        try {
            const QByteArray bytes = multisell::readDocumentFile(path);
            multisell::TextFault fault;
            const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
            if (!text) {
                print(stdout, QStringLiteral("%1:%2:%3: error: cannot decode the text: %4\n")
                                  .arg(path, QString::number(fault.line), QString::number(fault.column), fault.reason));
                status = std::max<int>(status, kExitFindings);
            } else if (checkDocument(path, *text, catalog)) {
                status = std::max<int>(status, kExitFindings);
            }
        } catch (const AppError &error) {
            // The message names the file and the reason, as in the window.
            print(stderr, programName() + QStringLiteral(": ") + error.message() + u'\n');
            status = kExitUsage;
        } catch (const std::bad_alloc &) {
            print(stderr, programName() + QStringLiteral(": %1: out of memory\n").arg(path));
            status = kExitUsage;
        }
    });
    return status;
}

QString numberText(std::int64_t n)
{
    return n == shopfolder::kNotANumber ? QStringLiteral("?") : QString::number(n);
}

int where(const CommandLine &commandLine)
{
    std::vector<std::int32_t> items = shopfolder::itemsFor(commandLine.item, nullptr);
    if (items.empty()) {
        // Not an ID: a part of a name, which needs the catalog.
        const QString catalogFile = catalogPath(commandLine.catalogPath);
        const Catalog catalog = Catalog::load(catalogFile);
        if (catalog.readFault() != IniFile::ReadFault::None)
            return cannotRead(QStringLiteral("the catalog"), catalogFile, catalog.readFaultReason());
        items = shopfolder::itemsFor(commandLine.item, &catalog);
    }
    std::sort(items.begin(), items.end());
    bool found = false;
    int status = kExitClean;
    // The files are read on every core while they are found; the names to
    // show go with them, in the same order.
    std::mutex mutex;
    std::deque<QString> shownNames;
    const shopfolder::Finder find = [&](const std::function<bool(shopfolder::Found &&)> &put) {
        forEachFound(commandLine.files, [&](const QString &shown, const QString &text) {
            {
                const std::lock_guard lock(mutex);
                shownNames.push_back(shown);
            }
            return put({shown, text});
        });
    };
    const auto take = [&](shopfolder::ScannedFile &&file) {
        QString path;
        {
            const std::lock_guard lock(mutex);
            path = std::move(shownNames.front());
            shownNames.pop_front();
        }
        if (file.row.kind == shopfolder::FileRow::Kind::Skipped) {
            note(path, file.row.error);
            return true;
        }
        // The file's uses come by item: printed in the file's order.
        std::vector<const shopfolder::Use *> hits;
        for (const shopfolder::Use &use : file.uses) {
            if (std::binary_search(items.begin(), items.end(), use.item))
                hits.push_back(&use);
        }
        std::sort(hits.begin(), hits.end(), [](const shopfolder::Use *a, const shopfolder::Use *b) {
            return a->line != b->line ? a->line < b->line : a->column < b->column;
        });
        for (const shopfolder::Use *use : hits) {
            found = true;
            print(stdout, QStringLiteral("%1:%2:%3: %4 %5 count %6 enchant %7\n")
                              .arg(path, QString::number(use->line), QString::number(use->column),
                                   shopfolder::roleName(use->role), QString::number(use->item),
                                   numberText(use->count), numberText(use->enchant)));
        }
        if (!file.row.error.isEmpty()) {
            // Its uses may be missing: the answer is not whole.
            print(stderr, programName() + QStringLiteral(": %1: %2\n").arg(path, file.row.error));
            status = kExitUsage;
        }
        return true;
    };
    shopfolder::readFiles(find, nullptr, take);
    if (status != kExitClean)
        return status;
    return found ? kExitClean : kExitFindings;
}

} // namespace

void guardStandardOutput()
{
    if (::fcntl(STDOUT_FILENO, F_GETFD) >= 0)
        return;
    g_outputError = errno;
    // The number stays taken, so that no file opened later gets our output.
    const int fd = ::open("/dev/null", O_WRONLY);
    if (fd >= 0 && fd != STDOUT_FILENO) {
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    if (!parser.parse(arguments)) {
        result.mode = CommandLine::Mode::UsageError;
        result.error = parser.errorText();
        return result;
    }
    const auto fail = [&result](const QString &message) {
        result.mode = CommandLine::Mode::UsageError;
        result.error = message;
        return result;
    };
    if (parser.isSet(options.help) || parser.isSet(options.version)) {
        result.mode = parser.isSet(options.help) ? CommandLine::Mode::Help : CommandLine::Mode::Version;
        return result;
    }

    result.catalogPath = parser.value(options.catalog);
    if (parser.isSet(options.catalog) && result.catalogPath.isEmpty())
        return fail(QStringLiteral("--catalog needs a PATH."));
    if (parser.isSet(options.lang)) {
        result.lang = parser.value(options.lang);
        if (result.lang != u"ru" && result.lang != u"en")
            return fail(QStringLiteral("--lang must be ru or en, not '%1'.").arg(result.lang));
    }
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(options.where)) {
        if (parser.isSet(options.check))
            return fail(QStringLiteral("--check and --where cannot be used together."));
        result.item = parser.value(options.where);
        if (result.item.trimmed().isEmpty())
            return fail(QStringLiteral("--where needs an ITEM."));
        if (files.isEmpty())
            return fail(QStringLiteral("--where needs at least one FILE."));
        result.mode = CommandLine::Mode::Where;
        result.files = files;
        return result;
    }
    if (parser.isSet(options.check)) {
        if (files.isEmpty())
            return fail(QStringLiteral("--check needs at least one FILE."));
        result.mode = CommandLine::Mode::Check;
        result.files = files;
        return result;
    }
    if (files.size() > 1)
        return fail(QStringLiteral("Only one FILE can be opened (to check several, use --check)."));
    result.openFile = files.value(0);
    return result;
}

int runWithoutWindow(const CommandLine &commandLine)
{
    QCoreApplication::setApplicationName(kApplicationTitle);
    QCoreApplication::setApplicationVersion(version::text());
    if (commandLine.mode != CommandLine::Mode::UsageError && g_outputError != 0)
        return finish(kExitClean); // a closed output: nothing written would be seen
    switch (commandLine.mode) {
    case CommandLine::Mode::Help: {
        const Options options;
        QCommandLineParser parser;
        setUp(parser, options);
        print(stdout, parser.helpText());
        return finish(kExitClean);
    }
    case CommandLine::Mode::Version:
        print(stdout, QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n');
        return finish(kExitClean);
    case CommandLine::Mode::Check:
        try {
            return finish(check(commandLine));
        } catch (const std::bad_alloc &) {
            print(stderr, programName() + QStringLiteral(": out of memory\n"));
            return finish(kExitUsage);
        }
    case CommandLine::Mode::Where:
        try {
            return finish(where(commandLine));
        } catch (const std::bad_alloc &) {
            print(stderr, programName() + QStringLiteral(": out of memory\n"));
            return finish(kExitUsage);
        }
    case CommandLine::Mode::UsageError:
        return usageError(commandLine.error);
    case CommandLine::Mode::Window:
        break;
    }
    return kExitUsage;
}

namespace {

struct HeldMessage
{
    QtMsgType type;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
QString g_startingProgram;
std::vector<HeldMessage> g_held;

void holdStartMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        print(stderr, g_startingProgram
                          + QStringLiteral(": no display to open a window on; --check checks files without one\n"));
        std::fflush(stderr);
        std::_Exit(kExitUsage);
    }
    g_held.push_back({type, text});
}

} // namespace

void holdWindowStartMessages(const QString &program)
{
    g_startingProgram = QFileInfo(program).fileName();
    g_previousHandler = qInstallMessageHandler(holdStartMessage);
}

void releaseWindowStartMessages()
{
    qInstallMessageHandler(g_previousHandler);
    const QMessageLogContext context;
    for (const HeldMessage &message : std::exchange(g_held, {}))
        qt_message_output(message.type, context, message.text);
}
