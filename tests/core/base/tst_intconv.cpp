// Integer conversion and the error box's text.

#include "core/base/AppError.h"
#include "core/base/IntConv.h"
#include "core/base/Translations.h"

#include <QtTest>

// Checks the integer conversion in its two forms and the text of the error box. One table of texts
// drives both conversions: tryStrToInt() must return an empty optional where StrToInt() throws an
// AppError, and the same number where it does not. The error text is compared word for word, so
// the English messages have to be installed before the first test runs.
class TestIntConv : public QObject
{
    Q_OBJECT

private slots:
    // The core's messages in English, as the command line prints them.
    void initTestCase() { installTranslations(*QCoreApplication::instance(), Language::English); }
    void tryStrToInt_data();
    void tryStrToInt();
    // Qt Test finds a test's rows by its name with _data added, so this hands the same table to
    // the throwing form.
    void strToInt_data() { tryStrToInt_data(); }
    void strToInt();
    void errorBoxText_data();
    void errorBoxText();
};

void TestIntConv::tryStrToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    const auto good = [](const char *tag, const QString &text, int value) {
        QTest::newRow(tag) << text << true << value;
    };
    // The 0 only fills the column; neither test compares the value of a row that must fail.
    const auto bad = [](const char *tag, const QString &text) { QTest::newRow(tag) << text << false << 0; };

    // Decimal range.
    good("zero", "0", 0);
    good("minus zero", "-0", 0);
    good("max", "2147483647", 2147483647);
    good("plus max", "+2147483647", 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so it cannot be negated as
    // an int literal.
    good("min", "-2147483648", -2147483647 - 1);
    bad("max + 1", "2147483648");
    bad("min - 1", "-2147483649");
    bad("far too big", "99999999999999999999");
    // 4294967296 is 2^32, whose low 32 bits are all zero: arithmetic that wrapped would accept it
    // as 0.
    bad("4294967296 does not wrap", "4294967296");
    good("leading zeros", "007", 7);
    good("many leading zeros", "0000000000000000000002147483647", 2147483647);

    // Every hex prefix, digits in either case.
    good("$", "$10", 16);
    good("x", "x10", 16);
    good("X", "X10", 16);
    good("0x", "0x10", 16);
    good("0X", "0X10", 16);
    good("hex lower", "$abcdef", 0xabcdef);
    good("hex mixed", "0xAbCdEf", 0xabcdef);
    good("hex top positive", "$7FFFFFFF", 2147483647);
    // Eight hex digits are taken as a 32-bit pattern, so 2^31 reads as the smallest int, while the
    // same number in decimal is refused.
    good("hex top bit wraps", "$80000000", -2147483647 - 1);
    good("hex all ones", "$FFFFFFFF", -1);
    // Only the digits after the leading zeros count towards the limit of eight.
    good("hex leading zeros free", "$000000000FFFFFFFF", -1);
    good("hex zeros only", "0x0000000000000", 0);
    bad("hex 9 digits", "$100000000");
    bad("hex 9 digits 0x", "0x123456789");

    // Signs; with hex the sign applies after the wrap.
    good("minus hex", "-$10", -16);
    good("plus hex", "+0x10", 16);
    // The digits wrap to -1 first and the minus then gives 1.
    good("minus wrapped hex", "-$FFFFFFFF", 1);
    // The negation of -2147483648 does not fit in 32 bits and wraps back to the same value.
    good("minus hex min", "-$80000000", -2147483647 - 1);
    bad("two signs", "--1");
    bad("plus minus", "+-1");
    bad("sign alone", "-");
    bad("blank after sign", "- 1");
    bad("sign after prefix", "$-1");

    // Prefixes without digits.
    bad("$ alone", "$");
    bad("0x alone", "0x");
    bad("x alone", "x");
    bad("minus $ alone", "-$");
    bad("two prefixes", "0x$1");
    bad("zeros before x", "00x10");

    // Blanks: leading spaces only.
    good("leading spaces", "   42", 42);
    good("leading spaces hex", "  -$10", -16);
    bad("leading tab", "\t42");
    bad("trailing space", "42 ");
    bad("trailing space hex", "$10 ");
    bad("blank inside", "4 2");
    bad("empty", "");
    bad("blanks only", "   ");

    // Anything else.
    bad("bad hex digit", "$1G");
    bad("letter after digits", "12a");
    bad("decimal point", "1.0");
    // Unicode classes these as decimal digits too, but only ASCII digits are accepted.
    bad("arabic-indic digits", QStringLiteral(u"\u0661\u0662"));
    bad("fullwidth digits", QStringLiteral(u"\uFF11\uFF12"));
}

void TestIntConv::tryStrToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);

    const std::optional<std::int32_t> result = ::tryStrToInt(text);
    QCOMPARE(result.has_value(), ok);
    // An empty optional must not be dereferenced, so the value is read only where the row expects
    // one.
    if (ok)
        QCOMPARE(*result, value);
}

void TestIntConv::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);

    try {
        const std::int32_t result = ::StrToInt(text);
        // Reached only when nothing was thrown, so a row that must fail is caught here.
        QVERIFY2(ok, "no error raised");
        QCOMPARE(result, value);
    } catch (const AppError &e) {
        QVERIFY2(!ok, qPrintable(e.message()));
        // The whole original text is quoted, blanks included.
        QCOMPARE(e.message(), QLatin1Char('\'') + text + QLatin1String("' is not a valid integer value"));
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }
}

void TestIntConv::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("letter") << "Stream write error" << "Stream write error.";
    QTest::newRow("cyrillic letter") << QStringLiteral(u"Ошибка") << QStringLiteral(u"Ошибка.");
    QTest::newRow("digit") << "Error 5" << "Error 5.";
    QTest::newRow("colon") << "Reason:" << "Reason:.";
    QTest::newRow("question mark") << "Why?" << "Why?.";
    // The slash is 2F, one above the full stop's 2E. In these rows a last character above 2E gets
    // a full stop, and one at or below it, such as the hyphen 2D, gets none.
    QTest::newRow("slash, just above the full stop") << "a/" << "a/.";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("exclamation mark") << "Error!" << "Error!";
    QTest::newRow("double quote") << "Cannot create file \"x\"" << "Cannot create file \"x\"";
    QTest::newRow("closing parenthesis") << "(x)" << "(x)";
    QTest::newRow("hyphen") << "x-" << "x-";
    QTest::newRow("comma") << "x," << "x,";
    QTest::newRow("blank") << "x " << "x ";
    QTest::newRow("integer error") << "'abc' is not a valid integer value"
                                   << "'abc' is not a valid integer value.";
}

void TestIntConv::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(::errorBoxText(message), shown);
}

// The main made here creates a QCoreApplication before the tests run; initTestCase() dereferences
// its instance.
QTEST_GUILESS_MAIN(TestIntConv)
#include "tst_intconv.moc"
