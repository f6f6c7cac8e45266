// The choice of language (from the desktop's languages and from --lang), and
// the real windows in each language.

#include "tests/support/FileTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "core/base/AppError.h"
#include "core/base/Language.h"
#include "core/format/MultisellDocument.h"
#include "gui/About.h"
#include "gui/Unit5.h"
#include "core/base/Translations.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstdio>

namespace {
// Set in the environment of a copy of this test started as a child: it then
// prints the language it would choose (with the variable's value as the
// override) and ends. QLocale reads the desktop's languages once per process.
const char *const kChildVariable = "TST_LANGUAGE_CHILD";
} // namespace

// Two kinds of test share this class. The first three pairs check the choice of language alone,
// and systemLanguage does so by starting this same program again as a child. The others install
// the translations for one language, build a guitest::Session and read texts from its windows.
// QTest runs a test once for each row of the function with the same name and the ending _data, so
// a new case is often just a new row.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void chooseLanguage_data();
    void chooseLanguage();
    void badOverride_data();
    void badOverride();
    void systemLanguage_data();
    void systemLanguage();

    // QTest calls this once before the first test function, though it is declared in the middle.
    void initTestCase() { setUpApplication(*qApp); }
    // Runs after each test function and after each data row, failed ones too, so a row that
    // installed English cannot hand it on to the next test.
    void cleanup() { installTranslations(*qApp, Language::Russian); }
    void windowTexts_data();
    void windowTexts();
    void noRussianLeftInEnglish();
    void messagesSpeakOneLanguage_data();
    void messagesSpeakOneLanguage();
    void savedDocumentSameInBothLanguages();
};

// An empty override stands for no --lang. The expected value is compared with languageCode, so it
// is the short code, "ru" or "en".
void TestLanguage::chooseLanguage_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("expected");

    // The lists as Qt 6 gives them for each desktop setting.
    const QStringList ru{"ru-RU", "ru-Cyrl-RU", "ru"};
    const QStringList en{"en-US", "en-Latn-US", "en"};
    QTest::newRow("ru_RU") << ru << QString() << "ru";
    QTest::newRow("uk_UA") << QStringList{"uk-UA", "uk-Cyrl-UA", "uk"} << QString() << "ru";
    QTest::newRow("be_BY") << QStringList{"be-BY", "be-Cyrl-BY", "be"} << QString() << "ru";
    QTest::newRow("en_US") << en << QString() << "en";
    QTest::newRow("de_DE") << QStringList{"de-DE", "de-Latn-DE", "de"} << QString() << "en";
    // From here to the empty name the desktop names no real language, and the answer is Russian.
    // That differs from a real language outside the known ones, such as de_DE above, which gets
    // English.
    QTest::newRow("C") << QStringList{"C"} << QString() << "ru";
    QTest::newRow("POSIX spelt out") << QStringList{"POSIX"} << QString() << "ru";
    QTest::newRow("C.UTF-8 spelt out") << QStringList{"C.UTF-8"} << QString() << "ru";
    QTest::newRow("nothing") << QStringList() << QString() << "ru";
    QTest::newRow("empty name") << QStringList{""} << QString() << "ru";
    QTest::newRow("underscore form") << QStringList{"uk_UA"} << QString() << "ru";
    QTest::newRow("capitals") << QStringList{"RU"} << QString() << "ru";
    // Only the first language asked for counts.
    QTest::newRow("en then ru") << QStringList{"en", "en-Latn-US", "en-US", "ru", "ru-RU"} << QString() << "en";
    QTest::newRow("ru then en") << QStringList{"ru", "ru-RU", "en", "en-US"} << QString() << "ru";
    // German in first place settles it: the ru-RU behind it is not searched for as a second
    // choice.
    QTest::newRow("de then ru") << QStringList{"de-DE", "ru-RU"} << QString() << "en";
    // Names that merely start like ours are other languages.
    QTest::newRow("rue is not ru") << QStringList{"rue-UA"} << QString() << "en";
    // Guards the test for the C locale: a comparison of beginnings that ignored case would take
    // "ca-ES" for "C" and answer "ru".
    QTest::newRow("ca is not C") << QStringList{"ca-ES"} << QString() << "en";
    // --lang wins over the desktop, either way.
    QTest::newRow("--lang ru on en_US") << en << "ru" << "ru";
    QTest::newRow("--lang en on ru_RU") << ru << "en" << "en";
    QTest::newRow("--lang en on C") << QStringList{"C"} << "en" << "en";
    // The override is matched without regard to case.
    QTest::newRow("--lang EN") << ru << "EN" << "en";
}

