// The editor writing for each family of servers: an entry composed, saved,
// opened, taken into the fields and put back gives the same bytes again;
// the level fields where the servers read no level; the command that brings
// the shop text to the profile's form, one step of undo, its losses told.

#include "tests/support/FileTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ShopTexts.h"
#include "gui/PlainText.h"

#include <QFileDialog>

using namespace guitest;
using filetest::readAll;
using profile::Server;

// Lets the enum travel through the test tables, in addColumn<Server>() and QFETCH. The macro
// specialises a Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(profile::Server)

namespace {

const auto kCtrl = Qt::KeyboardModifiers(Qt::ControlModifier);
const auto kCtrlShift = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);

// The start tag expected for the schema profile. It is compared with the bytes of the file and
// with the tag kept in the editor's state, so it must match to the character.
const QString kReference = QStringLiteral("<list xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                          "xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\">");

// Saves the shop to `path` through the save dialog and the final check's Done.
void save(const QString &path)
{
    // Handlers are armed from the outside in: the one for the dialog before the click, the one for
    // the final check before the dialog is accepted. By the time the click returns, both have run
    // and the file can be read.
    whenModal(Files->saveDialog(), [path] {
        whenModal(Form2, [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton); });
        Files->saveDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(Files->saveDialog())->accept();
    });
    QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
}

// Puts the cursor before the first occurrence of `text` and gives the shop text the focus, as the
// shortcuts act on the entry at the cursor. The text must occur in the shop: otherwise indexOf()
// yields -1, which is no position.
void cursorAt(const QString &text)
{
    QTextCursor cursor = shopText()->textCursor();
    cursor.setPosition(int(plainText(shopText()).indexOf(text)));
    shopText()->setTextCursor(cursor);
    focusOn(shopText());
}

// The production's level field and one for each ingredient slot. Slots count from 1 to kSlotCount
// inclusive, as the names of the fields do.
QStringList levelFields()
{
    QStringList names{QStringLiteral("prod_ench")};
    for (int n = 1; n <= shop::kSlotCount; ++n)
        names << QStringLiteral("in_ench_%1").arg(n);
    return names;
}

} // namespace

