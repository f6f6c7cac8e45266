// What each family's loader makes of a file's place and name, and of a
// number's text.

#include "core/profile/LoaderRules.h"

#include <QtTest>

#include <optional>

using profile::Effect;
using profile::Grammar;
using profile::Server;

// Checks the functions of profile that read a number's text, judge a shop file's relative path and
// take a shop ID from it. Number texts and paths come from tables of rows: a _data() slot fills
// the columns, and Qt Test runs the slot of the same name once per row. The columns are fetched by
// name and type, so a change in one has to be made in both. The metatype declaration lets a
// Grammar be stored in such a column. The slots share no state, so their order does not matter.
Q_DECLARE_METATYPE(profile::Grammar)

class TestLoaderRules : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void fileNames_data();
    void fileNames();
    void decodeShopIds();
};

// The same text is tried under several grammars to pin down where they part: "010" is 10 as Int
// but 8 as Decode, and 2147483648 fails as Decode but is read as DecodeLong. Rows with read set to
// false carry 0 only to fill the column.
void TestLoaderRules::numbers_data()
{
    QTest::addColumn<Grammar>("grammar");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("value");

    QTest::newRow("int: plain") << Grammar::Int << QStringLiteral("57") << true << qint64(57);
    QTest::newRow("int: plus") << Grammar::Int << QStringLiteral("+5") << true << qint64(5);
    QTest::newRow("int: leading zero is decimal") << Grammar::Int << QStringLiteral("010") << true << qint64(10);
    QTest::newRow("int: Arabic-Indic digit") << Grammar::Int << QStringLiteral("\u0663") << true << qint64(3);
    // The lowest int has a magnitude one greater than the largest: -2147483648 is read, while the
    // next row's 2147483648 is not. A parser that reads the digits as a positive int and negates
    // them afterwards would fail here.
    QTest::newRow("int: lowest") << Grammar::Int << QStringLiteral("-2147483648") << true << qint64(-2147483648LL);
    QTest::newRow("int: past the largest") << Grammar::Int << QStringLiteral("2147483648") << false << qint64(0);
    QTest::newRow("int: far past") << Grammar::Int << QStringLiteral("9999999999") << false << qint64(0);
    QTest::newRow("int: sign alone") << Grammar::Int << QStringLiteral("+") << false << qint64(0);
    QTest::newRow("int: empty") << Grammar::Int << QString() << false << qint64(0);
    QTest::newRow("int: blank around") << Grammar::Int << QStringLiteral(" 5") << false << qint64(0);
    QTest::newRow("int: hex") << Grammar::Int << QStringLiteral("0x10") << false << qint64(0);
    QTest::newRow("long: past 32 bits") << Grammar::Long << QStringLiteral("9999999999") << true << qint64(9999999999LL);
    // One more than the largest qint64, 9223372036854775807, so it has to be noticed as overflow
    // instead of wrapping to the lowest value, which the next row accepts with its minus sign.
    QTest::newRow("long: past 64 bits") << Grammar::Long << QStringLiteral("9223372036854775808") << false << qint64(0);
    QTest::newRow("long: lowest") << Grammar::Long << QStringLiteral("-9223372036854775808") << true
                                  << std::numeric_limits<qint64>::min();
    QTest::newRow("decode: octal") << Grammar::Decode << QStringLiteral("010") << true << qint64(8);
    // The leading zero chooses base 8, where 8 is not a digit. The text is refused, not read again
    // as decimal.
    QTest::newRow("decode: not octal") << Grammar::Decode << QStringLiteral("08") << false << qint64(0);
    QTest::newRow("decode: zero") << Grammar::Decode << QStringLiteral("0") << true << qint64(0);
    QTest::newRow("decode: hex") << Grammar::Decode << QStringLiteral("0x10") << true << qint64(16);
    QTest::newRow("decode: HEX") << Grammar::Decode << QStringLiteral("0X1f") << true << qint64(31);
    QTest::newRow("decode: hash") << Grammar::Decode << QStringLiteral("#10") << true << qint64(16);
    QTest::newRow("decode: plus") << Grammar::Decode << QStringLiteral("+5") << true << qint64(5);
    // The sign stands before the prefix, and the range is checked on the signed result: 0x80000000
    // is 2147483648, too large on its own but exactly the lowest int once negated.
    QTest::newRow("decode: negative hex") << Grammar::Decode << QStringLiteral("-0x80000000") << true
                                          << qint64(-2147483648LL);
    QTest::newRow("decode: sign after the prefix") << Grammar::Decode << QStringLiteral("0x-5") << false << qint64(0);
    QTest::newRow("decode: prefix alone") << Grammar::Decode << QStringLiteral("0x") << false << qint64(0);
    QTest::newRow("decode: past 32 bits") << Grammar::Decode << QStringLiteral("2147483648") << false << qint64(0);
    QTest::newRow("decode long: past 32 bits") << Grammar::DecodeLong << QStringLiteral("2147483648") << true
                                               << qint64(2147483648LL);
    QTest::newRow("decode byte: 127") << Grammar::DecodeByte << QStringLiteral("127") << true << qint64(127);
    // The byte is signed, from -128 to 127, so 200 is refused and not wrapped to -56.
    QTest::newRow("decode byte: 200") << Grammar::DecodeByte << QStringLiteral("200") << false << qint64(0);
    QTest::newRow("decode byte: -128") << Grammar::DecodeByte << QStringLiteral("-128") << true << qint64(-128);
    // No 32-bit limit applies here, unlike Int, which refuses 9999999999.
    QTest::newRow("integer: any size") << Grammar::Integer << QStringLiteral("99999999999") << true
                                       << qint64(99999999999LL);
    // This row and the next are the reverse of Int, which refuses a blank beside the digits but
    // reads the Arabic-Indic three.
    QTest::newRow("integer: blanks collapse") << Grammar::Integer << QStringLiteral(" 7 ") << true << qint64(7);
    QTest::newRow("integer: ASCII digits only") << Grammar::Integer << QStringLiteral("\u0663") << false << qint64(0);
}