void TestLanguage::chooseLanguage()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, override);
    QFETCH(QString, expected);
    // The leading :: is needed, because inside the class the plain name means this test slot and
    // not the function under test. Comparing codes instead of enum values makes a failure
    // readable.
    QCOMPARE(languageCode(::chooseLanguage(uiLanguages, override)), expected);
}

// What must be refused as an override, though some of it would pass elsewhere: "ru_RU" is a fair
// desktop locale but no language code, and a single space is not the same as the empty override,
// which means none was given.
void TestLanguage::badOverride_data()
{
    QTest::addColumn<QString>("override");
    QTest::newRow("another language") << "de";
    QTest::newRow("a locale name") << "ru_RU";
    QTest::newRow("blank") << " ";
    QTest::newRow("prefix") << "r";
}

// The desktop list is a plain "ru", so only the override can be the cause of the error. QFAIL is
// reached when nothing was thrown.
void TestLanguage::badOverride()
{
    QFETCH(QString, override);
    try {
        ::chooseLanguage({QStringLiteral("ru")}, override);
        QFAIL("no error for a language we do not speak");
    } catch (const AppError &error) {
        // The message has to repeat the rejected value, so that the user sees what was wrong on
        // the command line.
        QVERIFY2(error.message().contains(override), qPrintable(error.message()));
    }
}

// Each environment entry is a NAME=value setting for the child. The rows cover the way from the
// system's variables through Qt's own reading of them to the choice, where chooseLanguage_data
// starts from ready lists.
void TestLanguage::systemLanguage_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ru_RU") << QStringList{"LANG=ru_RU.UTF-8"} << QString() << "ru";
    QTest::newRow("uk_UA") << QStringList{"LANG=uk_UA.UTF-8"} << QString() << "ru";
    QTest::newRow("be_BY") << QStringList{"LANG=be_BY.UTF-8"} << QString() << "ru";
    QTest::newRow("en_US") << QStringList{"LANG=en_US.UTF-8"} << QString() << "en";
    QTest::newRow("de_DE") << QStringList{"LANG=de_DE.UTF-8"} << QString() << "en";
    QTest::newRow("C") << QStringList{"LANG=C"} << QString() << "ru";
    QTest::newRow("POSIX") << QStringList{"LANG=POSIX"} << QString() << "ru";
    QTest::newRow("C.UTF-8") << QStringList{"LANG=C.UTF-8"} << QString() << "ru";
    QTest::newRow("nothing set") << QStringList() << QString() << "ru";
    // LANGUAGE is a list parted by colons and goes before LANG: with LANG=ru_RU.UTF-8 and
    // LANGUAGE=en:ru the first entry, en, decides.
    QTest::newRow("LANGUAGE=en:ru") << QStringList{"LANG=ru_RU.UTF-8", "LANGUAGE=en:ru"} << QString() << "en";
    QTest::newRow("LANGUAGE=ru:en") << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=ru:en"} << QString() << "ru";
    // German alone would give "en", so "ru" here shows that LC_ALL=C was followed and not LANG.
    QTest::newRow("LC_ALL=C over LANG") << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=C"} << QString() << "ru";
    QTest::newRow("LC_MESSAGES over LANG")
        << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=ru_RU.UTF-8"} << QString() << "ru";
    QTest::newRow("--lang ru on de_DE") << QStringList{"LANG=de_DE.UTF-8"} << "ru" << "ru";
    QTest::newRow("--lang en on ru_RU") << QStringList{"LANG=ru_RU.UTF-8"} << "en" << "en";
}

