#include "core/MultisellReader.h"

#include "core/AppError.h"
#include "core/EntryComposer.h"
#include "core/MultisellDocument.h"
#include "core/ShopState.h"
#include "core/TextCodec.h"
#include "core/XmlCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace multisell {

namespace {

// The fixed parts of our layout, taken from the builder so that they have one
// home.
struct Layout
{
    QString declaration; // the XML declaration line
    QString credit;      // the credit comment line
    QString listOpen;
    QString listClose;
    QString descPrefix; // what stands before the description on its line
    QString descSuffix; // and after it
    QString creditText; // the credit comment's text, as the XML reader gives it
};

const Layout &layout()
{
    static const Layout l = [] {
        // header, credit, "", [description, ""], "<list>", shop lines, "", "</list>"
        const QStringList bare = buildDocument(QString(), QStringList());
        const QString marker(QChar(0xE000));
        const QString descLine = buildDocument(marker, QStringList()).at(3);
        const qsizetype at = descLine.indexOf(marker);
        Layout out{bare.at(0),
                   bare.at(1),
                   bare.at(3),
                   bare.at(5),
                   descLine.left(at),
                   descLine.mid(at + marker.size()),
                   QString()};
        const QString open = QStringLiteral("<!--");
        const QString close = QStringLiteral("-->");
        out.creditText = out.credit.mid(open.size(), out.credit.size() - open.size() - close.size());
        return out;
    }();
    return l;
}

[[noreturn]] void throwNotAList(qint64 line, qint64 column, const QString &reason)
{
    throw AppError(QStringLiteral("Not a multisell list: line %1, column %2: %3").arg(line).arg(column).arg(reason));
}

QString lfLineEnds(QStringView text)
{
    QString out = text.toString();
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

bool isBlank(QStringView text) noexcept
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

// An id as the program writes it: decimal, optionally negative, 32 bits.
std::optional<std::int32_t> decimalId(QStringView text) noexcept
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative || (!text.isEmpty() && text[0] == u'+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > qint64(1) << 31)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

struct IdMax
{
    bool any = false;
    std::int32_t value = 0;

    void take(QStringView id) noexcept
    {
        if (const auto n = decimalId(id)) {
            value = any ? std::max(value, *n) : *n;
            any = true;
        }
    }
};

// The item ids of a text that is not well-formed, found by their look alone.
std::int32_t textualMaxItemId(const QString &shopText)
{
    static const QRegularExpression item(QStringLiteral("<item(?=[\\s/>])([^<>]*)>"));
    static const QRegularExpression id(QStringLiteral("(?:^|\\s)id\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    IdMax ids;
    for (const QRegularExpressionMatch &tag : item.globalMatch(shopText)) {
        const QRegularExpressionMatch m = id.match(tag.capturedView(1));
        if (m.hasMatch())
            ids.take(m.capturedView(1).isNull() ? m.capturedView(2) : m.capturedView(1));
    }
    return ids.value;
}

QString joinedLines(const QStringList &lines)
{
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

// A <list> start tag on a line of its own, attributes and all.
bool isListOpen(const QString &line, const QString &plain)
{
    if (line == plain)
        return true;
    return line.size() > 6 && line.startsWith(QStringView(plain).chopped(1)) && (line[5] == u' ' || line[5] == u'\t')
           && line.endsWith(u'>') && !line.endsWith(QStringLiteral("/>")) && line.count(u'<') == 1
           && line.count(u'>') == 1;
}

// Our own layout, line by line, or nothing when the bytes are not in it. Only
// what the builder writes is recognised, so any document the program saved is
// read back exactly, whether or not its text is well-formed.
std::optional<OpenedShop> readOwnLayout(const QByteArray &bytes)
{
    const Layout &l = layout();
    if (!bytes.startsWith(l.declaration.toUtf8() + "\r\n") || !bytes.endsWith("\r\n") || !textcodec::isValidUtf8(bytes))
        return std::nullopt;
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line's CR LF
    for (const QString &line : std::as_const(lines)) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            return std::nullopt;
    }
    const qsizetype n = lines.size();
    if (n < 6 || lines[0] != l.declaration || lines[1] != l.credit || !lines[2].isEmpty()
        || lines[n - 1] != l.listClose || !lines[n - 2].isEmpty())
        return std::nullopt;

    OpenedShop shop;
    qsizetype open = 3; // the <list> line
    if (!isListOpen(lines[3], l.listOpen)) {
        // A description: from its first line to the first line that ends it
        // and is followed by the empty line and <list>. A description holding
        // line breaks spans lines; any split that gives the same lines
        // writes the same bytes again.
        if (!lines[3].startsWith(l.descPrefix))
            return std::nullopt;
        const qsizetype minSize = l.descPrefix.size() + l.descSuffix.size() + 1;
        qsizetype last = -1;
        for (qsizetype j = 3; j + 2 < n - 2; ++j) {
            if (lines[j].endsWith(l.descSuffix) && (j > 3 || lines[j].size() >= minSize) && lines[j + 1].isEmpty()
                && isListOpen(lines[j + 2], l.listOpen)) {
                last = j;
                break;
            }
        }
        if (last < 0)
            return std::nullopt;
        const QString comment = lines.mid(3, last - 2).join(u'\n');
        shop.description =
            comment.mid(l.descPrefix.size(), comment.size() - l.descPrefix.size() - l.descSuffix.size());
        shop.hasDescription = true;
        open = last + 2;
    }
    if (lines[open] != l.listOpen)
        shop.listTag = lines[open];
    shop.shopText = joinedLines(lines.mid(open + 1, n - 2 - (open + 1)));
    return shop;
}

// The error QXmlStreamReader gives for the raw bytes: it names where bytes do
// not decode, or an encoding it does not know.
[[noreturn]] void throwUndecodable(const QByteArray &bytes, const QString &encoding)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        throwNotAList(reader.lineNumber(), reader.columnNumber(), reader.errorString());
    throwNotAList(1, 0, QStringLiteral("The text is not valid %1.").arg(encoding));
}

// Where the first byte that is not UTF-8 stands: its line and its column,
// counted from 1 in characters as the XML reader counts them.
[[noreturn]] void throwNotUtf8(const QByteArray &bytes)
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
    throwNotAList(line, column, QStringLiteral("The text is not valid UTF-8."));
}

// The encoding named by the XML declaration, or an empty text.
QString declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return QString();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return QString();
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(bytes.left(end)));
    if (!m.hasMatch())
        return QString();
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}

bool isNamed(const QString &name, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *candidate : names) {
        if (name.compare(QStringView(candidate), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The document's text: a byte-order mark (or UTF-16 and UTF-32 without one)
// first, else the encoding the declaration names, else UTF-8. Windows-1251
// uses our own table, so it does not depend on how Qt was built.
QString decodeBytes(const QByteArray &bytes)
{
    QString name;
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes, u'<');
    if (!encoding) {
        name = declaredEncoding(bytes);
        if (name.isEmpty() || isNamed(name, {u"utf-8", u"utf8"})) {
            if (!textcodec::isValidUtf8(bytes))
                throwNotUtf8(bytes);
            return QString::fromUtf8(bytes);
        }
        if (isNamed(name, {u"windows-1251", u"cp1251", u"x-cp1251"}))
            return textcodec::decodeWindows1251(bytes);
    }
    QStringDecoder decoder = encoding ? QStringDecoder(*encoding) : QStringDecoder(name.toLatin1().constData());
    if (!decoder.isValid())
        throwUndecodable(bytes, name);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throwUndecodable(bytes, name.isEmpty() ? QString::fromLatin1(QStringConverter::nameForEncoding(*encoding)) : name);
    return text;
}

// What lies inside the list element, made into the shop text: "\n" line
// ends; the rest of the <list> line and the start of the </list> line when
// blank, and then one blank line before </list>, are left out, since our
// layout writes those itself. Our own layout read this way gives the same
// shop text as read line by line.
QString shopTextOfContent(QStringView content)
{
    QStringList pieces = lfLineEnds(content).split(u'\n');
    if (pieces.size() == 1)
        return isBlank(pieces[0]) ? QString() : pieces[0] + u'\n';
    if (isBlank(pieces.first()))
        pieces.removeFirst();
    if (isBlank(pieces.last()))
        pieces.removeLast();
    if (!pieces.isEmpty() && isBlank(pieces.last()))
        pieces.removeLast();
    return joinedLines(pieces);
}

// A comment's text as a description: "\n" line ends, and without the one
// space on each side that our layout writes.
QString descriptionOfComment(QStringView text)
{
    QString out = lfLineEnds(text);
    if (out.startsWith(u' '))
        out.remove(0, 1);
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

struct Scan
{
    bool wellFormed = true;
    qint64 contentBegin = -1;
    qint64 contentEnd = -1;
    QString lastComment; // the last comment before the root, other than our credit
    bool hasComment = false;
    std::int32_t maxItemId = 0;
    QString listTag;     // the root's start tag as written
    int commentsOutside = 0; // before the root (our credit aside) and after it
    Dropped dropped;
};

// One pass of the XML reader over the text. With `strict`, a fault or a root
// other than `list` throws; without, the scan stops there.
Scan scanDocument(const QString &text, bool strict)
{
    QXmlStreamReader reader(text);
    Scan scan;
    IdMax ids;
    int depth = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Comment:
            if (!rootSeen && reader.text() != layout().creditText) {
                scan.lastComment = reader.text().toString();
                scan.hasComment = true;
                ++scan.commentsOutside;
            } else if (rootSeen && depth == 0) {
                ++scan.commentsOutside;
            }
            break;
        case QXmlStreamReader::DTD:
            scan.dropped.doctype = true;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (depth == 0)
                ++scan.dropped.instructions;
            break;
        case QXmlStreamReader::StartElement:
            if (!rootSeen) {
                rootSeen = true;
                if (reader.qualifiedName() != u"list") {
                    if (strict)
                        throwNotAList(reader.lineNumber(), reader.columnNumber(),
                                      QStringLiteral("The root element is <%1>, not <list>.")
                                          .arg(reader.qualifiedName()));
                    scan.wellFormed = false;
                    return scan;
                }
                // The reader stands right after the start tag's '>'; the tag
                // holds no '<' but its first.
                scan.contentBegin = reader.characterOffset();
                const qsizetype tagBegin = text.lastIndexOf(u'<', scan.contentBegin - 1);
                scan.listTag = text.sliced(tagBegin, scan.contentBegin - tagBegin);
            } else if (reader.qualifiedName() == u"item") {
                ids.take(reader.attributes().value(QStringLiteral("id")));
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (--depth == 0) {
                // Right after the end tag's '>'; the tag itself holds no '<'
                // but its first. An empty-element tag ends where it began.
                const qint64 end = reader.characterOffset();
                scan.contentEnd = end == scan.contentBegin ? end : text.lastIndexOf(u'<', end - 1);
            }
            break;
        default:
            break;
        }
    }
    scan.dropped.comments = scan.commentsOutside - (scan.hasComment ? 1 : 0);
    if (reader.hasError()) {
        if (strict)
            throwNotAList(reader.lineNumber(), reader.columnNumber(), reader.errorString());
        scan.wellFormed = false;
    }
    scan.maxItemId = ids.value;
    return scan;
}

// The start tag kept for saving: "\n" line ends, an empty-element tag made a
// start tag, and nothing for a plain <list>.
QString listTagOf(const QString &written)
{
    QString tag = lfLineEnds(written);
    if (tag.endsWith(QStringLiteral("/>"))) {
        tag.chop(2);
        while (tag.endsWith(u' ') || tag.endsWith(u'\t') || tag.endsWith(u'\n'))
            tag.chop(1);
        tag += u'>';
    }
    return tag == QStringLiteral("<list>") ? QString() : tag;
}

QString shopIdOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const QString suffix = defaultFileName(QString());
    if (!name.endsWith(suffix))
        return QString();
    const QString id = name.chopped(suffix.size());
    return id.size() <= shop::kShopIdMaxLength ? id : QString();
}

[[noreturn]] void throwCannotOpen(const QString &path, const QString &reason)
{
    const QString absolute = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(absolute, reason));
}

struct FdGuard
{
    int fd;
    ~FdGuard() { ::close(fd); }
};

} // namespace

