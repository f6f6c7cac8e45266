// Our well-formedness verdict (the one --check gives: the text decoded, then
// the shop XML front-end) against libxml2's, as xmllint gives it, over a
// fixed set of seeded edited documents, in UTF-8 and UTF-16, and the fuzz
// corpus. Every disagreement is printed with both verdicts.
//
// Where libxml2 takes what XML 1.0 refuses, we keep to XML: such a document
// is counted apart, with the reason, when undoing just that one thing makes
// the verdicts agree. Any other disagreement fails.
//
// TRADELOOM_AGREEMENT_DOCS=N compares N documents a row instead;
// TRADELOOM_AGREEMENT_SHOW=N prints N more of the disagreements.

#include "tests/support/DocumentMaker.h"
#include "tests/support/XmlAgreement.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QtTest>

#include <stdexcept>

namespace {

using docmaker::Seeded;

QString shown(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toPercentEncoding(" <>/=\"'!-?:;&#[]()"));
}

// Compares the verdicts on `bytes`; a disagreement is counted and, for the
// first few, printed; a departure of libxml2's from XML 1.0 is
// counted by its reason.
void compare(const QByteArray &bytes, int &disagreements, QMap<QString, int> &departures)
{
    const std::optional<QString> ours = xmlagreement::ourFault(bytes);
    const std::optional<QString> theirs = xmlagreement::libxmlFault(bytes);
    if (ours.has_value() == theirs.has_value())
        return;
    if (const std::optional<QString> reason = xmlagreement::namedDifference(bytes, theirs)) {
        ++departures[*reason];
        return;
    }
    if (++disagreements <= qEnvironmentVariableIntValue("TRADELOOM_AGREEMENT_SHOW") + 30)
        qWarning().noquote() << "disagreement:" << shown(bytes) << "\n  ours:   " << ours.value_or(QStringLiteral("well-formed"))
                             << "\n  libxml2:" << theirs.value_or(QStringLiteral("well-formed"));
}

void report(int count, int disagreements, const QMap<QString, int> &departures)
{
    int departed = 0;
    for (auto d = departures.cbegin(); d != departures.cend(); ++d) {
        qInfo("  %d where %s", d.value(), qPrintable(d.key()));
        departed += d.value();
    }
    qInfo("%d documents compared: %d agree, %d disagreements, %d named differences (libxml2's departures from "
          "XML 1.0)", count,
          count - disagreements - departed, disagreements, departed);
}

int documentsPerRow(int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TRADELOOM_AGREEMENT_DOCS", &ok);
    return ok && n > 0 ? n : fallback;
}

} // namespace

class TestXmlAgreement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { xmlInitParser(); }
    void tricky_data();
    void tricky();
    void seeded_data();
    void seeded();
    void corpus();
    void readerGivenPiecesAsWhole();
    void handlerThrowingInLibxml2sPass();
};

// Documents on which readers are known to slip, with XML 1.0's verdict, as
// a namespace-aware parser gives it (the validating servers read shops so;
// an unbound prefix is a fault): ours and libxml2's must both be it.
void TestXmlAgreement::tricky_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("wellFormed");

    QTest::newRow("CDATA holding markup") << QByteArray("<list><![CDATA[<item>&amp;&]]></list>") << true;
    QTest::newRow("CDATA ending in a third \"]\"") << QByteArray("<list><![CDATA[x]]]></list>") << true;
    QTest::newRow("CDATA never closed") << QByteArray("<list><![CDATA[x]]</list>") << false;
    QTest::newRow("\"]]>\" in text") << QByteArray("<list>a]]>b</list>") << false;
    QTest::newRow("an empty comment") << QByteArray("<list><!----></list>") << true;
    QTest::newRow("\"--\" inside a comment") << QByteArray("<list><!-- a -- b --></list>") << false;
    QTest::newRow("a comment ending in \"--->\"") << QByteArray("<list><!-- a ---></list>") << false;
    QTest::newRow("a processing instruction") << QByteArray("<?xml-stylesheet href='a'?><list><?p x?></list>") << true;
    QTest::newRow("a processing instruction named xml, not first") << QByteArray("<list><?xml version='1.0'?></list>") << false;
    QTest::newRow("a processing instruction with no target") << QByteArray("<list><? x?></list>") << false;
    QTest::newRow("an unbound element prefix") << QByteArray("<p:list/>") << false;
    QTest::newRow("an unbound attribute prefix") << QByteArray("<list p:a='1'/>") << false;
    QTest::newRow("a bound prefix") << QByteArray("<list xmlns:p='urn:x' p:a='1'/>") << true;
    QTest::newRow("one attribute twice through two prefixes")
        << QByteArray("<list xmlns:p='urn:x' xmlns:q='urn:x' p:a='1' q:a='2'/>") << false;
    QTest::newRow("a prefix undeclared") << QByteArray("<list xmlns:p=''/>") << false;
    QTest::newRow("the default namespace undeclared") << QByteArray("<list xmlns=''/>") << true;
    QTest::newRow("xml: bound elsewhere") << QByteArray("<list xmlns:xml='urn:x'/>") << false;
    QTest::newRow("xml:lang") << QByteArray("<list xml:lang='en'/>") << true;
    QTest::newRow("\"<\" in a value") << QByteArray("<list a='<'/>") << false;
    QTest::newRow("a reference to U+0000") << QByteArray("<list a='&#0;'/>") << false;
    QTest::newRow("a reference to U+FFFE") << QByteArray("<list>&#xFFFE;</list>") << false;
    QTest::newRow("a reference to U+10FFFF") << QByteArray("<list>&#x10FFFF;</list>") << true;
    QTest::newRow("a second root") << QByteArray("<list/><list/>") << false;
    QTest::newRow("an undeclared entity") << QByteArray("<list>&e;</list>") << false;
    QTest::newRow("an entity declared in the DOCTYPE")
        << QByteArray("<!DOCTYPE list [<!ENTITY e 'x'>]><list a='&e;'>&e;</list>") << true;
    QTest::newRow("a DOCTYPE after the root") << QByteArray("<list/><!DOCTYPE list>") << false;
    QTest::newRow("a U+FEFF after the byte-order mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<list/>") << false;
    QTest::newRow("a U+FEFF after the UTF-16 byte-order mark") << QByteArray("\xFF\xFE\xFF\xFE<\0l\0/\0>\0", 12) << false;
}

