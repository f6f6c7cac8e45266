// The choice of language: from the desktop's languages and from --lang.

#include "core/AppError.h"
#include "core/Language.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>

namespace {
// Set in the environment of a copy of this test started as a child: it then
// prints the language it would choose (with the variable's value as the
// override) and ends. QLocale reads the desktop's languages once per process.
const char *const kChildVariable = "TST_LANGUAGE_CHILD";
} // namespace

// Tests the choice of language at two levels: chooseLanguage with a list of names handed in, and
// systemLanguage with what Qt reads from the environment. Qt Test runs a slot once for each row of
// the slot with the same name plus "_data", and the rows carry input and expected code side by
// side. The rows for systemLanguage each start this same program again as a child, since one
// process can show only one desktop setting. Parent and child share just the variable named by
// kChildVariable, which main looks at first to decide which of the two it is.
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
};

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
    // No real language expects "ru", while a real one outside ru, uk and be, such as de above,
    // expects "en".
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
    QTest::newRow("de then ru") << QStringList{"de-DE", "ru-RU"} << QString() << "en";
    // Names that merely start like ours are other languages.
    QTest::newRow("rue is not ru") << QStringList{"rue-UA"} << QString() << "en";
    QTest::newRow("ca is not C") << QStringList{"ca-ES"} << QString() << "en";
    // --lang wins over the desktop, either way.
    QTest::newRow("--lang ru on en_US") << en << "ru" << "ru";
    QTest::newRow("--lang en on ru_RU") << ru << "en" << "en";
    QTest::newRow("--lang en on C") << QStringList{"C"} << "en" << "en";
    // The desktop list is Russian here, so "en" can only come from the override, matched without
    // regard to case.
    QTest::newRow("--lang EN") << ru << "EN" << "en";
}

void TestLanguage::chooseLanguage()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, override);
    QFETCH(QString, expected);
    // The leading :: is needed: inside the class the plain name finds this slot, which takes no
    // arguments.
    QCOMPARE(languageCode(::chooseLanguage(uiLanguages, override)), expected);
}

void TestLanguage::badOverride_data()
{
    QTest::addColumn<QString>("override");
    QTest::newRow("another language") << "de";
    // A full locale name is fine in the desktop's list but is refused as an override.
    QTest::newRow("a locale name") << "ru_RU";
    QTest::newRow("blank") << " ";
    QTest::newRow("prefix") << "r";
}

void TestLanguage::badOverride()
{
    QFETCH(QString, override);
    try {
        ::chooseLanguage({QStringLiteral("ru")}, override);
        // Reached only when nothing was thrown; it records the failure and returns from the slot.
        QFAIL("no error for a language we do not speak");
    } catch (const AppError &error) {
        QVERIFY2(error.message().contains(override), qPrintable(error.message()));
    }
}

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
    // LANG alone would give "ru" here, so the row shows that LANGUAGE wins and that its first
    // entry decides.
    QTest::newRow("LANGUAGE=en:ru") << QStringList{"LANG=ru_RU.UTF-8", "LANGUAGE=en:ru"} << QString() << "en";
    QTest::newRow("LANGUAGE=ru:en") << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=ru:en"} << QString() << "ru";
    // With LANG alone, de_DE would give "en"; "ru" proves that LC_ALL was the one read.
    QTest::newRow("LC_ALL=C over LANG") << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=C"} << QString() << "ru";
    QTest::newRow("LC_MESSAGES over LANG")
        << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=ru_RU.UTF-8"} << QString() << "ru";
    QTest::newRow("--lang ru on de_DE") << QStringList{"LANG=de_DE.UTF-8"} << "ru" << "ru";
    QTest::newRow("--lang en on ru_RU") << QStringList{"LANG=ru_RU.UTF-8"} << "en" << "en";
}

void TestLanguage::systemLanguage()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, override);
    QFETCH(QString, expected);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tester's own locale must not leak into the child, or a row such as "nothing set" would
    // depend on the machine.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromLatin1(name));
    // Splits at the first equals sign: "LANG=ru_RU.UTF-8" gives the name LANG and the value
    // ru_RU.UTF-8.
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    // Inserted even when the override is empty, because its presence alone makes the new process a
    // child.
    env.insert(QString::fromLatin1(kChildVariable), override);

    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // Waiting comes before reading the exit code and output; the limit is 30 seconds.
    QVERIFY2(child.waitForFinished(30000), "the child did not end");
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()), expected);
}

int main(int argc, char *argv[])
{
    // Tests for presence, not content, so an empty override still counts. Without this early
    // branch the child would run the whole test and start children of its own.
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QCoreApplication app(argc, argv);
        const Language language = systemLanguage(qEnvironmentVariable(kChildVariable));
        // No newline is added, as the parent compares the whole output with the bare code.
        std::fputs(qPrintable(languageCode(language)), stdout);
        return 0;
    }
    // Must exist before the tests run: systemLanguage asks it for the path of this executable.
    QCoreApplication app(argc, argv);
    TestLanguage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"