// Builds an environment for the row, runs this program in it and compares what it prints. main
// takes the short way out when it finds kChildVariable, so no test runs in the child.
void TestLanguage::systemLanguage()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, override);
    QFETCH(QString, expected);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The settings of whoever runs the tests must not leak in: with LANGUAGE=en left over, the
    // ru_RU row would answer "en". The rest of the environment stays, as the child may need it to
    // start.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromLatin1(name));
    // Splits at the first equals sign only: "LANG=ru_RU.UTF-8" gives the name LANG and the value
    // ru_RU.UTF-8, and a further equals sign would stay in the value.
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    // Set even when the override is empty, because main asks whether the variable exists and not
    // what it holds. Without it the child would run the whole test and start children of its own.
    env.insert(QString::fromLatin1(kChildVariable), override);

    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // Waits up to 30 seconds. The result is also false when the child could not be started at all.
    QVERIFY2(child.waitForFinished(30000), "the child did not end");
    QCOMPARE(child.exitCode(), 0);
    // An exact comparison: the child writes the code with no line end, so anything else on its
    // standard output fails the row.
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()), expected);
}

// The text column is a tag that windowTexts turns into a widget or a call. A new tag needs a
// branch there as well.
void TestLanguage::windowTexts_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    using guitest::child;
    // A few texts of each kind: from the layouts, from the code, Qt's own.
    const auto add = [](Language language, const char *tag, const QString &expected) {
        // The code goes in front of the tag, as in "ru check box", since the same tag is used for
        // both languages and a failure should tell which one it was.
        QTest::newRow(qPrintable(languageCode(language) + u' ' + QString::fromLatin1(tag)))
            << language << QString::fromLatin1(tag) << expected;
    };
    add(Language::Russian, "group title", QStringLiteral("Основные параметры"));
    add(Language::English, "group title", QStringLiteral("Main settings"));
    add(Language::Russian, "check box", QStringLiteral("Очищать поля"));
    add(Language::English, "check box", QStringLiteral("Clear fields"));
    add(Language::Russian, "final check button", QStringLiteral("Готово"));
    add(Language::English, "final check button", QStringLiteral("Done"));
    add(Language::Russian, "picker search hint", QStringLiteral("Поиск по названию"));
    add(Language::English, "picker search hint", QStringLiteral("Search by name"));
    add(Language::Russian, "notice", QStringLiteral("Нашли ошибку в программе? Напишите мне на tradeloom@example.org — я обязательно её исправлю."));
    add(Language::English, "notice", QStringLiteral("Found a bug in the program? Write to me at tradeloom@example.org — I will surely fix it."));
    // The program's name and version as users and saved files know it: the
    // same in both languages, whatever the patch number.
    for (const Language language : {Language::Russian, Language::English}) {
        add(language, "editor caption", QStringLiteral("Tradeloom maker v1.2"));
        add(language, "splash caption", QStringLiteral("Tradeloom maker v 1.2 [loading...]"));
        add(language, "saved document",
            QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\r\n"
                           "<!-- Created with Tradeloom maker v1.2 by Orvend -->\r\n\r\n<list>\r\n\r\n</list>\r\n"));
    }
    // Just the beginning of the about text. windowTexts cuts the real one to this length, so what
    // follows is not compared.
    add(Language::Russian, "about", QStringLiteral("Tradeloom maker v1.2\rПрограмма и идея: Orvend"));
    add(Language::English, "about", QStringLiteral("Tradeloom maker v1.2\rProgram and idea: Orvend"));
    // Qt's own: its Russian where the system has it (qt6-translations-l10n).
    const bool qtRussian = QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm"));
    // Without Qt's own Russian catalog the button keeps its English text even when our language is
    // Russian, so the expected value depends on the machine.
    add(Language::Russian, "standard button", qtRussian ? QStringLiteral("&Да") : QStringLiteral("&Yes"));
    add(Language::English, "standard button", QStringLiteral("&Yes"));
}

