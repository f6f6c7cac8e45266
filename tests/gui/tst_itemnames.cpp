// Names where IDs stand, in the editor: the mouse resting on an ID field or
// on an ingredient's or production's id in the shop text shows the item's
// catalog name, or that the catalog has none, and leaves the texts as typed;
// and Ctrl+Enter with no product ID says why in the line under the fields,
// where the add button stays silent.

#include "tests/support/GuiTestSupport.h"
#include "gui/PlainText.h"

using namespace guitest;

namespace {

const QString kShop = QStringLiteral("\n"
                                     "  <!-- Sword -->\n"
                                     "  <item id=\"2\">\n"
                                     "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
                                     "    <ingredient count=\"1\"\n"
                                     "                id='9000' enchant=\"0\"/>\n"
                                     "    <production id=\"3\" count=\"1\" enchant=\"0\"/>\n"
                                     "  </item>\n");

// Where in the shop text's viewport the first `text` after `after` stands,
// in the middle of its first character.
QPoint pointAt(const QString &text, const QString &after)
{
    const qsizetype at = kShop.indexOf(text, kShop.indexOf(after));
    if (at < 0)
        qFatal("no %s in the shop text", qPrintable(text));
    QTextCursor cursor(shopText()->document());
    cursor.setPosition(int(at));
    const QRect left = shopText()->cursorRect(cursor);
    cursor.setPosition(int(at) + 1);
    return QPoint((left.x() + shopText()->cursorRect(cursor).x()) / 2, left.center().y());
}

} // namespace

class TstItemNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }

    // `where` is a field's name, typed `typed`, or "text:ID:after", the
    // shop text at the first ID after `after`; `hint` is what shows, or
    // "own" for the control's own hint.
    void hints_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("product ID in the catalog") << "prod_id" << "57" << "Кусок руды";
        QTest::newRow("slot ID not in the catalog") << "in_id_3" << "9000" << "Предмета 9000 нет в каталоге";
        QTest::newRow("slot ID past 32 bits")
            << "in_id_9" << "99999999999" << "Предмета 99999999999 нет в каталоге";
        QTest::newRow("slot ID that is no number") << "in_id_1" << "57a" << "own";
        QTest::newRow("empty product ID") << "prod_id" << "" << "own";
        QTest::newRow("ingredient in the catalog") << "text:57:ingredient" << "" << "Кусок руды";
        QTest::newRow("ingredient's quote") << "text:\" count:ingredient" << "" << "Кусок руды";
        QTest::newRow("ingredient's id over two lines") << "text:9000:ingredient" << "" << "Предмета 9000 нет в каталоге";
        QTest::newRow("production") << "text:3:production" << "" << "Лёгкий щит";
        QTest::newRow("an item's id is the entry's number") << "text:2:item" << "" << "own";
        QTest::newRow("a count") << "text:100:ingredient" << "" << "own";
    }

    void hints()
    {
        QFETCH(QString, where);
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        Session s;
        s.startWith(60, {{57, QStringLiteral("Кусок руды")}, {3, QStringLiteral("Лёгкий щит")}, {2, QStringLiteral("Меч")}});
        shopText()->setPlainText(kShop);
        const QString description = box("prod_desc")->text();
        QString shown;
        QString own;
        if (where.startsWith(QLatin1String("text:"))) {
            shown = hintAt(shopText()->viewport(), pointAt(where.section(u':', 1, 1), where.section(u':', 2)));
            own = shopText()->toolTip();
        } else {
            QLineEdit *field = box(where);
            field->setText(typed);
            shown = hintAt(field, field->rect().center());
            own = field->toolTip();
            QCOMPARE(field->text(), typed);
        }
        QCOMPARE(shown, hint == QLatin1String("own") ? own : hint);
        QVERIFY(!own.isEmpty());
        // Nothing typed changes: a product ID leaves the description alone.
        QCOMPARE(box("prod_desc")->text(), description);
        QCOMPARE(plainText(shopText()), kShop);
    }

    void ctrlEnterWithoutProductSaysWhy()
    {
        Session s;
        s.startWith(60);
        QLabel *line = child<QLabel>(Form1, "marked");
        const QRect textPlace = shopText()->geometry();
        QApplication::setActiveWindow(Form1);
        QTRY_VERIFY(Form1->isActiveWindow());
        inId(1)->setFocus();
        inId(1)->setText(QStringLiteral("5"));

        // The button: silent, as ever.
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        QVERIFY(!line->isVisible());
        QVERIFY(plainText(shopText()).isEmpty());

        QTest::keyClick(inId(1), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Запись не добавлена: нет ID продукта. "
                                              "Впишите его или выберите в каталоге (F4 в поле ID)"));
        QVERIFY(plainText(shopText()).isEmpty());
        QVERIFY(shopText()->geometry() != textPlace); // the line takes the top of its place
        QVERIFY(s.errors.isEmpty());

        // Gone once the product ID is typed; then Ctrl+Enter adds.
        box("prod_id")->setText(QStringLiteral("7"));
        QVERIFY(!line->isVisible());
        QCOMPARE(shopText()->geometry(), textPlace);
        QTest::keyClick(inId(1), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(plainText(shopText()).contains(QStringLiteral("<production id=\"7\"")));
        QVERIFY(!line->isVisible());

        // Over an entry being changed, the reason stands in for the marking
        // while it is said, and the marking comes back after.
        QTextCursor cursor = shopText()->textCursor();
        cursor.setPosition(int(plainText(shopText()).indexOf(QStringLiteral("production"))));
        shopText()->setTextCursor(cursor);
        QTest::keyClick(inId(1), Qt::Key_E, Qt::ControlModifier);
        const QString marking = line->text();
        QVERIFY(marking.contains(QStringLiteral("item id=\"1\"")));
        box("prod_id")->clear();
        QTest::keyClick(inId(1), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(line->text().startsWith(QStringLiteral("Запись не добавлена")));
        box("prod_id")->setText(QStringLiteral("8"));
        QCOMPARE(line->text(), marking);
        QVERIFY(line->isVisible());
    }
};

QTEST_MAIN(TstItemNames)
#include "tst_itemnames.moc"
