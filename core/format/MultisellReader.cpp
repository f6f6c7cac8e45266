#include "core/format/MultisellReader.h"

#include "core/base/AppError.h"
#include "core/io/BoundedFile.h"
#include "core/shop/EntryComposer.h"
#include "core/format/DocumentEncoding.h"
#include "core/format/MultisellDocument.h"
#include "core/check/ShopCheck.h"
#include "core/shop/ShopState.h"
#include "core/xml/ShopXml.h"
#include "core/io/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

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
    throw AppError(QCoreApplication::translate("MultisellReader", "Не список мультиселла: строка %1, столбец %2: %3").arg(line).arg(column).arg(reason));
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

// An item id the next entry's number can follow: a whole number, as the
// checks read one, that fits the entry counter.
std::optional<std::int32_t> itemNumber(QStringView text) noexcept
{
    const std::optional<qint64> n = shopcheck::wholeNumber(text);
    if (!n || *n < INT32_MIN || *n > INT32_MAX)
        return std::nullopt;
    return std::int32_t(*n);
}

struct IdMax
{
    bool any = false;
    std::int32_t value = 0;

    void take(QStringView id) noexcept
    {
        if (const auto n = itemNumber(id)) {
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

// What lies inside the list element, made into the shop text: "\n" line
// ends; the rest of the <list> line and the start of the </list> line when
// blank, and then one blank line before </list>, are left out, since our
// layout writes those itself. Our own layout read this way gives the same
// shop text as read line by line.
QString shopTextOfContent(QStringView content)
{
    // The lines are the pieces of text[begin, end) between "\n"s, kept as
    // one text so that a list of millions of lines costs no string each.
    QString text = lfLineEnds(content);
    const QStringView all(text);
    const qsizetype firstBreak = all.indexOf(u'\n');
    if (firstBreak < 0)
        return isBlank(all) ? QString() : text + u'\n';
    qsizetype begin = isBlank(all.first(firstBreak)) ? firstBreak + 1 : 0;
    qsizetype end = all.size();
    bool any = true;
    const auto dropLastIfBlank = [&] {
        if (!any)
            return;
        const QStringView rest = all.sliced(begin, end - begin);
        const qsizetype lastBreak = rest.lastIndexOf(u'\n');
        if (!isBlank(rest.sliced(lastBreak + 1)))
            return;
        if (lastBreak < 0)
            any = false;
        else
            end = begin + lastBreak;
    };
    dropLastIfBlank();
    dropLastIfBlank();
    if (!any)
        return QString();
    QString lines = std::move(text); // cut in place, not copied
    lines.truncate(end);
    lines.remove(0, begin);
    lines += u'\n';
    return lines;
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
    qsizetype contentBegin = -1;
    qsizetype contentEnd = -1;
    QString lastComment; // the last comment before the root, other than our credit
    bool hasComment = false;
    std::int32_t maxItemId = 0;
    QString listTag;     // the root's start tag as written
    int commentsOutside = 0; // before the root (our credit aside) and after it
    Dropped dropped;
};

// What opening takes from the XML: the list's content, the comment before it
// and the item ids. A root other than `list` ends the reading there.
class ScanHandler : public shopxml::Handler
{
public:
    ScanHandler(const QString &text, Scan &scan) : m_text(text), m_scan(scan) {}

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        if (!m_rootSeen) {
            m_rootSeen = true;
            if (!shopxml::isName(name, u"list")) {
                m_otherRoot = name.toString();
                m_otherRootAt = begin;
                return false;
            }
            m_scan.contentBegin = end;
            m_scan.listTag = m_text.sliced(begin, end - begin);
        } else if (shopxml::isName(name, u"item")) {
            static const QString kId = QStringLiteral("id");
            if (const shopxml::Attribute *id = shopxml::findAttribute(attributes, kId))
                m_ids.take(id->value);
        }
        ++m_depth;
        return true;
    }

    void endElement(QStringView, qsizetype begin) override
    {
        if (--m_depth == 0)
            m_scan.contentEnd = begin;
    }

    void comment(QStringView text) override
    {
        if (!m_rootSeen && text != layout().creditText) {
            m_scan.lastComment = text.toString();
            m_scan.hasComment = true;
            ++m_scan.commentsOutside;
        } else if (m_rootSeen && m_depth == 0) {
            ++m_scan.commentsOutside;
        }
    }

    void doctype() override { m_scan.dropped.doctype = true; }

    void processingInstruction() override
    {
        if (m_depth == 0)
            ++m_scan.dropped.instructions;
    }

    std::int32_t maxItemId() const { return m_ids.value; }
    const QString &otherRoot() const { return m_otherRoot; }
    qsizetype otherRootAt() const { return m_otherRootAt; }

private:
    const QString &m_text;
    Scan &m_scan;
    IdMax m_ids;
    int m_depth = 0;
    bool m_rootSeen = false;
    QString m_otherRoot;
    qsizetype m_otherRootAt = 0;
};

// One pass of the shop XML reader over the text. With `strict`, a fault or a
// root other than `list` throws; without, the scan stops there.
Scan scanDocument(const QString &text, bool strict)
{
    Scan scan;
    ScanHandler handler(text, scan);
    const std::optional<shopxml::Fault> fault = shopxml::read(text, handler);
    if (fault || !handler.otherRoot().isEmpty()) {
        if (strict) {
            shopxml::Lines lines(text);
            if (fault) {
                const auto [line, column] = lines.at(fault->offset);
                throwNotAList(line, column, fault->message);
            }
            const auto [line, column] = lines.at(handler.otherRootAt());
            throwNotAList(line, column, QCoreApplication::translate("MultisellReader", "Корневой элемент — <%1>, а не <list>.").arg(handler.otherRoot()));
        }
        scan.wellFormed = false;
        return scan;
    }
    scan.maxItemId = handler.maxItemId();
    scan.dropped.comments = scan.commentsOutside - (scan.hasComment ? 1 : 0);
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
    throw AppError(QCoreApplication::translate("MultisellReader", "Не удаётся открыть файл \"%1\". %2").arg(absolute, reason));
}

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
        TextFault fault;
        const std::optional<QString> decoded = decodeDocument(bytes, fault);
        if (!decoded)
            throwNotAList(fault.line, fault.column, fault.reason);
        const QString &text = *decoded;
        const Scan scan = scanDocument(text, true);
        shop.shopText = shopTextOfContent(QStringView(text).sliced(scan.contentBegin, scan.contentEnd - scan.contentBegin));
        shop.hasDescription = scan.hasComment;
        shop.description = scan.hasComment ? descriptionOfComment(scan.lastComment) : QString();
        shop.maxItemId = scan.maxItemId;
        shop.listTag = listTagOf(scan.listTag);
        shop.dropped = scan.dropped;
        // What stands outside the list (a DOCTYPE's entities) is not saved
        // back; a list that needs it would be saved broken.
        const QString saved = documentText(shop.description, shop.shopText, shop.listTag);
        if (const std::optional<shopxml::Fault> savedFault = shopxml::check(saved))
            throw AppError(QCoreApplication::translate("MultisellReader", "Не список мультиселла: ему нужно то, что стоит вне <list> (DOCTYPE), "
                                                       "а это не сохраняется: %1")
                               .arg(savedFault->message));
    }
    shop.shopId = shopIdOf(fileName);
    return shop;
}