// The tests choose the server profile after startWith() and before any text is entered, then drive
// the editor by its shortcuts: Ctrl+E takes an entry into the fields, Ctrl+Shift+E puts it back,
// Ctrl+Shift+T converts the shop and Ctrl+Shift+D duplicates an entry.
class TstServerForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    // Each row: the profile, the level typed (where its fields take one),
    // the entry as written, and the list's start tag.
    void roundTrip_data()
    {
        QTest::addColumn<Server>("server");
        // A null level means that the profile has no level to type and its fields are disabled.
        // That is not the same as "0", which is typed and then written or left out as the profile
        // demands.
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("list");
        // Builds the entry as it stands in the file, with "\r\n". Each argument brings its own
        // leading space, so an empty one leaves a clean tag such as "<item>".
        const auto entry = [](const QString &item, const QString &ingredient, const QString &production) {
            return QStringLiteral("  <item%1>\r\n    <ingredient id=\"57\" count=\"100\"%2/>\r\n"
                                  "    <production id=\"12\" count=\"1\"%3/>\r\n  </item>\r\n")
                .arg(item, ingredient, production);
        };
        const QString numbered = QStringLiteral(" id=\"1\"");
        // This profile writes a level even when it is 0, as the ingredient shows.
        QTest::newRow("enchant") << Server::Enchant << "3"
                                 << entry(numbered, QStringLiteral(" enchant=\"0\""), QStringLiteral(" enchant=\"3\""))
                                 << "<list>";
        // Only the production carries the attribute: the ingredient's level is 0, and this profile
        // leaves a zero out.
        QTest::newRow("decode, +3") << Server::Decode << "3"
                                    << entry(numbered, QString(), QStringLiteral(" enchantmentLevel=\"3\"")) << "<list>";
        QTest::newRow("decode, +0 left out") << Server::Decode << "0" << entry(numbered, QString(), QString()) << "<list>";
        // The one row without an item id, and the one whose list tag names the schema.
        QTest::newRow("schema") << Server::Schema << QString() << entry(QString(), QString(), QString()) << kReference;
        // Three profiles share one written form, numbered and without levels. The row is named
        // after the profile, so a failure tells which one broke.
        for (const Server server : {Server::Numbered, Server::Long, Server::Exact})
            QTest::newRow(qPrintable(profile::name(server))) << server << QString() << entry(numbered, QString(), QString()) << "<list>";
    }

    void roundTrip()
    {
        QFETCH(Server, server);
        QFETCH(QString, level);
        QFETCH(QString, entry);
        QFETCH(QString, list);
        Session s;
        s.startWith(200);
        s.windows->setServerProfile(server);
        // Covers the production and all slots, as one field left enabled would accept a level that
        // is never written.
        for (const QString &name : levelFields())
            QCOMPARE(box(name)->isEnabled(), !level.isNull());
        // A disabled field has to tell why: its tooltip names the profile.
        if (level.isNull())
            QVERIFY(box("prod_ench")->toolTip().contains(profile::name(server)));

        box("opt_shop_id")->setText(QStringLiteral("3001"));
        box("prod_id")->setText(QStringLiteral("12"));
        box("prod_desc")->setText(QStringLiteral("Sword"));
        if (!level.isNull())
            box("prod_ench")->setText(level);
        inId(1)->setText(QStringLiteral("57"));
        inCount(1)->setText(QStringLiteral("100"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);

        const QString path = s.dir.filePath(QStringLiteral("3001.xml"));
        save(path);
        const QByteArray written = readAll(path);
        // The line breaks around the entry are part of the check: a blank line after the list tag
        // and another before "</list>". On failure the whole file is printed.
        QVERIFY2(written.contains(QStringLiteral("\r\n%1\r\n\r\n  <!-- Sword -->\r\n%2\r\n</list>\r\n").arg(list, entry).toUtf8()),
                 written.constData());

        Files->openFile(path);
        const QString opened = plainText(shopText());
        // The cursor is set on a line inside the entry, not on its first one: Ctrl+E has to find
        // the entry around it.
        cursorAt(QStringLiteral("<production"));
        QTest::keyClick(shopText(), Qt::Key_E, kCtrl);
        QCOMPARE(box("prod_id")->text(), QStringLiteral("12"));
        QCOMPARE(inCount(1)->text(), QStringLiteral("100"));
        // With no level in the text the field shows "0", also where the field is disabled.
        QCOMPARE(box("prod_ench")->text(), level.isNull() ? QStringLiteral("0") : level);
        // Nothing was changed in the fields, so putting the entry back must not alter a single
        // character of the text.
        QTest::keyClick(shopText(), Qt::Key_E, kCtrlShift);
        QCOMPARE(plainText(shopText()), opened);
        save(path);
        // Closes the circle: what was opened, taken out and put back is saved as the same bytes.
        QCOMPARE(readAll(path), written);
        QCOMPARE(s.errors, QStringList());
    }

    // Each row: the profile, the shop text before and after the command,
    // the list's start tag after, a loss the notice names (empty: none is
    // told), and the counter after.
    void convert_data()
    {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("listTag");
        QTest::addColumn<QString>("loss");
        QTest::addColumn<int>("counter");
        // Level 5 gives the conversion something to lose. With 0 in both entries there would be no
        // loss to tell.
        const QString shield5 = QString(shoptexts::kShield).replace(QStringLiteral("enchant=\"0\""), QStringLiteral("enchant=\"5\""));
        const QString ours = shoptexts::kSword + shield5;
        const QString schema = QStringLiteral("\n  <!-- Sword -->\n  <item>\n    <ingredient id=\"57\" count=\"100\"/>\n"
                                              "    <production id=\"12\" count=\"1\"/>\n  </item>\n"
                                              "\n  <!-- Shield -->\n  <item>\n    <production id=\"13\" count=\"1\"/>\n  </item>\n");
        QTest::newRow("schema: ids and levels out, the level lost told, the schema named")
            << Server::Schema << ours << schema << kReference
            << QStringLiteral("строка 10: production enchant=\"5\" отброшен: серверы профиля schema его никогда не читают") << 0;
        // The order of the two replacements matters: the zeros go first. Renamed first, they would
        // no longer match the pattern and would stay in the expected text. Dropping a zero is no
        // loss, so no notice is expected.
        QTest::newRow("decode: enchantmentLevel, 0 left out")
            << Server::Decode << ours
            << QString(ours).replace(QStringLiteral(" enchant=\"0\""), QString()).replace(QStringLiteral("enchant="), QStringLiteral("enchantmentLevel="))
            << QString() << QString() << 2;
        // The entries have no ids here and get 1 and 2 in order, which leaves the counter at 2.
        // The Shield comes back with level 0, since the schema's form no longer holds the 5.
        QTest::newRow("enchant: back from the schema's form, numbered, the counter after them")
            << Server::Enchant << schema << shoptexts::kSword + shoptexts::kShield << QString() << QString() << 2;
    }

    void convert()
    {
        QFETCH(Server, server);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, listTag);
        QFETCH(QString, loss);
        QFETCH(int, counter);
        Session s;
        s.startWith(200);
        s.windows->setServerProfile(server);
        // setPlainText() also clears the undo history, so the one step available later is that of
        // the command.
        shopText()->setPlainText(before);
        cursorAt(QStringLiteral("<item"));
        QTest::keyClick(shopText(), Qt::Key_T, kCtrlShift);
        QCOMPARE(s.errors, QStringList());
        QCOMPARE(plainText(shopText()), after);
        // The start tag is kept in the editor's state and not in the shop text, so it needs a
        // check of its own, here and after each undo and redo.
        QCOMPARE(Form1->state().listTag, listTag);
        QCOMPARE(Form1->itemCounter(), counter);
        QVERIFY(Form1->shopNote().contains(QStringLiteral("Ctrl+Z")));
        if (loss.isEmpty()) {
            QCOMPARE(s.notices, QStringList());
        } else {
            QCOMPARE(s.notices.size(), 1);
            QVERIFY2(s.notices.constFirst().contains(loss), qPrintable(s.notices.constFirst()));
        }

        // One step: Ctrl+Z takes the text and the tag back whole, Ctrl+Y brings both.
        QTest::keyClick(shopText(), Qt::Key_Z, kCtrl);
        QCOMPARE(plainText(shopText()), before);
        // The tag has to go back together with the text. Otherwise the old entries would be saved
        // under the new form's list tag.
        QCOMPARE(Form1->state().listTag, QString());
        QTest::keyClick(shopText(), Qt::Key_Y, kCtrl);
        QCOMPARE(plainText(shopText()), after);
        QCOMPARE(Form1->state().listTag, listTag);

        // Once in the form, the command has nothing to do and says so.
        QTest::keyClick(shopText(), Qt::Key_T, kCtrlShift);
        QCOMPARE(plainText(shopText()), after);
        QVERIFY(Form1->shopNote().contains(QStringLiteral("менять нечего")));
    }

    // What the fields do not hold of an entry stays through Ctrl+E and
    // Ctrl+Shift+E: an entry without an id, a kept chance and maintainIngredient.
    void anEntryOfAnotherFormPutBack()
    {
        Session s;
        s.startWith(200);
        s.windows->setServerProfile(Server::Decode);
        // Three things here have no place in the fields: the missing item id, maintainIngredient
        // and the chance. Rebuilding the entry from the fields alone would lose them.
        const QString entry = QStringLiteral("\n  <!-- Sword -->\n  <item>\n"
                                             "    <ingredient id=\"57\" count=\"100\" maintainIngredient=\"true\"/>\n"
                                             "    <production id=\"12\" count=\"1\" enchantmentLevel=\"2\" chance=\"50\"/>\n  </item>\n");
        shopText()->setPlainText(entry);
        cursorAt(QStringLiteral("<item"));
        QTest::keyClick(shopText(), Qt::Key_E, kCtrl);
        QCOMPARE(box("prod_ench")->text(), QStringLiteral("2"));
        QVERIFY(child<QLabel>(Form1, "marked")->text().contains(QStringLiteral("без item id")));
        // One real change, so that Ctrl+Shift+E has something to write while everything else must
        // stay.
        box("prod_count")->setText(QStringLiteral("3"));
        QTest::keyClick(shopText(), Qt::Key_E, kCtrlShift);
        QCOMPARE(s.errors, QStringList());
        // The pattern includes the closing quote, so it matches the production's count="1" and not
        // the ingredient's count="100".
        QCOMPARE(plainText(shopText()), QString(entry).replace(QStringLiteral("count=\"1\""), QStringLiteral("count=\"3\"")));
    }

    // Duplicated, an entry without an id is copied as it stands: the
    // counter keeps its number for the next entry that has one.
    void anEntryWithoutAnIdDuplicated()
    {
        Session s;
        s.startWith(200);
        s.windows->setServerProfile(Server::Schema);
        const QString entry = QStringLiteral("\n  <!-- Sword -->\n  <item>\n"
                                             "    <ingredient id=\"57\" count=\"100\"/>\n"
                                             "    <production id=\"12\" count=\"1\"/>\n  </item>\n");
        shopText()->setPlainText(entry);
        // Read after the text is set, since only the effect of the duplication is of interest.
        const std::int32_t counter = Form1->itemCounter();
        cursorAt(QStringLiteral("<item"));
        QTest::keyClick(shopText(), Qt::Key_D, kCtrlShift);
        QCOMPARE(s.errors, QStringList());
        // The copy follows the entry directly. The leading newline of the entry supplies the blank
        // line between the two.
        QCOMPARE(plainText(shopText()), entry + entry);
        QCOMPARE(Form1->itemCounter(), counter);
        // The duplication is one step of undo.
        QTest::keyClick(shopText(), Qt::Key_Z, kCtrl);
        QCOMPARE(plainText(shopText()), entry);
    }

    void convertRefusesABrokenShop()
    {
        Session s;
        s.startWith(200);
        s.windows->setServerProfile(Server::Schema);
        // The closing tag is misspelt, so the second item is never closed properly.
        const QString broken = shoptexts::kSword + QStringLiteral("\n  <item id=\"2\">\n  </itm>\n");
        shopText()->setPlainText(broken);
        cursorAt(QStringLiteral("<item"));
        QTest::keyClick(shopText(), Qt::Key_T, kCtrlShift);
        QCOMPARE(s.errors.size(), 1);
        QVERIFY2(s.errors.constFirst().contains(QStringLiteral("Не удаётся преобразовать: не правильный XML: строка 9, столбец 8")), qPrintable(s.errors.constFirst()));
        QCOMPARE(plainText(shopText()), broken);
        // A refused command leaves no empty step behind, which Ctrl+Z would otherwise appear to do
        // nothing with.
        QVERIFY(!shopText()->document()->isUndoAvailable());
    }
};

QTEST_MAIN(TstServerForms)
#include "tst_serverforms.moc"