void TestXmlAgreement::tricky()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, wellFormed);
    QCOMPARE(!xmlagreement::libxmlFault(document).has_value(), wellFormed);
    QCOMPARE(!xmlagreement::ourFault(document).has_value(), wellFormed);
}

void TestXmlAgreement::seeded_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("utf16");
    QTest::newRow("edited documents, UTF-8") << 1u << documentsPerRow(16000) << false;
    QTest::newRow("edited documents, UTF-16 with a byte-order mark") << 2u << documentsPerRow(4000) << true;
}

void TestXmlAgreement::seeded()
{
    QFETCH(quint32, seed);
    QFETCH(int, count);
    QFETCH(bool, utf16);
    Seeded pick(seed);
    int disagreements = 0;
    QMap<QString, int> departures;
    for (int i = 0; i < count; ++i)
        compare(docmaker::fileBytes(docmaker::edited(pick), utf16), disagreements, departures);
    report(count, disagreements, departures);
    QCOMPARE(disagreements, 0);
}

// The fuzz target's corpus: the inputs that are a file's bytes as they are
// (first byte 0) or UTF-16 code units (1); the others are edits to make.
void TestXmlAgreement::corpus()
{
    const QDir dir(QStringLiteral(TRADELOOM_SOURCE_DIR "/fuzz/corpus/fuzz_xmllint"));
    const QStringList names = dir.entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    int compared = 0;
    int disagreements = 0;
    QMap<QString, int> departures;
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        if (input.isEmpty() || input[0] % 4 > 1)
            continue;
        ++compared;
        compare(input[0] == 0 ? input.mid(1) : QByteArray("\xFF\xFE", 2) + input.mid(1), disagreements, departures);
    }
    QVERIFY(compared > 0);
    report(compared, disagreements, departures);
    QCOMPARE(disagreements, 0);
}

// The UTF-8 copy libxml2 reads is made a piece at a time; a piece ending anywhere
// (inside a name, an entity, a CR LF, a "]]>", after the root element)
// leaves the verdict and its place as they are with the text given whole.
void TestXmlAgreement::readerGivenPiecesAsWhole()
{
    struct : shopxml::Handler
    {
        bool startElement(QStringView, qsizetype, qsizetype, const shopxml::Attributes &) override { return true; }
        void endElement(QStringView, qsizetype) override {}
    } nothing;
    const auto verdict = [&nothing](const QString &text, qsizetype piece) {
        const std::optional<shopxml::Fault> fault = shopxml::detail::readWithReader(text, nothing, piece);
        return fault ? QString::number(fault->offset) + u' ' + fault->message : QStringLiteral("well-formed");
    };
    Seeded pick(3);
    for (int i = 0; i < documentsPerRow(3000); ++i) {
        const QString text = docmaker::edited(pick);
        const QString whole = verdict(text, text.size() + 1);
        for (const qsizetype piece : {1, 2, 3, 7})
            QCOMPARE(verdict(text, piece), whole);
    }
}

// A handler that throws part-way (as taking a broken entry does): the
// exception comes out of the reading, and the next reading is whole.
void TestXmlAgreement::handlerThrowingInLibxml2sPass()
{
    struct : shopxml::Handler
    {
        int seen = 0;
        bool startElement(QStringView, qsizetype, qsizetype, const shopxml::Attributes &) override
        {
            if (++seen == 2)
                throw std::runtime_error("stop");
            return true;
        }
        void endElement(QStringView, qsizetype) override {}
    } throwing;
    // A namespace: libxml2's pass reads it, not the fast pass.
    const QString text = QStringLiteral("<list xmlns:p='urn:x'><item/><item/></list>");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, shopxml::read(text, throwing));
    QCOMPARE(throwing.seen, 2);
    QVERIFY(!shopxml::check(text).has_value());
    QVERIFY(shopxml::check(QStringLiteral("<list xmlns:p='urn:x'><item></list>")).has_value());
}

QTEST_GUILESS_MAIN(TestXmlAgreement)
#include "tst_xmlagreement.moc"
