/*
 * Turns the program's arguments into one CommandLine value and builds the help text, both from the
 * same option definitions. argumentsOf decodes argv, and parseCommandLine works on that list:
 * syntax first, then help and version, then the shared options, then a branch for each run without
 * a window, which fills in its fields and returns. What reaches the end is the window mode. The
 * first problem met ends the parse with a UsageError and its message, so the order of the tests
 * decides both the message and which mode wins. Nothing here prints or exits; the caller acts on
 * the mode.
 */
#include "app/CommandLine.h"

#include "core/base/FileNames.h"
#include "core/catalog/CatalogLocation.h"
#include "core/profile/ServerProfile.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// --catalog's own line; its default places follow the options (catalogPlacesHelp).
QString catalogHelp()
{
    // "Below" holds because helpText appends catalogPlacesHelp after the parser's own text; keep
    // the two together.
    return QStringLiteral("The item catalog: an items.ini, or the server's item data (a folder of item XML files, or one "
                          "such file) (default: the first that exists of the catalog places below).");
}

// The catalogs looked for without --catalog, in the order they are tried,
// each on a line of its own: printed by us after the options, so that
// QCommandLineParser's wrapping never cuts a long folder's path.
QString catalogPlacesHelp()
{
    // The newline at the start leaves a blank line after the server families, whose text ends its
    // own last line.
    QString text = QStringLiteral("\nCatalog places, in the order they are looked for without --catalog:\n");
    // Places are appended, not filled in with arg(), so a percent sign in a folder's name stays as
    // it is.
    for (const QString &place : catalogPlaces())
        text += QStringLiteral("  ") + place + u'\n';
    return text;
}

// How to tell which family a server is, a line each: after the options,
// as the catalog places are.
QString serverFamiliesHelp()
{
    // This table is written by hand, while --server is checked against profile::fromName. A family
    // added or renamed there must be changed here too, or the help and the accepted names part
    // ways.
    return QStringLiteral(
        "\nServer families for --server (what the server's shops folder holds, what its own shops use):\n"
        "  enchant   any *.xml in all subfolders; entries carry enchant, a <config> child on <list>\n"
        "  numbered  only the folder itself; <item id=\"N\"> on every entry, applyTaxes on <list>\n"
        "  long      the folder and custom/; no item id, no enchant, counts past 32 bits\n"
        "  schema    a multisell.xsd beside or above the folder; xsi:noNamespaceSchemaLocation on <list>\n"
        "  decode    the folder, items/ and custom/; enchantmentLevel and chance on products\n"
        "  exact     every file of any name; <npcs> on <list>, shops called by file name\n");
}

// The option objects double as keys: parseCommandLine asks the parser for isSet and value with the
// same members that setUp registered, so a name is spelled in one place. An option with a value
// name at the end takes a value; one without is a plain flag.
struct Options
{
    // A flag without a value: the documents are positional, so "--check a.xml b.xml" gives two
    // files.
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Check the shop documents FILE... without opening a window; a folder "
                                            "stands for every *.xml file in it and its subfolders. Each finding "
                                            "is printed as FILE:LINE:COLUMN: error|warning: message. Exit status: 0 "
                                            "when all are clean, 1 when any has a finding, 2 on a usage error or a "
                                            "file that cannot be read.")};
    // The argument after it is taken as ITEM, the rest stay positional: "--where 57 shops" gives
    // the item "57" and the one file "shops".
    QCommandLineOption where{QStringLiteral("where"),
                             QStringLiteral("Print every use of ITEM (an item ID, or a part of an item's name in "
                                            "the catalog) in the shop documents and folders FILE..., without "
                                            "opening a window, as FILE:LINE:COLUMN: ingredient|production ID count "
                                            "N enchant E. Exit status: 0 when the item is used, 1 when it is not, 2 "
                                            "on a usage error or a file that cannot be read or is not a shop."),
                             QStringLiteral("ITEM")};
    QCommandLineOption server{QStringLiteral("server"),
                              QStringLiteral("With --check or --where, read the files as the game server of family NAME "
                                             "loads them (see the families below): only the files it takes, each "
                                             "finding saying what that server does. Without it, --check checks the "
                                             "format this program writes."),
                              QStringLiteral("NAME")};
    // The %1 is filled from profile::names(), so this text follows the list of profiles without an
    // edit.
    QCommandLineOption convert{QStringLiteral("convert"),
                               QStringLiteral("Convert the shop documents FILE... to the form the servers of PROFILE "
                                              "read (%1), each written in place or, with -o, into DIR under its "
                                              "own name, without opening a window. What the servers of PROFILE "
                                              "never read and is dropped is printed as FILE:LINE: note: message. "
                                              "Back to enchant, entries get ids and enchant levels again (0 where "
                                              "none was kept). Exit status: 0 when all are converted as they "
                                              "were, 1 when something was dropped, 2 on a usage error or a file "
                                              "that cannot be read, converted or written (the others are still "
                                              "converted).")
                                   .arg(profile::names().join(QStringLiteral(", "))),
                               QStringLiteral("PROFILE")};
    QCommandLineOption catalog{QStringLiteral("catalog"), catalogHelp(), QStringLiteral("PATH")};
    QCommandLineOption makeCatalog{QStringLiteral("make-catalog"),
                                   QStringLiteral("Write an items.ini (given with -o) from the server's item data PATH "
                                                  "(a folder of item XML files, or one such file), without opening a "
                                                  "window."),
                                   QStringLiteral("PATH")};
    // One option for two modes: parseCommandLine puts its value in output for --make-catalog and
    // in outputDir for --convert, and refuses it elsewhere.
    QCommandLineOption output{QStringList{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("With --make-catalog, the items.ini to write (FILE); with --convert, the "
                                             "folder the converted files are written into (DIR)."),
                              QStringLiteral("FILE|DIR")};
    QCommandLineOption serverFolder{QStringLiteral("server-folder"),
                                    QStringLiteral("Open the server's data folder DIR as one: the shops folder and the "
                                                   "item data found inside it (the item data is the catalog), the "
                                                   "shops window on its shops, and the family its shops suggest "
                                                   "offered. Not with --catalog."),
                                    QStringLiteral("DIR")};
    QCommandLineOption lang{QStringLiteral("lang"),
                            QStringLiteral("The language of the windows: ru or en (default: the desktop's)."),
                            QStringLiteral("LANG")};
    // Ordinary options rather than the parser's built-in help and version: parseCommandLine just
    // turns them into a mode, and runWithoutWindow does the printing.
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the program's version and exit.")};
};