OpenedShop readDocument(const QByteArray &bytes, const QString &fileName)
{
    OpenedShop shop;
    if (std::optional<OpenedShop> own = readOwnLayout(bytes)) {
        shop = std::move(*own);
        // The item ids need the XML reader; text the user broke by hand in the
        // final check is searched by the look of the tags instead.
        const Scan scan = scanDocument(QString::fromUtf8(bytes), false);
        shop.maxItemId = scan.wellFormed ? scan.maxItemId : textualMaxItemId(shop.shopText);
    } else {
        const QString text = decodeBytes(bytes);
        const Scan scan = scanDocument(text, true);
        shop.shopText = shopTextOfContent(QStringView(text).sliced(scan.contentBegin, scan.contentEnd - scan.contentBegin));
        shop.hasDescription = scan.hasComment;
        shop.description = scan.hasComment ? descriptionOfComment(scan.lastComment) : QString();
        shop.maxItemId = scan.maxItemId;
        shop.listTag = listTagOf(scan.listTag);
        shop.dropped = scan.dropped;
        // What stands outside the list (a DOCTYPE's entities) is not saved
        // back; a list that needs it would be saved broken.
        QString saved;
        shop::appendLines(saved, buildDocument(shop.description, shop::splitLines(shop.shopText), shop.listTag));
        const XmlCheck check = checkXml(saved);
        if (!check.wellFormed)
            throw AppError(QStringLiteral("Not a multisell list: it needs what stands outside <list> (a DOCTYPE), "
                                          "which is not kept: %1")
                               .arg(check.message));
    }
    shop.shopId = shopIdOf(fileName);
    return shop;
}

