#include "core/format/DocumentEncoding.h"

#include "core/io/TextCodec.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringView>
#include <QXmlStreamReader>

#include <algorithm>
#include <initializer_list>

// The messages are the document reader's and keep its translation context.

namespace multisell {

namespace {

// The error QXmlStreamReader gives for the raw bytes: it names where bytes do
// not decode, or an encoding it does not know.
TextFault undecodable(const QByteArray &bytes, const QString &encoding)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return {reader.lineNumber(), std::max<qint64>(1, reader.columnNumber()), reader.errorString()};
    return {1, 1, QCoreApplication::translate("MultisellReader", "Текст не в кодировке %1.").arg(encoding)};
}

// Where the first byte that is not UTF-8 stands: its line and its column,
// counted from 1 in characters as the XML reader counts them.
TextFault notUtf8(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    qsizetype bad = 0;
    while (bad < n) {
        const auto lead = static_cast<unsigned char>(bytes[bad]);
        const qsizetype length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || bad + length > n || !textcodec::isValidUtf8(QByteArrayView(bytes).sliced(bad, length)))
            break;
        bad += length;
    }
    const QByteArrayView before = QByteArrayView(bytes).first(bad);
    qsizetype lineStart = 0;
    qint64 line = 1;
    for (qsizetype i = 0; i < bad; ++i) {
        if (before[i] == '\n' || (before[i] == '\r' && (i + 1 >= bad || before[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    const qint64 column = QString::fromUtf8(before.sliced(lineStart)).size() + 1;
    return {line, column, QCoreApplication::translate("MultisellReader", "Текст не в кодировке UTF-8.")};
}

// The encoding named by an XML declaration, or an empty text.
QString declaredEncoding(const QString &declaration)
{
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = encoding.match(declaration);
    if (!m.hasMatch())
        return QString();
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}

// Only a declaration names the encoding: "<?xml" and a blank (else it is a
// processing instruction, such as <?xml-stylesheet ...?>).
QString declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml") || bytes.size() < 6 || !QByteArrayView(" \t\r\n").contains(bytes[5]))
        return QString();
    const qsizetype end = bytes.indexOf("?>");
    return end < 0 ? QString() : declaredEncoding(QString::fromLatin1(bytes.left(end)));
}

QString declaredEncoding(QStringView text)
{
    if (!text.startsWith(u"<?xml") || text.size() < 6 || !QStringView(u" \t\r\n").contains(text[5]))
        return QString();
    const qsizetype end = text.indexOf(u"?>");
    return end < 0 ? QString() : declaredEncoding(text.first(end).toString());
}

bool isNamed(const QString &name, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *candidate : names) {
        if (name.compare(QStringView(candidate), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The encoding the bytes show by themselves. UTF-16 without a byte-order
// mark is known only by its declaration's "<?", as XML parsers know it:
// "\0<" alone starts no UTF-16 document.
std::optional<QStringConverter::Encoding> encodingOfBytes(QByteArrayView bytes)
{
    const std::optional<QStringConverter::Encoding> found = QStringConverter::encodingForData(bytes, u'<');
    if (found == QStringConverter::Utf16BE && !bytes.startsWith("\xFE\xFF")
        && !bytes.startsWith(QByteArrayView("\0<\0?", 4)))
        return std::nullopt;
    if (found == QStringConverter::Utf16LE && !bytes.startsWith("\xFF\xFE")
        && !bytes.startsWith(QByteArrayView("<\0?\0", 4)))
        return std::nullopt;
    return found;
}

} // namespace

// Windows-1251 uses our own table, so it does not depend on how Qt was built.
std::optional<QString> decodeDocument(const QByteArray &bytes, TextFault &fault)
{
    QString name;
    const std::optional<QStringConverter::Encoding> encoding = encodingOfBytes(bytes);
    if (!encoding) {
        name = declaredEncoding(bytes);
        if (name.isEmpty() || isNamed(name, {u"utf-8", u"utf8"})) {
            if (!textcodec::isValidUtf8(bytes)) {
                fault = notUtf8(bytes);
                return std::nullopt;
            }
            return QString::fromUtf8(bytes);
        }
        if (isNamed(name, {u"windows-1251", u"cp1251", u"x-cp1251"}))
            return textcodec::decodeWindows1251(bytes);
    }
    QStringDecoder decoder = encoding ? QStringDecoder(*encoding) : QStringDecoder(name.toLatin1().constData());
    if (!decoder.isValid()) {
        fault = undecodable(bytes, name);
        return std::nullopt;
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        fault = undecodable(bytes, name.isEmpty() ? QString::fromLatin1(QStringConverter::nameForEncoding(*encoding)) : name);
        return std::nullopt;
    }
    // The byte-order mark decides, but an encoding the declaration names must
    // still be one there is.
    if (encoding) {
        const QString declared = declaredEncoding(QStringView(text));
        if (!declared.isEmpty() && !isNamed(declared, {u"utf-8", u"utf8", u"windows-1251", u"cp1251", u"x-cp1251"})
            && !QStringDecoder(declared.toLatin1().constData()).isValid()) {
            fault = {1, 1, QCoreApplication::translate("MultisellReader", "Неизвестная кодировка %1.").arg(declared)};
            return std::nullopt;
        }
    }
    return text;
}

} // namespace multisell
