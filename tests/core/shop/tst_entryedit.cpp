// An entry of the shop text taken into the fields and written back in its
// place: which entry the cursor is in, what the fields get, what is refused
// and why, and the exact text after the replace.

#include "core/base/AppError.h"
#include "core/format/ProfileForm.h"
#include "core/shop/EntryEdit.h"

#include <QtTest>

using namespace entryedit;

namespace {

// The cursor's place in a fixture text.
constexpr QChar kCursor = u'^';

const QString kShop = QStringLiteral("\n"
                                     "  <!-- Sword -->\n"
                                     "  <item id=\"1\">\n"
                                     "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
                                     "    <ingredient id=\"91\" count=\"5\" enchant=\"0\"/>\n"
                                     "    <production id=\"12\" count=\"1\" enchant=\"0\"/>\n"
                                     "  </item>\n"
                                     "\n"
                                     "  <!-- Shield -->\n"
                                     "  <item id=\"2\">\n"
                                     "    <production id=\"13\" count=\"1\" enchant=\"0\"/>\n"
                                     "  </item>\n");

// The fields as one line: the product, then each slot that is not cleared.
QString fieldsOf(const TakenEntry &entry)
{
    // The four-argument arg() fills its places in one pass, so a percent sign inside a value is
    // not taken for a place marker.
    const shop::Product &p = entry.product;
    QString out = QStringLiteral("%1 %2 %3 '%4'").arg(p.id, p.count, p.ench, p.desc);
    for (const shop::Slot &slot : entry.ingredients) {
        // Cleared slots are skipped without leaving a mark, so the string shows the order of the
        // ingredients but not which slot each is in. The first fixture entry gives "12 1 0 'Sword'
        // | 57 100 0 | 91 5 0".
        if (slot != shop::clearedSlot())
            out += QStringLiteral(" | %1 %2 %3").arg(slot.id, slot.count, slot.ench);
    }
    return out;
}

// `text` with `from` replaced, once, by `to`.
QString with(const QString &text, const QString &from, const QString &to)
{
    // Only the first match changes, so a pattern must be long enough to name its place. When
    // nothing matches, the null string carries no cursor mark, and a row built from it fails at
    // the cursor check instead of testing an unedited text.
    const qsizetype at = text.indexOf(from);
    return at < 0 ? QString() : QString(text).replace(at, from.size(), to);
}

} // namespace

