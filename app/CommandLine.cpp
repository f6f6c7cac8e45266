#include "app/CommandLine.h"

#include "core/Catalog.h"
#include "core/CatalogLocation.h"
#include "core/MultisellReader.h"
#include "core/Version.h"
#include "core/ShopCheck.h"
#include "gui/ErrorBox.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <utility>
#include <vector>

#include <cstdio>

namespace {

struct Options
{
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Check the shop documents FILE... without opening a window. Each finding "
                                            "is printed as FILE:LINE:COLUMN: error|warning: message. Exit status: 0 "
                                            "when all are clean, 1 when any has a finding, 2 on a usage error or a "
                                            "file that cannot be read.")};
    QCommandLineOption catalog{QStringLiteral("catalog"),
                               QStringLiteral("The item catalog (default: items.ini beside the program)."),
                               QStringLiteral("PATH")};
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
        QStringLiteral("Composes an in-game shop's multisell list and saves it as XML; checks shop documents."));
    // "-platform" as Qt writes it, not -p -l -a...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(options.help);
    parser.addOption(options.version);
    parser.addOption(options.check);
    parser.addOption(options.catalog);
    parser.addOption(options.lang);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("With --check, the documents to check; otherwise a shop file to open."),
                                 QStringLiteral("[FILE...]"));
    addQtWindowOptions(parser);
}

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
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

int check(const CommandLine &commandLine)
{
    const QString catalogFile = catalogPath(commandLine.catalogPath);
    // The editor makes do without its catalog; a check against none would
    // flag every ID, so a catalog that cannot be read is an error here.
    const Catalog catalog = Catalog::load(catalogFile);
    if (catalog.readFault() != IniFile::ReadFault::None)
        return cannotRead(QStringLiteral("the catalog"), catalogFile, catalog.readFaultReason());

    int status = kExitClean;
    for (const QString &path : commandLine.files) {
        QString text;
        try {
            text = multisell::decodeDocument(multisell::readDocumentFile(path));
        } catch (const AppError &error) {
            // The message names the file and the reason, as in the window.
            print(stderr, programName() + QStringLiteral(": ") + error.message() + u'\n');
            status = kExitUsage;
            continue;
        }
        QString out;
        for (const shopcheck::Finding &f : shopcheck::check(text, catalog)) {
            out += QStringLiteral("%1:%2:%3: %4: %5\n")
                       .arg(path, QString::number(f.line), QString::number(f.column),
                            shopcheck::severityName(f.severity), f.message);
        }
        if (!out.isEmpty()) {
            print(stdout, out);
            status = std::max<int>(status, kExitFindings);
        }
    }
    return status;
}

} // namespace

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
    switch (commandLine.mode) {
    case CommandLine::Mode::Help: {
        const Options options;
        QCommandLineParser parser;
        setUp(parser, options);
        print(stdout, parser.helpText());
        return kExitClean;
    }
    case CommandLine::Mode::Version:
        print(stdout, QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n');
        return kExitClean;
    case CommandLine::Mode::Check:
        return check(commandLine);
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