// Installs the language first and makes the session after it, then finds the one text the tag
// names. The session alone is enough for fixed texts, so startWith is not called. The message box
// of the last branch is never shown; it is built just to read its button.
void TestLanguage::windowTexts()
{
    QFETCH(Language, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    using guitest::child;

    installTranslations(*qApp, language);
    guitest::Session session;
    QString shown;
    if (text == u"group title")
        shown = child<QGroupBox>(Form1, QStringLiteral("GroupBox1"))->title();
    else if (text == u"check box")
        shown = child<QCheckBox>(Form1, QStringLiteral("CheckBox1"))->text();
    else if (text == u"final check button")
        shown = child<QPushButton>(Form2, QStringLiteral("BitBtn1"))->text();
    else if (text == u"picker search hint")
        shown = child<QLineEdit>(Form3, QStringLiteral("name_search"))->placeholderText();
    else if (text == u"notice")
        shown = child<QLabel>(Form1, QStringLiteral("Label34"))->text();
    else if (text == u"editor caption")
        shown = Form1->windowTitle();
    else if (text == u"splash caption")
        shown = ss->windowTitle();
    else if (text == u"saved document")
        shown = QString::fromUtf8(multisell::fileBytes(multisell::documentText(QString(), QString())));
    else if (text == u"about")
        shown = about::aboutText().left(expected.size());
    else if (text == u"standard button")
        shown = QMessageBox(QMessageBox::Question, QString(), QString(), QMessageBox::Yes).button(QMessageBox::Yes)->text();
    // A tag without a branch leaves the shown text empty and fails here, as no row expects an
    // empty text.
    QCOMPARE(shown, expected);
}

// Opens the shops window besides those of the session, walks through the widgets of all five
// windows and gathers each text with a Cyrillic letter. It goes on after a find, so one run lists
// them all.
void TestLanguage::noRussianLeftInEnglish()
{
    // Every text a user reads or hears from a screen reader in the windows,
    // the shops window's too (on a folder of no shops), with a catalog and a
    // shop text in Russian, as they stay.
    installTranslations(*qApp, Language::English);
    guitest::Session session;
    session.startWith(3);
    const QString folder = session.dir.filePath(QStringLiteral("shops"));
    QVERIFY(QDir().mkpath(folder));
    QApplication::setActiveWindow(Form1);
    // The answer for the folder dialog must be ready before the key is pressed, because the
    // shortcut asks for the folder.
    setNextFileName(folder);
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    // The shops window is there only once the shortcut has worked, and the loop below reads it
    // through this pointer.
    QVERIFY(Form5);
    QCOMPARE(Form5->windowTitle(), QStringLiteral("Shops"));
    const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    QStringList russian;
    for (QWidget *window : {static_cast<QWidget *>(ss), static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form3),
                            static_cast<QWidget *>(Form2), static_cast<QWidget *>(Form5)}) {
        // findChildren goes down through all levels but leaves out the window itself, whose title
        // matters too, hence the prepend.
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (const QWidget *widget : widgets) {
            QStringList texts{widget->windowTitle(), widget->toolTip(), widget->accessibleName(),
                              widget->accessibleDescription()};
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                texts << label->text();
            if (const auto *box = qobject_cast<const QGroupBox *>(widget))
                texts << box->title();
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                texts << button->text();
            // Only the hint of a field is read, never its contents, which belong to the user and
            // may be Russian.
            if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
                texts << edit->placeholderText();
            for (const QString &text : texts) {
                // Recorded with the object name, since the text alone would not tell which widget
                // to look for.
                if (text.contains(cyrillic))
                    russian << widget->objectName() + QStringLiteral(": ") + text;
            }
        }
    }
    QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'\n')));
}

