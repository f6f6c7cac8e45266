// The server profile in the real windows: the choice kept for a shops
// folder or for the program, the final check's findings and the shops
// window's rows as the chosen family's server loads the files, opening
// telling what it refuses, the question before saving under a name its
// server will not take, and a suggestion taken only when the user takes it.

#include "tests/support/GuiTestSupport.h"

#include "core/catalog/CatalogLocation.h"
#include "gui/ProfileChoice.h"
#include "gui/Unit5.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QScopeGuard>
#include <QSettings>

using namespace guitest;

namespace {

QComboBox *serverBox(QWidget *window)
{
    return child<QComboBox>(window, "serverProfile");
}

QComboBox *scopeBox(QWidget *window)
{
    return child<QComboBox>(window, "serverScope");
}

// Picks `text` in a box as a user does with the keys: Home, then Down until it is current.
void pick(QComboBox *box, const QString &text)
{
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

// What a window's boxes show: "profile, for whom".
QString shownIn(QWidget *window)
{
    return serverBox(window)->currentText() + QStringLiteral(", ") + scopeBox(window)->currentText();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A shop whose product is composed at +3: the families that never read
// `enchant` hand it out at +0.
const QByteArray kEnchanted = "<?xml version='1.0' encoding='utf-8'?>\n"
                              "<list>\n"
                              "  <item id=\"1\">\n"
                              "    <ingredient id=\"5\" count=\"10\" enchant=\"0\"/>\n"
                              "    <production id=\"1\" count=\"1\" enchant=\"3\"/>\n"
                              "  </item>\n"
                              "</list>\n";

bool scanned()
{
    return Form5 && !Form5->folder().isEmpty() && !Form5->isScanning();
}

// The shops window's rows as "file|description|warnings", sorted by file.
QStringList shopRows()
{
    QStringList out;
    const QAbstractItemModel *model = child<QTableView>(Form5, "shops")->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << QStringList{model->index(row, 0).data().toString(), model->index(row, 2).data().toString(),
                           model->index(row, 4).data().toString()}
                   .join(u'|');
    out.sort();
    return out;
}

// The editor up on five items and the shops window on `folder` (made by then).
void openShops(Session &s, const QString &folder)
{
    s.startWith(5);
    QApplication::setActiveWindow(Form1);
    setNextFileName(folder);
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Form5 && Form5->isVisible());
    QTRY_VERIFY(scanned());
}

} // namespace

class TstServerProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    // The choices made one after another, each "folder:scope:profile"
    // (folder "-" for none), and what is then in force for folders a, b
    // and for none.
    void theChoiceIsKeptForTheFolderOrTheProgram_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("inForce");

