// File names as the file system has them: any bytes back to the same bytes,
// and shown on one line, escaped where they are not plain text.

#include "core/base/FileNames.h"

#include <QtTest>

// Runs one table of names through both directions of the conversion: fromNative() makes a string
// of a row's bytes, toNative() must give the same bytes back, and printable() must give the
// expected line. Qt Test calls the data function first, then the test once for each row, and the
// rows share no state.
class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
};

void TestFileNames::namesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QByteArray("shops/3001.xml") << QStringLiteral("shops/3001.xml");
    QTest::newRow("UTF-8") << QByteArray("магазин/щит.xml") << QStringLiteral("магазин/щит.xml");
    QTest::newRow("four-byte UTF-8") << QByteArray("\xF0\x9F\x97\xA1.xml") << QString::fromUtf8("\xF0\x9F\x97\xA1.xml");
    // FF and FE never occur in UTF-8, so each is shown as a backslash, an x and two lowercase hex
    // digits.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("bad\xFF\xFE.xml") << QStringLiteral("bad\\xff\\xfe.xml");
    // What Qt's own conversion would make of the name above: another file.
    QTest::newRow("replacement characters") << QByteArray("bad\xEF\xBF\xBD.xml") << QString::fromUtf8("bad\xEF\xBF\xBD.xml");
    QTest::newRow("a lead byte cut short") << QByteArray("a\xD0") << QStringLiteral("a\\xd0");
    QTest::newRow("an overlong slash") << QByteArray("a\xC0\xAF") << QStringLiteral("a\\xc0\\xaf");
    // ED B3 BF would decode to U+DCFF, a lone surrogate, which UTF-8 does not allow; so its three
    // bytes are escaped one by one.
    QTest::newRow("a surrogate written as UTF-8") << QByteArray("\xED\xB3\xBF") << QStringLiteral("\\xed\\xb3\\xbf");
    QTest::newRow("an escape's own look after a four-byte character")
        << QByteArray("\xF0\x9F\x97\xA1\xFF") << QString::fromUtf8("\xF0\x9F\x97\xA1") + QStringLiteral("\\xff");
    QTest::newRow("line break, tab, return") << QByteArray("a\nb\tc\rd") << QStringLiteral("a\\nb\\tc\\rd");
    QTest::newRow("other control characters") << QByteArray("a\x01\x1B\x7F") << QStringLiteral("a\\x01\\x1b\\x7f");
    // The doubled backslash keeps this name apart from one that holds the byte FF, shown as a
    // single backslash and xff.
    QTest::newRow("a backslash, kept reversible") << QByteArray("a\\xff") << QStringLiteral("a\\\\xff");
    // These are valid UTF-8, so they are escaped by code point, U+0085 and U+2028, not byte by
    // byte.
    QTest::newRow("C1 control and line separator")
        << QByteArray("a\xC2\x85\xE2\x80\xA8") << QStringLiteral("a\\u0085\\u2028");
}

void TestFileNames::namesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString name = filenames::fromNative(bytes);
    QCOMPARE(filenames::toNative(name), bytes);
    QCOMPARE(filenames::printable(name), shown);
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