void TestLanguage::messagesSpeakOneLanguage_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("message");
    for (const Language language : {Language::Russian, Language::English}) {
        // Seven messages in two languages make fourteen rows. Tags that begin with "shop" share
        // one branch in the test, so another kind of message should not start with that word.
        for (const char *message : {"shop not XML", "shop of another root", "shop file missing", "bad draft",
                                    "no catalog", "no itemscount", "a date"})
            QTest::addRow("%s %s", qPrintable(languageCode(language)), message) << language << QString::fromLatin1(message);
    }
}

// Brings about one failure for real, takes the first error or notice the session recorded, cuts
// out what is quoted and then looks for words of the other language.
void TestLanguage::messagesSpeakOneLanguage()
{
    // The messages the core makes, with what the system and Qt put in them,
    // as the windows show them: in the language spoken, all of a sentence.
    QFETCH(Language, language);
    QFETCH(QString, message);
    const bool qtRussian = QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm"));
    if (language == Language::Russian && !qtRussian)
        QSKIP("Qt's Russian texts (qt6-translations-l10n) are not installed: its reasons stay English");
    installTranslations(*qApp, language);
    guitest::Session session;
    const QString shop = session.dir.filePath(QStringLiteral("3001.xml"));
    QString shown;
    if (message.startsWith(u"shop")) {
        session.startWith(3);
        if (message == u"shop not XML")
            QVERIFY(filetest::writeBytes(shop, "<list>\n  <item id=\"1\">\n</list>\n"));
        else if (message == u"shop of another root")
            QVERIFY(filetest::writeBytes(shop, "<shop/>\n"));
        // For "shop file missing" nothing was written above, so this opens a path that does not
        // exist. Each of the three cases must end in exactly one error.
        guarded([&shop] { Files->openFile(shop); });
        QCOMPARE(session.errors.size(), 1);
        shown = session.errors.constFirst();
    } else if (message == u"bad draft") {
        // The damaged draft has to be on disk before startWith, as it is the start that finds it
        // and gives the notice.
        QVERIFY(QDir().mkpath(session.draftFolder()));
        QVERIFY(filetest::writeBytes(session.draftFolder() + QStringLiteral("/draft-1.json"), "{ not a draft"));
        session.startWith(3);
        // The notice may come after startWith has returned, so this keeps the event loop running
        // until it is there or the time is up.
        QTRY_VERIFY(!session.notices.isEmpty());
        shown = session.notices.constFirst();
    } else if (message == u"no catalog") {
        session.startWithFile(session.dir.filePath(QStringLiteral("none.ini")));
        QTRY_VERIFY(!session.notices.isEmpty());
        shown = session.notices.constFirst();
    } else if (message == u"no itemscount") {
        const QString items = session.dir.filePath(QStringLiteral("items.ini"));
        // A proper section with an item but without the itemscount key.
        QVERIFY(filetest::writeBytes(items, "[items]\n1=One\n"));
        session.startWithFile(items);
        QTRY_VERIFY(!session.notices.isEmpty());
        shown = session.notices.constFirst();
    } else if (message == u"a date") {
        // As the restore question writes when its draft was kept, month names
        // included; the tests run in the C locale, which is neither language.
        shown = spokenLocale().toString(QDate(2026, 12, 15), QLocale::LongFormat);
    }
    // Without this an empty message would pass, having no foreign word in it.
    QVERIFY(!shown.isEmpty());

    // What is quoted (a path, a name, a value) is the user's, not ours.
    QString ours = shown;
    // Takes out text in straight or angle quotes and each run without spaces that has a slash in
    // it: "/tmp/a/3001.xml:" goes whole, with its colon. Left in, a path would count as English
    // inside a Russian message.
    ours.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|«[^»]*»|\\S*/\\S*")));
    // In English any Cyrillic is foreign. In Russian it takes two Latin words side by side, or one
    // of three letters or more that is not followed by a hyphen, an equals sign or a dot. "No such
    // file" gives "No such" and "file", while "id" alone and the UTF of "UTF-8" pass.
    const QRegularExpression foreign(language == Language::English
                                         ? QStringLiteral("\\p{Cyrillic}+")
                                         : QStringLiteral("\\b[A-Za-z]+[ ,]+[A-Za-z]+\\b|\\b[A-Za-z]{3,}\\b(?![-=.])"));
    // Names and notations stand in either language.
    const QStringList notation{QStringLiteral("XML"), QStringLiteral("JSON"), QStringLiteral("UTF"),
                               QStringLiteral("itemscount"), QStringLiteral("system"), QStringLiteral("list"),
                               QStringLiteral("shop"), QStringLiteral("ini")};
    QStringList mixed;
    for (QRegularExpressionMatchIterator it = foreign.globalMatch(ours); it.hasNext();) {
        const QString word = it.next().captured();
        // The whole match is looked up, with regard to case: "XML" passes, but "xml" or the pair
        // "XML list" counts as foreign.
        if (!notation.contains(word))
            mixed << word;
    }
    QVERIFY2(mixed.isEmpty(), qPrintable(shown + QStringLiteral("\n  foreign: ") + mixed.join(QStringLiteral(" | "))));
}