std::int32_t maxItemIdOf(const QString &shopText)
{
    return textualMaxItemId(shopText);
}

QString decodeDocument(const QByteArray &bytes)
{
    return decodeBytes(bytes);
}

QByteArray readDocumentFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throwCannotOpen(path, systemReason(errno));
    const FdGuard guard{fd};
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        throwCannotOpen(path, systemReason(errno));
    if (S_ISDIR(info.st_mode))
        throwCannotOpen(path, systemReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        throwCannotOpen(path, QStringLiteral("Not a regular file"));
    const QString tooLarge = QStringLiteral("The file is larger than %1 MB").arg(kMaxDocumentBytes >> 20);
    if (info.st_size > kMaxDocumentBytes)
        throwCannotOpen(path, tooLarge);

    // Read to the end rather than trust the size: the file may change under us.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > kMaxDocumentBytes)
                throwCannotOpen(path, tooLarge);
            bytes.resize(std::min<qsizetype>(got * 2 + 4096, kMaxDocumentBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwCannotOpen(path, systemReason(errno));
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > kMaxDocumentBytes)
        throwCannotOpen(path, tooLarge);
    bytes.truncate(got);
    return bytes;
}

OpenedShop openDocument(const QString &path)
{
    return readDocument(readDocumentFile(path), path);
}

} // namespace multisell
