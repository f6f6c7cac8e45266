// The commands on whole entries of a shop text: the exact text after each
// (delete, duplicate, move up and down, renumber) on the first, the middle,
// the last and hand-edited entries, where the cursor goes, what is refused
// and why; and finding an entry by its id.

#include "core/base/AppError.h"
#include "core/shop/EntryCommands.h"
#include "core/shop/EntryComposer.h"
#include "tests/support/ShopTexts.h"

#include <QtTest>

using namespace entrycommands;

namespace {

// The cursor's place in a fixture text.
constexpr QChar kCursor = u'^';

// Entries as the composer writes them, each with its empty line before.
using shoptexts::kShield;
using shoptexts::kSword;
const QString kBow = QStringLiteral("\n"
                                    "  <!-- Bow -->\n"
                                    "  <item id=\"3\">\n"
                                    "    <ingredient id=\"5\" count=\"2\" enchant=\"0\"/>\n"
                                    "    <production id=\"14\" count=\"1\" enchant=\"0\"/>\n"
                                    "  </item>\n");

// `text` with the first `from` replaced by `to`.
QString with(const QString &text, const QString &from, const QString &to)
{
    const qsizetype at = text.indexOf(from);
    return at < 0 ? QStringLiteral("<no %1>").arg(from) : QString(text).replace(at, from.size(), to);
}

QString renumbered(const QString &entry, int from, int to)
{
    return with(entry, QStringLiteral("<item id=\"%1\">").arg(from), QStringLiteral("<item id=\"%1\">").arg(to));
}

} // namespace

class TstEntryCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixtures are the composer's own shape.
    void theFixturesAreWhatTheComposerWrites()
    {
        shop::Slots ingredients;
        ingredients.fill(shop::clearedSlot());
        const shop::Product shield{QStringLiteral("13"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Shield")};
        QString text;
        shop::appendLines(text, shop::composeEntry(shield, ingredients, 2));
        QCOMPARE(text, kShield);
    }

    // Each row: the command, the text with the cursor marked before, and the
    // text with the cursor marked after, or the message refusing.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("error");

        const QString shop = kSword + kShield + kBow;
        const QString inSword = with(kSword, QStringLiteral("count=\"100\""), QStringLiteral("count=\"1^00\""));
        const QString inBow = with(kBow, QStringLiteral("<!-- Bow"), QStringLiteral("<!-- B^ow"));
        const QString inShield = with(kShield, QStringLiteral("</item>"), QStringLiteral("</item>^"));
        // The first, with the cursor at its line's start, a middle and the last entry.
        QTest::newRow("delete the first") << "delete" << inSword + kShield + kBow
                                          << QStringLiteral("\n^") + kShield.sliced(1) + kBow << QString();
        QTest::newRow("delete the middle") << "delete" << kSword + inShield + kBow
                                           << kSword + u'\n' + u'^' + kBow.sliced(1) << QString();
        QTest::newRow("delete the last: the cursor ends the one before")
            << "delete" << kSword + kShield + inBow << kSword + kShield.chopped(1) + u'^' + u'\n' << QString();
        QTest::newRow("delete the only entry") << "delete" << inSword << QStringLiteral("^") << QString();
        QTest::newRow("delete the last, the text's end open")
            << "delete" << (kSword + inBow).chopped(1) << kSword.chopped(1) + u'^' + u'\n' << QString();

        QTest::newRow("duplicate the first") << "duplicate" << inSword + kShield
                                             << kSword + renumbered(inSword, 1, 9) + kShield << QString();
        QTest::newRow("duplicate the last, the text's end open")
            << "duplicate" << (kSword + inBow).chopped(1) << (kSword + kBow + renumbered(inBow, 3, 9)).chopped(1) << QString();
        QTest::newRow("duplicate, the cursor in the id") << "duplicate"
                                                         << with(kShield, QStringLiteral("id=\"2\""), QStringLiteral("id=\"2^\""))
                                                         << kShield + with(kShield, QStringLiteral("id=\"2\""), QStringLiteral("id=\"9^\""))
                                                         << QString();

        QTest::newRow("down, the first") << "down" << inSword + kShield + kBow << kShield + inSword + kBow << QString();
        QTest::newRow("up, the last") << "up" << kSword + kShield + inBow << kSword + inBow + kShield << QString();
        QTest::newRow("up, the last, the text's end open")
            << "up" << (kSword + inBow).chopped(1) << inBow + kSword.chopped(1) << QString();
        QTest::newRow("up, the first") << "up" << inSword + kShield << QString()
                                       << QStringLiteral("Запись уже первая: выше неё записей нет");
        QTest::newRow("down, the last") << "down" << kSword + inBow << QString()
                                        << QStringLiteral("Запись уже последняя: ниже неё записей нет");

        QTest::newRow("renumber, the cursor after changed ids")
            << "renumber" << renumbered(kSword, 1, 15) + renumbered(kShield, 2, 7) + renumbered(inBow, 3, 100)
            << kSword + kShield + inBow << QString();
        QTest::newRow("renumber, the cursor in a longer id")
            << "renumber" << kSword + kShield + with(kBow, QStringLiteral("id=\"3\""), QStringLiteral("id=\"20^0\"")) + kBow
            << kSword + kShield + with(kBow, QStringLiteral("id=\"3\""), QStringLiteral("id=\"3^\"")) + renumbered(kBow, 3, 4)
            << QString();

        // Hand-edited entries: no comment, single quotes, another attribute,
        // blanks after </item>, no empty line before; and one sharing its
        // line with other text, which is handled as its span alone.
        const QString hand = QStringLiteral("    <item note=\"x\" id = '40'><production id='5' count='1' enchant='0'/></item>  \n");
        const QString inHand = with(hand, QStringLiteral("id='5'"), QStringLiteral("id='^5'"));
        QTest::newRow("delete a hand-edited entry") << "delete" << kSword + inHand + kBow
                                                    << kSword + u'\n' + u'^' + kBow.sliced(1) << QString();
        QTest::newRow("delete a hand-edited first entry: the empty line after it stays")
            << "delete" << inHand + kBow << QStringLiteral("\n^") + kBow.sliced(1) << QString();
        QTest::newRow("duplicate a hand-edited entry")
            << "duplicate" << kSword + inHand << kSword + hand + with(inHand, QStringLiteral("'40'"), QStringLiteral("'9'"))
            << QString();
        QTest::newRow("move a hand-edited entry up") << "up" << kSword + inHand + kBow
                                                     << u'\n' + inHand.chopped(1) + kSword + kBow << QString();
        QTest::newRow("renumber, a hand-edited entry among them")
            << "renumber" << renumbered(kSword, 1, 6) + inHand + kBow
            << kSword + with(inHand, QStringLiteral("'40'"), QStringLiteral("'2'")) + kBow << QString();
        const QString shared = QStringLiteral("x<!--a--><item id=\"4\"><production id=\"5\" count=\"1\" enchant=\"0\"/>^</item>y");
        QTest::newRow("delete an entry sharing its line") << "delete" << shared << QStringLiteral("x^y") << QString();
        QTest::newRow("duplicate an entry sharing its line")
            << "duplicate" << shared
            << QStringLiteral("x<!--a--><item id=\"4\"><production id=\"5\" count=\"1\" enchant=\"0\"/></item>"
                              "<!--a--><item id=\"9\"><production id=\"5\" count=\"1\" enchant=\"0\"/>^</item>y")
            << QString();

        // Refusals: Ctrl+E's reasons, and the commands' own.
        const QString outside = QStringLiteral("Курсор не в записи магазина: поставьте его в запись, от строки комментария до </item>");
        for (const char *command : {"delete", "duplicate", "up", "down"})
            QTest::newRow(qPrintable(QStringLiteral("%1 between entries").arg(QLatin1String(command))))
                << command << kSword + u'^' + kShield << QString() << outside;
        const QString broken = with(kShield, QStringLiteral("enchant=\"0\"/>"), QStringLiteral("enchant=\"0\">"));
        QTest::newRow("delete a broken entry") << "delete" << kSword + with(broken, QStringLiteral("Shield"), QStringLiteral("^Shield"))
                                               << QString()
                                               << QStringLiteral("Запись — не правильный XML: строка 11, столбец 9: Opening and ending tag mismatch.");
        QTest::newRow("down past a broken entry") << "down" << inSword + broken << QString()
                                                  << QStringLiteral("Запись — не правильный XML: строка 11, столбец 9: Opening and ending tag mismatch.");
        QTest::newRow("renumber with a broken entry") << "renumber" << inSword + broken + kBow << QString()
                                                      << QStringLiteral("Запись — не правильный XML: строка 11, столбец 9: Opening and ending tag mismatch.");
        const QString noId = with(kShield, QStringLiteral("<item id=\"2\">"), QStringLiteral("<item>"));
        // The servers that number entries in order have none: the copy is the entry as it stands.
        QTest::newRow("duplicate an entry without an id")
            << "duplicate" << kSword + with(noId, QStringLiteral("Shield"), QStringLiteral("^Shield"))
            << kSword + noId + with(noId, QStringLiteral("Shield"), QStringLiteral("^Shield")) << QString();
        QTest::newRow("renumber with an entry without an id") << "renumber" << kSword + noId + u'^' << QString()
                                                              << QStringLiteral("У записи нет атрибута id: <item> в строке 9");
        QTest::newRow("renumber no entries") << "renumber" << QStringLiteral("\n  <!-- nothing -->^\n") << QString()
                                             << QStringLiteral("В магазине нет записей: нумеровать нечего");
    }

    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, error);
        const qsizetype cursor = before.indexOf(kCursor);
        QVERIFY(cursor >= 0);
        const QString text = QString(before).remove(cursor, 1);
        try {
            Edit edit;
            if (command == u"delete")
                edit = remove(text, cursor);
            else if (command == u"duplicate")
                edit = duplicate(text, cursor, 9);
            else if (command == u"up" || command == u"down")
                edit = move(text, cursor, command == u"up" ? Direction::Up : Direction::Down);
            else
                edit = renumber(text, cursor).edit;
            QVERIFY2(error.isEmpty(), "done where it should be refused");
            QCOMPARE(QString(edit.text).insert(edit.cursor, kCursor), after);
        } catch (const AppError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    void renumberCountsTheEntries()
    {
        const QString text = renumbered(kSword, 1, 8) + renumbered(kShield, 2, 8) + kBow;
        const Renumbered result = renumber(text, 0);
        QCOMPARE(result.count, 3);
        QCOMPARE(result.edit.text, kSword + kShield + kBow);
        // Moving down and up again gives the text back.
        const Edit down = move(kSword + kShield + kBow, 3, Direction::Down);
        QCOMPARE(move(down.text, down.cursor, Direction::Up), (Edit{kSword + kShield + kBow, 3}));
    }

    void findEntry_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("error");
        QTest::newRow("by its id") << "2" << "<item id=\"2\"" << QString();
        QTest::newRow("blanks around") << " 3 " << "<item id=\"3\"" << QString();
        QTest::newRow("the same number written otherwise") << "0040" << "<item note" << QString();
        QTest::newRow("an id that is not a number") << "x-1" << "<item id='x-1'" << QString();
        QTest::newRow("no such entry") << "4" << QString() << QStringLiteral("В магазине нет записи item id=\"4\"");
        QTest::newRow("no id given") << "  " << QString() << QStringLiteral("Не указан номер записи: введите id её <item>");
    }

    void findEntry()
    {
        QFETCH(QString, id);
        QFETCH(QString, at);
        QFETCH(QString, error);
        // <items> is no entry; a broken entry elsewhere does not stand in the way.
        const QString text = QStringLiteral("<items id=\"2\"/>") + kSword + kShield + kBow.chopped(8)
                             + QStringLiteral("  <item note=\"x\" id = '40'/>\n  <item id='x-1'/>\n");
        try {
            const qsizetype found = entrycommands::findEntry(text, id);
            QVERIFY2(error.isEmpty(), "found where it should be refused");
            QCOMPARE(found, text.indexOf(at));
        } catch (const AppError &e) {
            QCOMPARE(e.message(), error);
        }
    }
};

QTEST_GUILESS_MAIN(TstEntryCommands)
#include "tst_entrycommands.moc"