// Qt's own options for windows, which QApplication takes out of the
// arguments itself: known here so that they are no errors.
void addQtWindowOptions(QCommandLineParser &parser)
{
    // A name must stand in the right list. Were "style" among the flags, "-style fusion" would
    // leave "fusion" behind as a positional FILE, to be opened or checked as a shop.
    const char *const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
                                     "geometry", "qwindowtitle",       "title",         "qwindowicon", "icon",
                                     "style",    "stylesheet",         "session",       "display", "name"};
    const char *const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    for (const char *name : withValue) {
        // The value name is what makes the option take a value. Its wording is not seen, as the
        // option is hidden from the help.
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

// Used for parsing and for the help alike, so the help cannot list an option that the parse does
// not know. The help shows the options in the order they are added. Qt's come last, because
// addOption refuses a name already taken and the program's own must win.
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
    parser.addOption(options.server);
    parser.addOption(options.convert);
    parser.addOption(options.catalog);
    parser.addOption(options.makeCatalog);
    parser.addOption(options.output);
    parser.addOption(options.serverFolder);
    parser.addOption(options.lang);
    // This only describes FILE for the help. The parser sets no limit on how many there are;
    // parseCommandLine checks that for each mode.
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("With --check or --where, the documents and folders to read; with --convert, the documents; otherwise a shop file "
                                                "to open."),
                                 QStringLiteral("[FILE...]"));
    addQtWindowOptions(parser);
}

} // namespace

// argv[0] is kept, because QCommandLineParser::parse skips the first entry as the program's name;
// without it the first real argument would be lost.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments << filenames::fromNative(argv[i]); // a file name as the system has it
    return arguments;
}