        QTest::newRow("nothing chosen") << QStringList() << QStringLiteral("enchant, enchant, enchant");
        QTest::newRow("for a folder") << QStringList{QStringLiteral("a:folder:decode")}
                                      << QStringLiteral("decode (folder), enchant, enchant");
        QTest::newRow("for the program") << QStringList{QStringLiteral("-:program:long")}
                                         << QStringLiteral("long, long, long");
        QTest::newRow("a folder's own before the program's")
            << QStringList{QStringLiteral("-:program:long"), QStringLiteral("b:folder:schema")}
            << QStringLiteral("long, schema (folder), long");
        // Chosen for the program from a folder of its own choice: the
        // folder's goes, or the program's would not be in force there.
        QTest::newRow("for the program from a folder")
            << QStringList{QStringLiteral("a:folder:decode"), QStringLiteral("a:program:exact")}
            << QStringLiteral("exact, exact, exact");
    }
    void theChoiceIsKeptForTheFolderOrTheProgram()
    {
        QFETCH(QStringList, choices);
        QFETCH(QString, inForce);
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("config with spaces/settings.ini"));
        const auto folder = [&dir](const QString &name) {
            return name == u"-" ? QString() : dir.filePath(QStringLiteral("shops ") + name);
        };
        for (const QString &choice : std::as_const(choices)) {
            const QStringList parts = choice.split(u':');
            ProfileChoice chooser(settings);
            const settingsfile::Access written =
                chooser.choose(folder(parts[0]), *profile::fromName(parts[2]),
                               parts[1] == u"folder" ? ProfileScope::Folder : ProfileScope::Program);
            QCOMPARE(written.problem, QString());
        }
        // Read afresh, as at the next start.
        const ProfileChoice reader(settings);
        QStringList found;
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("-")}) {
            const ProfileChoice::InForce now = reader.inForce(folder(name));
            found << profile::name(now.server) + (now.scope == ProfileScope::Folder ? QStringLiteral(" (folder)") : QString());
        }
        QCOMPARE(found.join(QStringLiteral(", ")), inForce);
    }

    // Chosen in the shops window for its folder, the profile is in force
    // in every window at the next start, and shown as the folder's.
    void theWindowsShowTheChoiceAndKeepIt()
    {
        Session s;
        const QString folder = s.dir.filePath(QStringLiteral("my shops"));
        writeFile(folder + QStringLiteral("/3001.xml"), kEnchanted);
        openShops(s, folder);
        QCOMPARE(shownIn(Form5), QStringLiteral("enchant, для программы"));
        QCOMPARE(shownIn(Form2), QStringLiteral("enchant, для программы"));
        pick(scopeBox(Form5), QStringLiteral("для этой папки"));
        pick(serverBox(Form5), QStringLiteral("decode"));
        QCOMPARE(Form1->serverProfile(), profile::Server::Decode);
        QCOMPARE(shownIn(Form2), QStringLiteral("decode, для этой папки"));
        QCOMPARE(QSettings(userSettingsPath(), QSettings::IniFormat).value(ProfileChoice::folderKey(folder)).toString(),
                 QStringLiteral("decode"));
        QTRY_VERIFY(scanned());

        s.restart();
        QCOMPARE(Form1->serverProfile(), profile::Server::Decode);
        QCOMPARE(shownIn(Form2), QStringLiteral("decode, для этой папки"));
        // Chosen for the program in the final check: the folder's own goes.
        s.startWith(5);
        whenModal(Form2, [] {
            const auto close = qScopeGuard([] { Form2->reject(); });
            pick(scopeBox(Form2), QStringLiteral("для программы"));
        });
        Form2->check(QString::fromUtf8(kEnchanted), folder + QStringLiteral("/3001.xml"));
        s.restart();
        QCOMPARE(shownIn(Form2), QStringLiteral("decode, для программы"));
        QVERIFY(s.errors.isEmpty());
    }

    // The final check of the same document to a file of the same name, as
    // each family's server loads it; `enchant` as the program always checked.
    void theFinalCheckChecksAsTheServerLoads_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("listed");

        QTest::newRow("enchant") << QStringLiteral("enchant") << QStringLiteral("3001.xml")
                                 << QStringLiteral("Предупреждений нет") << QStringList();
        QTest::newRow("numbered")
            << QStringLiteral("numbered") << QStringLiteral("3001.xml") << QStringLiteral("Предупреждений: 1")
            << QStringList{QStringLiteral("Строка 5: production 1: сервер никогда не читает enchant: уровень заточки "
                                          "\"3\" не учитывается (выдаётся +0)")};
        QTest::newRow("decode") << QStringLiteral("decode") << QStringLiteral("3001.xml")
                                << QStringLiteral("Предупреждений: 1")
                                << QStringList{QStringLiteral("Строка 5: production 1: сервер читает enchantmentLevel, а "
                                                              "не enchant: уровень заточки \"3\" не учитывается (выдаётся +0)")};
        QTest::newRow("numbered, a name that is no shop ID")
            << QStringLiteral("numbered") << QStringLiteral("abc.xml") << QStringLiteral("Ошибок: 1, предупреждений: 0")
            << QStringList{QStringLiteral("Строка 1: сервер прекращает загрузку всех магазинов: имя этого файла — не ID "
                                          "магазина (число до 2147483647)")};
        QTest::newRow("schema") << QStringLiteral("schema") << QStringLiteral("3001.xml")
                                << QStringLiteral("Ошибок: 4, предупреждений: 0")
                                << QStringList{
                                       QStringLiteral("Строка 2: list: сервер отвергает этот файл: в нём не указана схема "
                                                      "(xsi:noNamespaceSchemaLocation у <list>)"),
                                       QStringLiteral("Строка 3: item 1: сервер отвергает этот файл: его схема не "
                                                      "допускает здесь атрибут \"id\""),
                                       QStringLiteral("Строка 4: ingredient 5: сервер отвергает этот файл: его схема не "
                                                      "допускает здесь атрибут \"enchant\""),
                                       QStringLiteral("Строка 5: production 1: сервер отвергает этот файл: его схема не "
                                                      "допускает здесь атрибут \"enchant\"")};
    }
    void theFinalCheckChecksAsTheServerLoads()
    {
        QFETCH(QString, server);
        QFETCH(QString, fileName);
        QFETCH(QString, count);
        QFETCH(QStringList, listed);
        Session s;
        s.startWith(5);
        QString status, countShown, shown;
        QStringList listShown;
        whenModal(Form2, [&] {
            const auto close = qScopeGuard([] { Form2->reject(); });
            // Chosen in the window itself: the list follows at once.
            pick(serverBox(Form2), server);
            status = child<QLabel>(Form2, "xmlStatus")->text();
            countShown = child<QLabel>(Form2, "warningCount")->text();
            shown = shownIn(Form2);
            const auto *list = child<QListWidget>(Form2, "findings");
            for (int row = 0; row < list->count(); ++row)
                listShown << list->item(row)->text();
        });
        Form2->check(QString::fromUtf8(kEnchanted), s.dir.filePath(fileName));
        QCOMPARE(status, QStringLiteral("XML без ошибок"));
        QCOMPARE(countShown, count);
        QCOMPARE(listShown, listed);
        // No shops folder known: chosen for the program.
        QCOMPARE(shown, server + QStringLiteral(", для программы"));
    }

    // The rows of the same folder as each family's server loads it.
    void theShopsRowsFollowTheProfile_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("enchant") << QStringLiteral("enchant")
                                 << QStringList{QStringLiteral("3001.xml||0"), QStringLiteral("abc.xml||0"),
                                                QStringLiteral("sub/3002.xml||0")};
        QTest::newRow("numbered")
            << QStringLiteral("numbered")
            << QStringList{QStringLiteral("3001.xml||1"),
                           QStringLiteral("abc.xml|Строка 1: сервер прекращает загрузку всех магазинов: имя этого файла "
                                          "— не ID магазина (число до 2147483647)|0"),
                           QStringLiteral("sub/3002.xml|Строка 1: сервер пропускает этот файл: он читает только саму "
                                          "папку магазинов, без её подпапок|0")};
        QTest::newRow("long") << QStringLiteral("long")
                              << QStringList{QStringLiteral("3001.xml||1"),
                                             QStringLiteral("abc.xml|Строка 1: сервер пропускает этот файл: его имя — "
                                                            "не ID магазина (число до 2147483647)|0"),
                                             QStringLiteral("sub/3002.xml|Строка 1: сервер пропускает этот файл: он "
                                                            "читает только папку магазинов и её подпапку custom|0")};
        QTest::newRow("exact: every file, whatever its name")
            << QStringLiteral("exact") << QStringList{QStringLiteral("3001.xml||1"), QStringLiteral("abc.xml||0"),
                                                      QStringLiteral("sub/3002.xml||0"), QStringLiteral("trader||0")};
    }
    void theShopsRowsFollowTheProfile()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, rows);
        Session s;
        const QString folder = s.dir.filePath(QStringLiteral("shops"));
        const QByteArray plain = QByteArray(kEnchanted).replace("enchant=\"3\"", "enchant=\"0\"");
        writeFile(folder + QStringLiteral("/3001.xml"), kEnchanted);
        writeFile(folder + QStringLiteral("/abc.xml"), plain);
        writeFile(folder + QStringLiteral("/sub/3002.xml"), plain);
        writeFile(folder + QStringLiteral("/trader"), plain);
        openShops(s, folder);
        pick(serverBox(Form5), server);
        QTRY_VERIFY(scanned());
        QCOMPARE(shopRows(), rows);
        QVERIFY(s.errors.isEmpty());
    }

    // A server that loads every file of its folders: a file of any name
    // added once the folder is shown comes in as a row.
    void everyFileWatchedForExact()
    {
        Session s;
        const QString folder = s.dir.filePath(QStringLiteral("shops"));
        const QByteArray plain = QByteArray(kEnchanted).replace(" enchant=\"3\"", "").replace(" enchant=\"0\"", "");
        writeFile(folder + QStringLiteral("/3001.xml"), plain);
        openShops(s, folder);
        pick(serverBox(Form5), QStringLiteral("exact"));
        QTRY_VERIFY(scanned());
        QCOMPARE(shopRows(), QStringList{QStringLiteral("3001.xml||0")});
        writeFile(folder + QStringLiteral("/notes.txt"), "prices go up in spring\n");
        QTRY_COMPARE(shopRows().size(), 2);
        QVERIFY2(shopRows().constLast().startsWith(QStringLiteral("notes.txt|")), qPrintable(shopRows().constLast()));
    }

    // Opening a file tells what the profile's server would refuse or skip,
    // after the opening, which goes ahead; `enchant` tells nothing new.
    void openingTellsTheServersErrors_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("notices");

        QTest::newRow("enchant") << QStringLiteral("enchant") << QStringList();
        QTest::newRow("numbered") << QStringLiteral("numbered")
                                  << QStringList{QStringLiteral(
                                         "Сервер профиля «numbered» не загрузит файл %1 как написано:\n"
                                         "строка 1: сервер прекращает загрузку всех магазинов: имя этого файла — не ID "
                                         "магазина (число до 2147483647)")};
    }
    void openingTellsTheServersErrors()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, notices);
        Session s;
        s.startWith(5);
        const QString path = s.dir.filePath(QStringLiteral("abc.xml"));
        writeFile(path, kEnchanted);
        s.windows->setServerProfile(*profile::fromName(server));
        Files->openFile(path);
        for (QString &notice : notices)
            notice = notice.arg(QDir::toNativeSeparators(path));
        QCOMPARE(s.notices, notices);
        QVERIFY(shopText()->toPlainText().contains(QStringLiteral("enchant=\"3\"")));
    }

    // A shop ID whose file name the profile's server will not take: asked
    // before the final check; "Нет" writes nothing, "Да" goes on to save.
    void savingUnderANameTheServerSkipsAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void savingUnderANameTheServerSkipsAsks()
    {
        QFETCH(bool, answer);
        Session s;
        s.startWith(5);
        s.windows->setServerProfile(profile::Server::Schema);
        QApplication::setActiveWindow(Form1);
        // The field takes any five characters, as ever.
        QTest::keyClicks(box("opt_shop_id"), QStringLiteral("3001a"));
        QCOMPARE(box("opt_shop_id")->text(), QStringLiteral("3001a"));
        const QString path = s.dir.filePath(QStringLiteral("3001a.xml"));
        setNextFileName(path);
        setNextAnswer(answer);
        if (answer)
            whenModal(Form2, [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton); });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QCOMPARE(s.notices, QStringList{QStringLiteral("Сервер профиля «schema» не возьмёт файл 3001a.xml: сервер "
                                                       "пропускает этот файл: его имя — не цифры и \".xml\" (регистр "
                                                       "важен).\nСохранить всё равно?")});
        QCOMPARE(QFileInfo::exists(path), answer);
        QVERIFY(s.errors.isEmpty());
    }

    // A folder the shops window opens is looked at for the family it
    // suggests: told beside the profile in force, and not when it is the
    // one in force already.
    void aFolderShownSuggestsItsFamily_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("line");
        QTest::newRow("another in force") << QString() << QStringLiteral("Папка похожа на папку сервера «schema»: рядом с магазинами лежит multisell.xsd. Использовать его?");
        QTest::newRow("the one in force") << QStringLiteral("schema") << QString();
    }

    void aFolderShownSuggestsItsFamily()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, line);
        Session s;
        const QString folder = s.dir.filePath(QStringLiteral("shops"));
        writeFile(folder + QStringLiteral("/3001.xml"), kEnchanted);
        writeFile(folder + QStringLiteral("/multisell.xsd"), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>\n");
        if (!chosen.isEmpty())
            ProfileChoice(userSettingsPath()).choose(folder, *profile::fromName(chosen), ProfileScope::Folder);
        openShops(s, folder);
        QTRY_VERIFY(scanned());
        auto *shown = child<QLabel>(Form5, "suggestion");
        if (line.isEmpty()) {
            // The look is off the window's thread: give it the time it would take to tell.
            QTest::qWait(300);
            QVERIFY(!shown->isVisible());
        } else {
            QTRY_COMPARE(shown->text(), line);
            QVERIFY(shown->isVisible());
        }
        QCOMPARE(Form1->serverProfile(), chosen.isEmpty() ? profile::Server::Enchant : profile::Server::Schema);
    }

    // A suggestion shows beside the profile in force, changes nothing until
    // it is taken, and is then the folder's choice.
    void aSuggestionIsTakenOnlyWhenAsked()
    {
        Session s;
        const QString folder = s.dir.filePath(QStringLiteral("shops"));
        writeFile(folder + QStringLiteral("/3001.xml"), kEnchanted);
        openShops(s, folder);
        s.windows->suggestServerProfile(folder, profile::Server::Decode, QStringLiteral("its shops use enchantmentLevel"));
        auto *line = child<QLabel>(Form5, "suggestion");
        auto *use = child<QPushButton>(Form5, "useSuggestion");
        QVERIFY(line->isVisible() && use->isVisible());
        QCOMPARE(line->text(),
                 QStringLiteral("Папка похожа на папку сервера «decode»: its shops use enchantmentLevel. Использовать его?"));
        QCOMPARE(Form1->serverProfile(), profile::Server::Enchant);
        QCOMPARE(shownIn(Form5), QStringLiteral("enchant, для программы"));
        QTest::mouseClick(use, Qt::LeftButton);
        QCOMPARE(Form1->serverProfile(), profile::Server::Decode);
        QCOMPARE(shownIn(Form5), QStringLiteral("decode, для этой папки"));
        QVERIFY(!line->isVisible() && !use->isVisible());
        QTRY_VERIFY(scanned());
        QCOMPARE(ProfileChoice(userSettingsPath()).inForce(folder).server, profile::Server::Decode);
    }
};

QTEST_MAIN(TstServerProfile)
#include "tst_serverprofile.moc"