void TestLoaderRules::numbers()
{
    QFETCH(Grammar, grammar);
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(qint64, value);
    const std::optional<qint64> got = profile::parse(grammar, text);
    QCOMPARE(got.has_value(), read);
    // A refused text leaves the optional empty, and dereferencing that is undefined, so the value
    // is compared only for rows that are read.
    if (read)
        QCOMPARE(*got, value);
}

// Each name against the six families, in the order of profile::kAll: "-"
// taken, "s" skipped, "r" refused, "x" the loading of every shop stops.
void TestLoaderRules::fileNames_data()
{
    // The path is relative to the shops folder, with '/' between folders. The effects hold one
    // letter per family, so a family added to profile::kAll or moved within it changes the string
    // in each row.
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("effects");

    QTest::newRow("a shop ID") << QStringLiteral("3001.xml") << QStringLiteral("------");
    QTest::newRow("upper-case extension") << QStringLiteral("3001.XML") << QStringLiteral("ssss--");
    QTest::newRow("letters") << QStringLiteral("abc.xml") << QStringLiteral("sxsss-");
    QTest::newRow("digits and a letter") << QStringLiteral("3001a.xml") << QStringLiteral("sxsss-");
    // 99999999999 is all digits but does not fit in 32 bits. The fourth and fifth families refuse
    // it, where they merely skip a name made of letters.
    QTest::newRow("past an int") << QStringLiteral("99999999999.xml") << QStringLiteral("sxsrr-");
    QTest::newRow("a plus sign") << QStringLiteral("+5.xml") << QStringLiteral("---ss-");
    QTest::newRow(".xml inside the name") << QStringLiteral("1xml.xml") << QStringLiteral("sxsss-");
    // The first family takes this name but skips 1xml.xml above. Here one character stands between
    // the digit and "xml"; there "xml" follows the digit directly.
    QTest::newRow("any character before xml") << QStringLiteral("3axml.xml") << QStringLiteral("-xsss-");
    QTest::newRow("not .xml") << QStringLiteral("3001.txt") << QStringLiteral("sssss-");
    // The folder rows separate the families that look into subfolders from those that know certain
    // names: the first takes sub/ and custom/deep/, while the fifth takes custom/ and items/ but
    // neither of those.
    QTest::newRow("a subfolder") << QStringLiteral("sub/3001.xml") << QStringLiteral("-ssss-");
    QTest::newRow("custom") << QStringLiteral("custom/3001.xml") << QStringLiteral("-s----");
    QTest::newRow("items") << QStringLiteral("items/3001.xml") << QStringLiteral("-sss--");
    QTest::newRow("below custom") << QStringLiteral("custom/deep/3001.xml") << QStringLiteral("-ssss-");
    // The first family goes into other subfolders but skips .svn, and the next row shows that this
    // holds at a deeper level too.
    QTest::newRow(".svn") << QStringLiteral(".svn/3001.xml") << QStringLiteral("sssss-");
    QTest::newRow(".svn deeper") << QStringLiteral("a/.svn/b/3001.xml") << QStringLiteral("sssss-");
}

void TestLoaderRules::fileNames()
{
    QFETCH(QString, relative);
    QFETCH(QString, effects);
    // One letter is added per family and the whole string is compared at the end, so a failure
    // shows the result for all of them at once. For abc.xml it grows to "sxsss-".
    QString got;
    for (const Server server : profile::kAll) {
        const std::optional<profile::NameFault> fault = profile::fileFault(server, relative);
        if (!fault) {
            got += u'-';
            continue;
        }
        // What is neither Skipped nor Refused is written as 'x', so a new Effect would need its
        // own letter here and its own opening words below.
        got += fault->effect == Effect::Skipped ? u's' : fault->effect == Effect::Refused ? u'r' : u'x';
        // Each says what the server does.
        const char *const said = fault->effect == Effect::Skipped   ? "the server skips this file: "
                                 : fault->effect == Effect::Refused ? "the server refuses this file: "
                                                                    : "the server stops the loading of every shop: ";
        // The message has to open with the words for its own effect, so a fault whose text and
        // effect disagree fails even when the letter is right. A failure ends the row here, before
        // the letters are compared.
        QVERIFY2(fault->message.startsWith(QLatin1String(said)), qPrintable(fault->message));
    }
    QCOMPARE(got, effects);
}

// The shop ID decode files a shop under: the same for names that differ in
// case, folder or zeros before the digits.
void TestLoaderRules::decodeShopIds()
{
    // The extension's case, the folders items and custom, and a leading zero all leave 3001
    // unchanged. Another folder or a name without a number gives no ID, not 0.
    QCOMPARE(profile::decodeShopId(u"3001.xml"), std::optional<qint64>(3001));
    QCOMPARE(profile::decodeShopId(u"items/3001.XML"), std::optional<qint64>(3001));
    QCOMPARE(profile::decodeShopId(u"custom/03001.xml"), std::optional<qint64>(3001));
    QCOMPARE(profile::decodeShopId(u"sub/3001.xml"), std::nullopt);
    QCOMPARE(profile::decodeShopId(u"abc.xml"), std::nullopt);
}

// No application object is created: the slots only pass strings to functions and need neither an
// event loop nor a display.
QTEST_APPLESS_MAIN(TestLoaderRules)
#include "tst_loaderrules.moc"