// Fields are filled before they are checked, so after a failure some may hold refused values: with
// UsageError, go by the error alone. For example "--where 57 a.xml" gives mode Where, item "57"
// and files holding "a.xml".
CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    // parse() rather than process(), which would print errors and exit by itself and needs the
    // application object. It fails on an unknown option or a missing value.
    if (!parser.parse(arguments)) {
        result.mode = CommandLine::Mode::UsageError;
        result.error = parser.errorText();
        return result;
    }
    // Changes result through the reference and returns a copy, so that "return fail(...)" ends the
    // parse in one step.
    const auto fail = [&result](const QString &message) {
        result.mode = CommandLine::Mode::UsageError;
        result.error = message;
        return result;
    };
    // Tested before the values are, so "--help --lang xx" still shows the help. An unknown option
    // has already failed above, even beside --help. With both options given, help wins.
    if (parser.isSet(options.help) || parser.isSet(options.version)) {
        result.mode = parser.isSet(options.help) ? CommandLine::Mode::Help : CommandLine::Mode::Version;
        return result;
    }

    // The value is empty when the option is absent, and empty means the usual places. An explicit
    // empty path is therefore refused, or it would silently pick a default catalog.
    result.catalogPath = parser.value(options.catalog);
    if (parser.isSet(options.catalog) && result.catalogPath.isEmpty())
        return fail(QStringLiteral("--catalog needs a PATH."));
    // The comparison is exact, so "RU" is refused. Without the option, lang stays empty.
    if (parser.isSet(options.lang)) {
        result.lang = parser.value(options.lang);
        if (result.lang != u"ru" && result.lang != u"en")
            return fail(QStringLiteral("--lang must be ru or en, not '%1'.").arg(result.lang));
    }
    // A wrong name must stop here: command::check looks the name up again and takes one it cannot
    // find as no server at all, which would run the plain format check instead.
    if (parser.isSet(options.server)) {
        result.server = parser.value(options.server);
        if (!profile::fromName(result.server))
            return fail(QStringLiteral("--server must be one of %1, not '%2'.")
                            .arg(profile::names().join(QStringLiteral(", ")), result.server));
        if (!parser.isSet(options.check) && !parser.isSet(options.where))
            return fail(QStringLiteral("--server goes with --check or --where."));
    }
    // Taken as typed; whether the paths exist is not looked at here.
    const QStringList files = parser.positionalArguments();
    // No mode is set in this block. With the other modes refused, control runs on to the end and
    // keeps the default Window, so "--server-folder data a.xml" carries both the folder and a file
    // to open.
    if (parser.isSet(options.serverFolder)) {
        result.serverFolder = parser.value(options.serverFolder);
        if (result.serverFolder.isEmpty())
            return fail(QStringLiteral("--server-folder needs a DIR."));
        if (parser.isSet(options.catalog))
            return fail(QStringLiteral("--server-folder and --catalog cannot be used together: the server's item data "
                                       "is the catalog."));
        if (parser.isSet(options.check) || parser.isSet(options.where) || parser.isSet(options.convert)
            || parser.isSet(options.makeCatalog))
            return fail(QStringLiteral("--server-folder opens the windows; it cannot be used with --check, --where, "
                                       "--convert or --make-catalog."));
    }
    // Comes before the general test of -o, which lets that option through for --make-catalog alone
    // and relies on --convert having returned already.
    if (parser.isSet(options.convert)) {
        if (parser.isSet(options.check) || parser.isSet(options.where) || parser.isSet(options.makeCatalog))
            return fail(QStringLiteral("--convert cannot be used with --check, --where or --make-catalog."));
        result.convertTo = parser.value(options.convert);
        if (!profile::fromName(result.convertTo))
            return fail(QStringLiteral("--convert takes one of %1, not '%2'.")
                            .arg(profile::names().join(QStringLiteral(", ")), result.convertTo));
        // An empty outputDir tells command::convert to write each file in place. So -o with an
        // empty value is an error: taken as it is, it would overwrite the originals although a
        // folder was asked for.
        if (parser.isSet(options.output)) {
            result.outputDir = parser.value(options.output);
            if (result.outputDir.isEmpty())
                return fail(QStringLiteral("-o needs a DIR."));
        }
        if (files.isEmpty())
            return fail(QStringLiteral("--convert needs at least one FILE."));
        result.mode = CommandLine::Mode::Convert;
        result.files = files;
        return result;
    }
    // Catches -o with --check, --where or the window, where its value would otherwise be dropped
    // without a word.
    if (parser.isSet(options.output) && !parser.isSet(options.makeCatalog))
        return fail(QStringLiteral("-o is for --make-catalog PATH or --convert PROFILE."));
    if (parser.isSet(options.makeCatalog)) {
        if (parser.isSet(options.check) || parser.isSet(options.where) || !files.isEmpty())
            return fail(QStringLiteral("--make-catalog takes no FILE, nor --check or --where."));
        result.itemData = parser.value(options.makeCatalog);
        // The value is empty both when -o is missing and when it is given empty, so the one test
        // below covers both.
        result.output = parser.value(options.output);
        if (result.itemData.isEmpty())
            return fail(QStringLiteral("--make-catalog needs a PATH."));
        if (result.output.isEmpty())
            return fail(QStringLiteral("--make-catalog needs -o FILE, the items.ini to write."));
        result.mode = CommandLine::Mode::MakeCatalog;
        return result;
    }
    if (parser.isSet(options.where)) {
        // The clash is settled here, so the --check branch need not ask about --where again.
        if (parser.isSet(options.check))
            return fail(QStringLiteral("--check and --where cannot be used together."));
        // Trimmed for the test only: an item of nothing but spaces is refused, while any other
        // keeps its spaces as typed.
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
    // No other mode was asked for, so this is the window. Several files are refused rather than
    // all but the first being ignored.
    if (files.size() > 1)
        return fail(QStringLiteral("Only one FILE can be opened (to check several, use --check)."));
    // value(0) gives an empty string for an empty list, so a start without arguments opens no
    // file.
    result.openFile = files.value(0);
    return result;
}

// The parser is set up but parses nothing. The families and the catalog places must follow its
// text, since the option descriptions send the reader to them "below".
QString helpText()
{
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    return parser.helpText() + serverFamiliesHelp() + catalogPlacesHelp();
}