Heading::Heading(const QString &fileName) : m_shopId(shopIdOf(fileName)) {}

bool Heading::startElement(QStringView name, qsizetype, qsizetype, const shopxml::Attributes &)
{
    if (!m_rootSeen) {
        m_rootSeen = true;
        m_list = shopxml::isName(name, u"list");
    }
    return true;
}

void Heading::comment(QStringView text)
{
    if (m_rootSeen)
        return;
    if (text == layout().creditText) {
        ++m_credits;
    } else if (++m_comments == 1) {
        m_comment = text.toString();
    }
}

QString Heading::description() const
{
    return m_comments > 0 ? descriptionOfComment(m_comment) : QString();
}

std::int32_t maxItemIdOf(const QString &shopText)
{
    return textualMaxItemId(shopText);
}

QByteArray readDocumentFile(const QString &path)
{
    qint64 modified = 0;
    return readDocumentFile(path, modified);
}

QByteArray readDocumentFile(const QString &path, qint64 &modified)
{
    boundedfile::Result file = boundedfile::read(path, kMaxDocumentBytes);
    if (!file.ok())
        throwCannotOpen(path, boundedfile::faultReason(file, kMaxDocumentBytes));
    modified = file.modified;
    return std::move(file.bytes);
}

OpenedShop openDocument(const QString &path)
{
    return readDocument(readDocumentFile(path), path);
}

} // namespace multisell