// One data-driven test carries most of the checks: take() reads the entry around the cursor,
// replacement() writes it back with a new count, and a second take() must read the same thing from
// the result. Refused rows stop at the AppError that the first take() throws.
class TstEntryEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the shop text with the cursor marked, the fields taken (or
    // the message refusing), and the text after the product's count is made
    // 7 and the fields are put back.
    void takeAndReplace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("fields");
        // An empty error means the entry must be taken. Otherwise the text here must equal the
        // whole message, and the fields and after columns are not looked at.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("after");

        // The product id belongs to the pattern because count="1" stands in both entries; without
        // it the Shield text below would change Sword instead.
        const QString swordAfter = with(kShop, QStringLiteral("\"12\" count=\"1\""), QStringLiteral("\"12\" count=\"7\""));
        const QString shieldAfter = with(kShop, QStringLiteral("\"13\" count=\"1\""), QStringLiteral("\"13\" count=\"7\""));
        const QString swordFields = QStringLiteral("12 1 0 'Sword' | 57 100 0 | 91 5 0");
        QTest::newRow("plain, cursor in an ingredient")
            << with(kShop, QStringLiteral("count=\"100\""), QStringLiteral("count=\"1^00\"")) << swordFields << QString()
            << swordAfter;
        QTest::newRow("cursor at the start of the comment line")
            << with(kShop, QStringLiteral("  <!-- Sword"), QStringLiteral("^  <!-- Sword")) << swordFields << QString()
            << swordAfter;
        // The place right behind the closing tag still counts as inside. One character further, on
        // the blank line, the "cursor between entries" row expects a refusal.
        QTest::newRow("cursor just after </item>")
            << with(kShop, QStringLiteral("</item>\n\n"), QStringLiteral("</item>^\n\n")) << swordFields << QString()
            << swordAfter;
        // Both texts lose their last newline, so the entry ends where the text does, and the
        // replace must not add a line end of its own.
        QTest::newRow("the last entry, the text's end open")
            << with(kShop, QStringLiteral("<production id=\"13\""), QStringLiteral("<production ^id=\"13\"")).chopped(1)
            << QStringLiteral("13 1 0 'Shield'") << QString() << shieldAfter.chopped(1);
        // The description comes back empty, yet the written entry gains a comment line with
        // nothing between its two spaces. The item id stays "007" as a string; read as a number it
        // would lose its zeros.
        QTest::newRow("without a comment, an id as written")
            << QStringLiteral("<list>\n  <item id=\"007\">\n    <production id=\"3\" count=\"2\" enchant=\"1\"/>\n^  </item>\n</list>\n")
            << QStringLiteral("3 2 1 ''") << QString()
            << QStringLiteral("<list>\n  <!--  -->\n  <item id=\"007\">\n    <production id=\"3\" count=\"7\" enchant=\"1\"/>\n  </item>\n</list>\n");
        // Writing always gives the standard layout: double quotes, ingredients before the
        // production, one element a line. The x and y around the entry stay attached to it, which
        // shows that the replaced range ends exactly at the closing tag. The entity goes through
        // the fields undecoded, since decoding and writing it raw would break the XML.
        QTest::newRow("one line, single quotes, production first, an entity kept")
            << QStringLiteral("x<!--a&b--><item id='3'><production id='4' count='1' enchant='0'/>"
                              "<ingredient id='5&amp;' count='2' enchant='0'/>^</item>y")
            << QStringLiteral("4 1 0 'a&b' | 5&amp; 2 0") << QString()
            << QStringLiteral("x  <!-- a&b -->\n  <item id=\"3\">\n    <ingredient id=\"5&amp;\" count=\"2\" enchant=\"0\"/>\n"
                              "    <production id=\"4\" count=\"7\" enchant=\"0\"/>\n  </item>y");

        // The extra attribute does not show in the fields; it travels in entry.kept and comes out
        // after enchant with its own single quotes.
        QTest::newRow("an attribute the fields do not hold, kept")
            << with(kShop, QStringLiteral("\"12\" count=\"1\" enchant=\"0\""), QStringLiteral("\"12\" count=\"1\" enchant=\"0\" chance='50'^"))
            << swordFields << QString()
            << with(swordAfter, QStringLiteral("\"12\" count=\"7\" enchant=\"0\""), QStringLiteral("\"12\" count=\"7\" enchant=\"0\" chance='50'"));
        // A missing enchant has a default, unlike a missing count, which a later row expects to be
        // refused.
        QTest::newRow("an ingredient without its enchant: 0, written")
            << with(kShop, QStringLiteral("\"91\" count=\"5\" enchant=\"0\""), QStringLiteral("\"91\" ^count=\"5\""))
            << swordFields << QString() << swordAfter;

        const QString refused = QStringLiteral("Эту запись нельзя взять в поля: ");
        QTest::newRow("a namespace declaration")
            << with(kShop, QStringLiteral("<item id=\"1\">"), QStringLiteral("<item id=\"1\" xmlns:x=\"urn:x\">^")) << QString()
            << refused + QStringLiteral("лишний атрибут у <item>") << QString();
        // The pattern with two newlines fits only the first entry, so the foreign element lands in
        // Sword.
        QTest::newRow("a foreign element")
            << with(kShop, QStringLiteral("  </item>\n\n"), QStringLiteral("    <extra/>^\n  </item>\n\n")) << QString()
            << refused + QStringLiteral("элемент <extra>") << QString();
        // Ten ingredients are one more than the fields can hold, so the entry is refused rather
        // than cut to nine.
        QString ten = QStringLiteral("  <!-- Ten -->\n  <item id=\"9\">\n");
        for (int n = 1; n <= 10; ++n)
            ten += QStringLiteral("    <ingredient id=\"%1\" count=\"1\" enchant=\"0\"/>\n").arg(n);
        ten += QStringLiteral("    <production id=\"20\" count=\"1\" enchant=\"0\"/>\n  ^</item>\n");
        QTest::newRow("ten ingredients") << ten << QString()
                                         << refused + QStringLiteral("в ней больше девяти ингредиентов") << QString();
        QTest::newRow("an ingredient without its count")
            << with(kShop, QStringLiteral("\"91\" count=\"5\" enchant=\"0\""), QStringLiteral("\"91\" ^enchant=\"0\""))
            << QString() << refused + QStringLiteral("у <ingredient> нет значения count") << QString();
        QTest::newRow("text inside the item")
            << with(kShop, QStringLiteral("  </item>\n\n"), QStringLiteral("  oops^\n  </item>\n\n")) << QString()
            << refused + QStringLiteral("текст внутри <item>") << QString();
        QTest::newRow("broken: an ingredient left open")
            << with(kShop, QStringLiteral("\"5\" enchant=\"0\"/>"), QStringLiteral("\"5\" ^enchant=\"0\">")) << QString()
            << QStringLiteral("Запись — не правильный XML: строка 7, столбец 9: Opening and ending tag mismatch.")
            << QString();
        QTest::newRow("broken: the item never closed")
            << with(kShop, QStringLiteral("  </item>\n\n"), QStringLiteral("^\n")) << QString()
            << QStringLiteral("Запись — не правильный XML: строка 8, столбец 1: Premature end of document.") << QString();
        const QString outside = QStringLiteral("Курсор не в записи магазина: поставьте его в запись, от строки комментария до </item>");
        QTest::newRow("cursor between entries")
            << with(kShop, QStringLiteral("</item>\n\n"), QStringLiteral("</item>\n^\n")) << QString() << outside << QString();
        QTest::newRow("cursor after the last entry") << kShop + kCursor << QString() << outside << QString();
        // Once the mark is removed the text is empty and the cursor is at 0, which must give the
        // ordinary message.
        QTest::newRow("no entry at all") << QStringLiteral("^") << QString() << outside << QString();
    }

    void takeAndReplace()
    {
        QFETCH(QString, before);
        QFETCH(QString, fields);
        QFETCH(QString, error);
        QFETCH(QString, after);
        const qsizetype cursor = before.indexOf(kCursor);
        QVERIFY(cursor >= 0);
        // Nothing before the mark moves when it is removed, so its index is the cursor's place in
        // the cleaned text.
        const QString text = QString(before).remove(cursor, 1);
        try {
            const TakenEntry entry = take(text, cursor);
            QVERIFY2(error.isEmpty(), "taken where it should be refused");
            QCOMPARE(fieldsOf(entry), fields);
            shop::Product product = entry.product;
            product.count = QStringLiteral("7");
            // The range runs from begin up to, but not including, end. What the fields cannot
            // show, the item id and the kept attributes, has to be handed over too or it would be
            // lost.
            const QString written =
                QString(text).replace(entry.begin, entry.end - entry.begin,
                                      profileform::replacement(profile::Server::Enchant, product, entry.ingredients, entry.itemId, entry.kept));
            QCOMPARE(written, after);
            // The entry written back is taken again as it was written.
            TakenEntry again = take(written, written.indexOf(QStringLiteral("<!--"), entry.begin));
            // Compared with the edited product, whose count is 7, not with the one first taken.
            QCOMPARE(again.product, product);
            QCOMPARE(again.ingredients, entry.ingredients);
            QCOMPARE(again.itemId, entry.itemId);
            QCOMPARE(again.kept, entry.kept);
        } catch (const AppError &e) {
            // A row that should be taken has an empty error, so an unexpected refusal, from either
            // take(), fails here and shows its message.
            QCOMPARE(e.message(), error);
        }
    }

    // The slots are all cleared as well, but the Shield entry shows that an entry may have no
    // ingredients; the cleared product is what must be refused.
    void replacingNeedsAProductId()
    {
        shop::Slots ingredients;
        ingredients.fill(shop::clearedSlot());
        QVERIFY_THROWS_EXCEPTION(AppError, replacement(shop::clearedProduct(), ingredients, QStringLiteral("1")));
    }
};

QTEST_GUILESS_MAIN(TstEntryEdit)
#include "tst_entryedit.moc"