// Fills in the same product and ingredient in each language, saves through the real buttons and
// keeps the bytes of both files. A translated word in the saved document would make them differ.
void TestLanguage::savedDocumentSameInBothLanguages()
{
    using guitest::child;
    QByteArray saved[2];
    for (const Language language : {Language::Russian, Language::English}) {
        installTranslations(*qApp, language);
        guitest::Session session;
        session.startWith(20, {{7, QStringLiteral("Меч Рассвета")}});
        child<QLineEdit>(Form1, QStringLiteral("prod_id"))->setText(QStringLiteral("7"));
        child<QLineEdit>(Form1, QStringLiteral("prod_desc"))->setText(QStringLiteral("Меч Рассвета"));
        child<QLineEdit>(Form1, QStringLiteral("in_id_1"))->setText(QStringLiteral("3"));
        child<QLineEdit>(Form1, QStringLiteral("in_count_1"))->setText(QStringLiteral("100"));
        QTest::mouseClick(child<QToolButton>(Form1, QStringLiteral("SpeedButton1")), Qt::LeftButton);

        const QString path = session.dir.filePath(QStringLiteral("shop.xml"));
        QString xmlNote;
        setNextFileName(path);
        // Set up before the click on SpeedButton13, because that click does not come back until
        // Form2 has been answered. The status is read here, while the window is still open.
        guitest::whenModal(Form2, [&xmlNote] {
            xmlNote = child<QLabel>(Form2, QStringLiteral("xmlStatus"))->text();
            QTest::mouseClick(child<QPushButton>(Form2, QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(Form1, QStringLiteral("SpeedButton13")), Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The comparison serves as the index: Russian goes to 0 and English to 1.
        saved[language == Language::English] = file.readAll();
        QCOMPARE(xmlNote, language == Language::English ? QStringLiteral("XML is well-formed") : QStringLiteral("XML без ошибок"));
        QVERIFY(session.errors.isEmpty());
    }
    // Makes sure that the product reached the file, since two equally empty documents would also
    // be the same.
    QVERIFY(saved[0].contains("<production id=\"7\""));
    QCOMPARE(saved[1], saved[0]);
}

// Written out instead of QTEST_MAIN, because the child has to be caught before a QApplication is
// made. With QCoreApplication it needs no display, and it prints just the code.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QCoreApplication app(argc, argv);
        const Language language = systemLanguage(qEnvironmentVariable(kChildVariable));
        std::fputs(qPrintable(languageCode(language)), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    TestLanguage test;
    // QTEST_MAIN would do this itself: it tells QTest where the source lies, for finding test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"
