#include "core/xml/ShopXml.h"
#include "core/xml/XmlNames.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringDecoder>

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <exception>
#include <list>
#include <mutex>

// libxml2's verdict on a document, and its parts handed to the handler as
// libxml2's SAX callbacks meet them. libxml2 is conforming, kept in Debian,
// and already linked for schema validation. It reads a UTF-8 copy of the
// text, with no network, no DTD loaded and no entity substituted; places in that copy are counted back to the text's
// UTF-16 code units. Besides it, only what it cannot judge or judges
// otherwise than XML 1.0: the bounds (attributes, a DOCTYPE's declarations,
// depth, entity expansion), a character XML refuses (the UTF-8 copy cannot
// carry half a surrogate pair; libxml2 stops without a word at a NUL), the
// XML declaration's grammar and the blank after "<!DOCTYPE" (which libxml2
// does not hold to), and a U+FEFF that begins the decoded text (which it
// would pass over as the copy's byte-order mark).
namespace shopxml {

namespace {

using detail::isXmlSpace;

// Just past the literal whose opening quote is at `at`; the end of the text
// when it is not closed.
qsizetype quotedEnd(QStringView text, qsizetype at) noexcept
{
    const qsizetype close = text.indexOf(text[at], at + 1);
    return close < 0 ? text.size() : close + 1;
}

// The "<" of the first element that has more than kMaxAttributes attributes,
// found by counting the "=" outside quotes in each start tag; comments,
// CDATA sections and processing instructions are passed over. One pass, and
// it never looks back: a document with a fault may be miscounted, but only
// into a refusal of a tag that holds that many "=" anyway.
std::optional<qsizetype> crowdedElement(const QString &text)
{
    const QStringView t(text);
    const qsizetype n = t.size();
    const auto skipTo = [&t](qsizetype from, QStringView end) -> qsizetype {
        const qsizetype at = t.indexOf(end, from);
        return at < 0 ? t.size() : at + end.size();
    };
    qsizetype i = 0;
    while (i < n) {
        i = t.indexOf(u'<', i);
        if (i < 0)
            return std::nullopt;
        const QStringView rest = t.sliced(i);
        if (rest.startsWith(u"<!--")) {
            i = skipTo(i + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = skipTo(i + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i = skipTo(i + 2, u"?>");
        } else if (rest.startsWith(u"<!") || rest.startsWith(u"</")) {
            i += 2;
        } else {
            const qsizetype begin = i++;
            int count = 0;
            char16_t quote = 0;
            for (; i < n; ++i) {
                const char16_t c = t[i].unicode();
                if (c == u'<')
                    break; // never inside a tag, nor in a value
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    if (++count > kMaxAttributes)
                        return begin;
                } else if (c == u'>') {
                    ++i;
                    break;
                }
            }
        }
    }
    return std::nullopt;
}

// Where the first character that XML does not allow anywhere in a document
// stands (a control character, U+FFFE, U+FFFF, half a surrogate pair), if any.
std::optional<qsizetype> firstNonCharacter(QStringView t) noexcept
{
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if ((c >= 0x20 && c < 0xD800) || c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(t[i + 1].unicode())) {
            ++i;
            continue;
        }
        return i;
    }
    return std::nullopt;
}

// Where the document's DOCTYPE starts, when its prolog (past the
// declaration, comments and processing instructions) holds one.
std::optional<qsizetype> doctypeStart(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        while (i < n && isXmlSpace(text[i].unicode()))
            ++i;
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<?") || rest.startsWith(u"<!--")) {
            const qsizetype close = text.indexOf(rest[1] == u'!' ? u"-->" : u"?>", i + 2);
            if (close < 0)
                return std::nullopt;
            i = close + 2;
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            return i;
        } else {
            return std::nullopt;
        }
    }
}

// Where the internal subset of the DOCTYPE at `i` runs, between its "[" and
// "]", when it has one.
std::optional<std::pair<qsizetype, qsizetype>> internalSubset(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    for (; i < n && text[i] != u'>'; ++i) {
        if (text[i] == u'"' || text[i] == u'\'') {
            i = quotedEnd(text, i) - 1;
        } else if (text[i] == u'[') {
            // To the "]" outside literals, comments and processing instructions.
            const qsizetype begin = ++i;
            while (i < n && text[i] != u']') {
                const QStringView rest = text.sliced(i);
                if (text[i] == u'"' || text[i] == u'\'') {
                    i = quotedEnd(text, i);
                } else if (rest.startsWith(u"<!--") || rest.startsWith(u"<?")) {
                    const qsizetype close = text.indexOf(rest[1] == u'!' ? u"-->" : u"?>", i + 2);
                    i = close < 0 ? n : close + 2;
                } else {
                    ++i;
                }
            }
            return std::pair{begin, i};
        }
    }
    return std::nullopt;
}

// The "<" of the attribute-list declaration of a DOCTYPE's internal subset
// by which the subset declares more than kMaxDeclaredAttributes attributes:
// each is kept, and looked up for every tag. Each
// definition is two or three words (a name, a type or a group, "#IMPLIED",
// "#REQUIRED" or "#FIXED"; quoted values are passed over), so the words past
// the elements' names tell at least how many there are.
// The same for the entities it declares: the "<" of the declaration past
// kMaxDeclaredEntities.
std::optional<Fault> crowdedDoctype(QStringView text)
{
    const std::optional<qsizetype> doctype = doctypeStart(text);
    const std::optional<std::pair<qsizetype, qsizetype>> subset = doctype ? internalSubset(text, *doctype) : std::nullopt;
    if (!subset)
        return std::nullopt;
    qsizetype words = 0;
    qsizetype entities = 0;
    for (qsizetype i = subset->first; i < subset->second;) {
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<!--") || rest.startsWith(u"<?")) {
            const qsizetype close = text.indexOf(rest[1] == u'!' ? u"-->" : u"?>", i + 2);
            i = close < 0 ? subset->second : close + 2;
        } else if (text[i] == u'"' || text[i] == u'\'') {
            i = quotedEnd(text, i);
        } else if (rest.startsWith(u"<!ATTLIST")) {
            const qsizetype begin = i;
            i += 9;
            words -= 1; // the element's name
            while (i < subset->second && text[i] != u'>') {
                const char16_t c = text[i].unicode();
                if (isXmlSpace(c)) {
                    ++i;
                    continue;
                }
                ++words;
                if (c == u'"' || c == u'\'') {
                    --words;
                    i = quotedEnd(text, i);
                } else if (c == u'(') {
                    const qsizetype close = text.indexOf(u')', i);
                    i = close < 0 ? subset->second : close + 1;
                } else {
                    while (i < subset->second && !isXmlSpace(text[i].unicode()) && text[i] != u'>' && text[i] != u'('
                           && text[i] != u'"' && text[i] != u'\'')
                        ++i;
                }
            }
            if (words > qsizetype(3) * kMaxDeclaredAttributes)
                return Fault{begin, QCoreApplication::translate("ShopXml", "В DOCTYPE объявлено больше %1 атрибутов.").arg(kMaxDeclaredAttributes)};
        } else if (rest.startsWith(u"<!ENTITY")) {
            if (++entities > kMaxDeclaredEntities)
                return Fault{i, QCoreApplication::translate("ShopXml", "В DOCTYPE объявлено больше %1 сущностей.").arg(kMaxDeclaredEntities)};
            i += 8;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

// A start tag's attribute names as written, in order, past the element's
// name; namespace declarations left out (libxml2 hands them over apart).
void attributeNames(QStringView text, qsizetype begin, qsizetype end, std::vector<std::pair<qsizetype, qsizetype>> &out)
{
    out.clear();
    qsizetype i = begin + 1;
    while (i < end && !isXmlSpace(text[i].unicode()) && text[i] != u'/' && text[i] != u'>')
        ++i;
    for (;;) {
        while (i < end && isXmlSpace(text[i].unicode()))
            ++i;
        if (i >= end || text[i] == u'/' || text[i] == u'>')
            return;
        const qsizetype from = i;
        while (i < end && !isXmlSpace(text[i].unicode()) && text[i] != u'=')
            ++i;
        const QStringView name = text.sliced(from, i - from);
        if (!(name.startsWith(u"xmlns") && (name.size() == 5 || name[5] == u':')))
            out.emplace_back(from, i - from);
        while (i < end && text[i] != u'\'' && text[i] != u'"')
            ++i;
        if (i >= end)
            return;
        i = quotedEnd(text, i);
    }
}

bool isLineEnd(QChar c) noexcept
{
    return c == u'\n' || c == u'\r';
}

// How many UTF-8 bytes a code unit of the text takes (half a pair: 2, the pair 4).
int utf8Length(char16_t c) noexcept
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : QChar::isSurrogate(c) ? 2 : 3;
}

// libxml2's UTF-8 as it is: a U+FEFF that begins it is a character here, not
// a byte-order mark to pass over.
QString utf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QString utf8(const xmlChar *text)
{
    return utf8(QByteArrayView(reinterpret_cast<const char *>(text)));
}

// Qt's own words for these faults, in its translations of them where they
// are installed (as its reader's were).
QString qtWords(const char *english)
{
    return QCoreApplication::translate("QXmlStream", english);
}

class LibxmlPass;
thread_local LibxmlPass *t_pass = nullptr;

class LibxmlPass
{
public:
    LibxmlPass(QStringView text, QStringView whole, Handler &handler) : m_text(text), m_whole(whole), m_handler(handler)
    {
        m_budget = std::max<qint64>(whole.size(), qint64(1) << 20);
    }

    bool stoppedByHandler() const noexcept { return m_stopped; }
    bool faultAtEnd() const noexcept { return m_faultAtEnd; }

    std::optional<Fault> run(qsizetype chunkSize)
    {
        static std::once_flag initialised;
        std::call_once(initialised, [] { xmlInitParser(); });
        xmlSAXHandler sax;
        std::fill_n(reinterpret_cast<char *>(&sax), sizeof sax, 0);
        xmlSAXVersion(&sax, 2); // libxml2's own keeping of the DOCTYPE's declarations
        sax.startElementNs = &LibxmlPass::onStart;
        sax.endElementNs = &LibxmlPass::onEnd;
        sax.characters = &LibxmlPass::onText;
        sax.ignorableWhitespace = &LibxmlPass::onText;
        sax.cdataBlock = &LibxmlPass::onText;
        sax.comment = &LibxmlPass::onComment;
        sax.processingInstruction = &LibxmlPass::onInstruction;
        sax.internalSubset = &LibxmlPass::onDoctype;
        sax.reference = nullptr;
        sax.getEntity = &LibxmlPass::onGetEntity;
        sax.externalSubset = nullptr; // nothing outside the text is read
        sax.resolveEntity = &LibxmlPass::onResolve;
        sax.serror = &LibxmlPass::onError;
        sax.warning = nullptr;
        sax.error = nullptr;
        sax.fatalError = nullptr;

        // The UTF-8 copy, made a piece at a time into one buffer.
        QByteArray bytes;
        bytes.reserve(m_text.size() + m_text.size() / 4 + 16);
        const qsizetype piece = std::max<qsizetype>(chunkSize, 1);
        for (qsizetype from = 0; from < m_text.size();) {
            qsizetype to = std::min(m_text.size(), from + piece);
            if (to < m_text.size() && QChar::isHighSurrogate(m_text[to - 1].unicode()))
                ++to;
            bytes += m_text.sliced(from, to - from).toUtf8();
            from = to;
        }
        if (bytes.size() > INT_MAX)
            return Fault{0, QStringLiteral("The document is too large.")};
        m_ctxt = xmlNewParserCtxt();
        if (!m_ctxt)
            return Fault{0, QStringLiteral("Out of memory.")};
        *m_ctxt->sax = sax;
        m_ctxt->userData = m_ctxt;
        // No network, no DTD loaded, no entity substituted; no limits of
        // libxml2's own on a text's length (the bounds here are ours), the
        // text already decoded whatever its declaration says.
        xmlCtxtUseOptions(m_ctxt, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC | XML_PARSE_BIG_LINES);
        // libxml2 keeps a copy of its own (a static buffer, read in place, is
        // read wrongly past its first block in this version); ours goes at once.
        xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(bytes.constData(), int(bytes.size()), XML_CHAR_ENCODING_UTF8);
        bytes = QByteArray();
        xmlParserInputPtr input = buffer ? xmlNewIOInputStream(m_ctxt, buffer, XML_CHAR_ENCODING_UTF8) : nullptr;
        if (!input) {
            if (buffer)
                xmlFreeParserInputBuffer(buffer);
            xmlFreeParserCtxt(m_ctxt);
            return Fault{0, QStringLiteral("Out of memory.")};
        }
        inputPush(m_ctxt, input);
        LibxmlPass *const outer = t_pass;
        t_pass = this;
        xmlParseDocument(m_ctxt);
        t_pass = outer;
        const bool refused = !m_ctxt->wellFormed || m_namespaceFault || m_innerRefused;
        if (m_ctxt->myDoc)
            xmlFreeDoc(m_ctxt->myDoc);
        xmlFreeParserCtxt(m_ctxt);
        if (m_exception)
            std::rethrow_exception(m_exception);
        if (m_stopped)
            return std::nullopt;
        if (m_fault && (refused || m_bounded))
            return m_fault;
        if (refused && m_innerFault)
            return m_innerFault;
        if (refused)
            return Fault{m_text.size(), QStringLiteral("Not well-formed.")};
        return std::nullopt;
    }

private:
    // The handler may throw; nothing may pass through libxml2's frames. The
    // reading stops, and the exception goes on once libxml2 is done with.
    template <typename F>
    void guarded(F &&f) noexcept
    {
        try {
            f();
        } catch (...) {
            m_exception = std::current_exception();
            m_stopped = true;
            stop(std::nullopt);
        }
    }

    static LibxmlPass *pass(void *ctx) noexcept
    {
        // Callbacks from libxml2's look at an entity's text come with a
        // context of its own: the handler is given the document's parts only.
        LibxmlPass *p = t_pass;
        return p && ctx == p->m_ctxt && !p->m_done ? p : nullptr;
    }

    // Where libxml2 is in the text, in code units.
    qsizetype place()
    {
        const xmlParserInputPtr input = m_ctxt->inputTab[0];
        const qint64 target = qint64(input->consumed) + qint64(input->cur - input->base);
        const qsizetype n = m_text.size();
        while (m_byte < target && m_unit < n)
            m_byte += utf8Length(m_text[m_unit++].unicode());
        while (m_byte > target && m_unit > 0)
            m_byte -= utf8Length(m_text[--m_unit].unicode());
        return m_unit;
    }

    void stop(std::optional<Fault> fault)
    {
        if (fault && !m_fault)
            m_fault = std::move(fault);
        m_done = true;
        xmlStopParser(m_ctxt);
    }

    // What an entity's text adds, with the references in it expanded in
    // turn, capped past the budget (a loop counts as that).
    qint64 expandedLength(const QString &name, int depth)
    {
        if (const auto known = m_lengths.constFind(name); known != m_lengths.cend())
            return *known;
        const xmlEntity *entity = xmlGetDocEntity(m_ctxt->myDoc, reinterpret_cast<const xmlChar *>(name.toUtf8().constData()));
        if (!entity || !entity->content || entity->etype == XML_INTERNAL_PREDEFINED_ENTITY)
            return 1;
        if (depth > 32)
            return m_budget + 1;
        const QString value = utf8(entity->content);
        qint64 n = value.size();
        for (qsizetype i = value.indexOf(u'&'); i >= 0 && n <= m_budget; i = value.indexOf(u'&', i + 1)) {
            const qsizetype semicolon = value.indexOf(u';', i);
            if (semicolon > i + 1 && value[i + 1] != u'#')
                n += expandedLength(value.sliced(i + 1, semicolon - i - 1), depth + 1) - (semicolon - i + 1);
        }
        n = std::min(n, m_budget + 1);
        m_lengths.insert(name, n);
        return n;
    }

    // Counts a reference at `at` to the entity `name`; false (and the fault)
    // when the expansions grow past the budget.
    bool expand(const QString &name, qsizetype at)
    {
        const qint64 length = expandedLength(name, 0); // past the budget: more than it
        m_expanded += std::max<qint64>(0, length - (name.size() + 2));
        if (length <= m_budget && m_expanded <= m_budget)
            return true;
        m_bounded = true;
        stop(Fault{at, QCoreApplication::translate("ShopXml", "Сущности раскрываются в текст длиннее %1 символов.").arg(m_budget)});
        return false;
    }

    // An attribute value with its references replaced and its blanks made
    // spaces, as XML gives it: `raw` as written (CR LF a line end), or an
    // entity's text (`depth` > 0). Its expansion was counted as libxml2 read it.
    bool decode(QStringView raw, int depth, QString &out)
    {
        const qsizetype n = raw.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = raw[i];
            if (c == u'\r' && depth == 0 && i + 1 < n && raw[i + 1] == u'\n')
                continue;
            if (c == u'\t' || c == u'\n' || c == u'\r') {
                out += u' ';
                continue;
            }
            if (c != u'&') {
                out += c;
                continue;
            }
            const qsizetype semicolon = raw.indexOf(u';', i);
            if (semicolon < 0) {
                out += c;
                continue;
            }
            const QStringView ref = raw.sliced(i + 1, semicolon - i - 1);
            if (ref.startsWith(u'#')) {
                bool ok = false;
                const uint code = ref.startsWith(u"#x") ? ref.sliced(2).toUInt(&ok, 16) : ref.sliced(1).toUInt(&ok, 10);
                if (ok)
                    out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            } else if (ref == u"amp") {
                out += u'&';
            } else if (ref == u"lt") {
                out += u'<';
            } else if (ref == u"gt") {
                out += u'>';
            } else if (ref == u"quot") {
                out += u'"';
            } else if (ref == u"apos") {
                out += u'\'';
            } else {
                const QString name = ref.toString();
                const xmlEntity *entity = xmlGetDocEntity(m_ctxt->myDoc, reinterpret_cast<const xmlChar *>(name.toUtf8().constData()));
                if (entity && entity->content && depth < 32
                    && !decode(utf8(entity->content), depth + 1, out))
                    return false;
            }
            i = semicolon;
        }
        return true;
    }

    static void onStart(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *, int, const xmlChar **, int count,
                        int defaulted, const xmlChar **attributes)
    {
        if (LibxmlPass *p = pass(ctx))
            p->guarded([&] { p->start(count, defaulted, attributes); });
    }

    void start(int count, int defaulted, const xmlChar **attributes)
    {
        // libxml2 is at the tag's ">" or "/>"; no "<" stands inside a tag.
        const qsizetype at = std::min(place(), m_text.size() - 1);
        const bool empty = m_text[at] == u'/';
        const qsizetype begin = std::max<qsizetype>(0, m_text.first(at).lastIndexOf(u'<'));
        const qsizetype end = std::min(m_text.size(), at + (empty ? 2 : 1));
        if (m_open.size() >= size_t(kMaxDepth)) {
            m_bounded = true;
            stop(Fault{begin, QCoreApplication::translate("ShopXml", "Элементы вложены глубже %1 уровней.").arg(kMaxDepth)});
            return;
        }
        qsizetype nameEnd = begin + 1;
        while (nameEnd < end && !isXmlSpace(m_text[nameEnd].unicode()) && m_text[nameEnd] != u'/' && m_text[nameEnd] != u'>')
            ++nameEnd;
        const QStringView name = m_text.sliced(begin + 1, nameEnd - begin - 1);
        attributeNames(m_text, begin, end, m_names);
        Attributes list;
        m_values.clear();
        for (int k = 0; k < count; ++k) {
            const xmlChar *const *a = attributes + std::ptrdiff_t(5) * k;
            const auto *from = reinterpret_cast<const char *>(a[3]);
            const QByteArray value = QByteArray::fromRawData(from, reinterpret_cast<const char *>(a[4]) - from);
            const bool written = k < count - defaulted && size_t(k) < m_names.size();
            QString decoded;
            if (written) {
                const qsizetype offset = m_names[size_t(k)].first;
                const qsizetype length = m_names[size_t(k)].second;
                const QStringView raw = [&] {
                    // Between the quotes after the name's "=".
                    qsizetype q = offset + length;
                    while (q < end && m_text[q] != u'"' && m_text[q] != u'\'')
                        ++q;
                    const qsizetype close = q < end ? m_text.indexOf(m_text[q], q + 1) : -1;
                    return close < 0 ? QStringView() : m_text.sliced(q + 1, close - q - 1);
                }();
                if (value.contains('&')) {
                    if (!decode(raw, 0, decoded))
                        return;
                } else {
                    decoded = utf8(value);
                }
                m_values.push_back(std::move(decoded));
                list.push_back({m_text.sliced(offset, length), m_values.back(), offset});
            } else {
                // From the DOCTYPE, not written in the tag.
                if (!decode(utf8(value), 1, decoded))
                    return;
                QString qualified = utf8(a[0]);
                if (a[1])
                    qualified = utf8(a[1]) + u':' + qualified;
                m_values.push_back(std::move(qualified));
                const QStringView attributeName = m_values.back();
                m_values.push_back(std::move(decoded));
                list.push_back({attributeName, m_values.back(), begin});
            }
        }
        m_lastStartEnd = end;
        if (!m_handler.startElement(name, begin, end, list)) {
            m_stopped = true;
            stop(std::nullopt);
            return;
        }
        m_open.push_back(name);
    }

    static void onEnd(void *ctx, const xmlChar *localName, const xmlChar *, const xmlChar *)
    {
        if (LibxmlPass *p = pass(ctx))
            p->guarded([&] { p->end(localName); });
    }

    void end(const xmlChar *localName)
    {
        // Just past the end tag's ">", or the empty-element tag's "/>".
        const qsizetype at = place();
        const bool emptyTag = at == m_lastStartEnd && at >= 2 && m_text.sliced(at - 2, 2) == u"/>";
        m_lastStartEnd = -1;
        if (m_open.empty()) {
            m_values.push_back(utf8(localName));
            m_handler.endElement(m_values.back(), at);
            return;
        }
        const QStringView name = m_open.back();
        m_open.pop_back();
        m_handler.endElement(name, emptyTag ? at : std::max<qsizetype>(0, m_text.first(at).lastIndexOf(u'<')));
    }

    static void onText(void *, const xmlChar *, int) {}

    static void onComment(void *ctx, const xmlChar *text)
    {
        LibxmlPass *p = pass(ctx);
        if (p && !p->m_ctxt->inSubset) {
            p->m_comment = utf8(text);
            p->guarded([p] { p->m_handler.comment(p->m_comment); });
        }
    }

    static void onInstruction(void *ctx, const xmlChar *, const xmlChar *)
    {
        LibxmlPass *p = pass(ctx);
        if (p && !p->m_ctxt->inSubset)
            p->guarded([p] { p->m_handler.processingInstruction(); });
    }

    static void onDoctype(void *ctx, const xmlChar *name, const xmlChar *publicId, const xmlChar *systemId)
    {
        xmlSAX2InternalSubset(ctx, name, publicId, systemId);
        if (LibxmlPass *p = pass(ctx))
            p->guarded([p] { p->m_handler.doctype(); });
    }

    // A reference in the document's content or an attribute value, before
    // libxml2 reads the entity's text (in its SAX mode it reads it again
    // for every reference): counted against the budget.
    static xmlEntityPtr onGetEntity(void *ctx, const xmlChar *name)
    {
        xmlEntityPtr entity = xmlSAX2GetEntity(ctx, name);
        LibxmlPass *p = pass(ctx);
        if (entity && p && entity->etype == XML_INTERNAL_GENERAL_ENTITY && p->m_ctxt->depth == 0 && !p->m_ctxt->inSubset) {
            const qsizetype here = std::min(p->place() + 1, p->m_text.size());
            const qsizetype at = std::max<qsizetype>(0, p->m_text.first(here).lastIndexOf(u'&'));
            if (!p->expand(utf8(name), at))
                return nullptr;
        }
        return entity;
    }

    static xmlParserInputPtr onResolve(void *, const xmlChar *, const xmlChar *) { return nullptr; }

    static void onError(void *, xmlErrorPtr error)
    {
        LibxmlPass *p = t_pass;
        if (!p || !error || error->level < XML_ERR_ERROR || p->m_done)
            return;
        if (error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE || error->domain == XML_FROM_VALID)
            return;
        // Its look at an entity's text reports faults that it counts only
        // sometimes; a namespace fault there counts, and so does "]]>" in
        // content, which XML refuses wherever it comes from.
        const bool inner = error->ctxt && error->ctxt != p->m_ctxt;
        const bool namespaceFault = error->domain == XML_FROM_NAMESPACE;
        const bool counts = !inner || namespaceFault || error->code == XML_ERR_MISPLACED_CDATA_END;
        std::optional<Fault> &kept = counts ? p->m_fault : p->m_innerFault;
        if (kept)
            return;
        p->m_namespaceFault = p->m_namespaceFault || namespaceFault;
        p->m_innerRefused = p->m_innerRefused || (inner && counts);
        // libxml2 stands at the character it refuses; past the end tag it
        // finds mismatched (its ">", then).
        qsizetype at = std::min(p->place(), p->m_text.size());
        if (error->code == XML_ERR_TAG_NAME_MISMATCH && at > 0 && !isLineEnd(p->m_text[at - 1]))
            --at;
        const bool atEnd = at >= p->m_text.size();
        // At the end: on its last character, or the start of the line after a line break.
        if (atEnd && at > 0 && !isLineEnd(p->m_text[at - 1]))
            --at;
        if (counts)
            p->m_faultAtEnd = atEnd;
        kept = Fault{at, message(*error, atEnd && p->m_text.size() == p->m_whole.size())};
        if (counts && (error->level == XML_ERR_FATAL || namespaceFault || inner))
            p->stop(std::nullopt);
    }

    // libxml2's words; the commonest as the program has always worded them.
    static QString message(const xmlError &error, bool atEnd)
    {
        if (atEnd)
            return qtWords("Premature end of document.");
        switch (error.code) {
        case XML_ERR_TAG_NAME_MISMATCH:
            return qtWords("Opening and ending tag mismatch.");
        case XML_ERR_DOCUMENT_END:
            return qtWords("Extra content at end of document.");
        case XML_ERR_NAME_REQUIRED:
        case XML_ERR_PI_NOT_STARTED:
        case XML_NS_ERR_QNAME:
            return QCoreApplication::translate("ShopXml", "Недопустимое имя XML.");
        default:
            break;
        }
        QString text = QString::fromUtf8(error.message ? error.message : "Not well-formed").trimmed();
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        if (!text.endsWith(u'.'))
            text += u'.';
        return text;
    }

    const QStringView m_text;  // what libxml2 is given
    const QStringView m_whole; // the document
    Handler &m_handler;
    xmlParserCtxtPtr m_ctxt = nullptr;
    qint64 m_byte = 0;   // a place in the UTF-8 copy...
    qsizetype m_unit = 0; // ...and the same in the text
    std::vector<QStringView> m_open;
    std::vector<std::pair<qsizetype, qsizetype>> m_names; // the current tag's attribute names
    std::list<QString> m_values;                          // its values and names made here; stable addresses
    QString m_comment;
    qsizetype m_lastStartEnd = -1;
    std::optional<Fault> m_fault;
    std::exception_ptr m_exception; // from the handler
    std::optional<Fault> m_innerFault; // one in an entity's text, which libxml2 may not count
    bool m_innerRefused = false;       // one there that counts
    bool m_faultAtEnd = false;     // found where the text libxml2 is given ends
    bool m_done = false;           // stopped: a fault, a bound or the handler
    bool m_stopped = false;        // by the handler
    bool m_bounded = false;        // at one of our bounds
    bool m_namespaceFault = false; // libxml2 counts these apart from well-formedness
    qint64 m_budget = 0;
    qint64 m_expanded = 0;
    QHash<QString, qint64> m_lengths;
};

} // namespace

std::optional<Fault> detail::readWithReader(const QString &text, Handler &handler, qsizetype chunkSize)
{
    if (const std::optional<qsizetype> crowded = crowdedElement(text))
        return Fault{*crowded, QCoreApplication::translate("ShopXml", "У элемента больше %1 атрибутов.").arg(kMaxAttributes)};
    if (std::optional<Fault> crowded = crowdedDoctype(text))
        return crowded;
    const QStringView view(text);
    // libxml2 takes a declaration XML refuses ("1." with no digits, no blank
    // before standalone), and a DOCTYPE with no blank before its name.
    if (const std::optional<qsizetype> at = detail::declarationFault(text))
        return Fault{*at, QCoreApplication::translate("ShopXml", "Объявление XML составлено неверно.")};
    if (const std::optional<qsizetype> doctype = doctypeStart(view);
        doctype && (*doctype + 9 >= view.size() || !isXmlSpace(view[*doctype + 9].unicode())))
        return Fault{std::min(view.size(), *doctype + 9), QCoreApplication::translate("ShopXml", "После \"<!DOCTYPE\" нужен пробел.")};
    // The text comes decoded, its byte-order mark gone; libxml2 would take a
    // U+FEFF that begins it for a mark of the UTF-8 copy, and pass over it.
    if (view.startsWith(QChar(0xFEFF)))
        return Fault{0, QStringLiteral("Start tag expected, '<' not found.")};
    // A character XML refuses ends the document where it stands, unless
    // libxml2 finds a fault before it.
    const std::optional<qsizetype> nonCharacter = firstNonCharacter(view);
    LibxmlPass pass(nonCharacter ? view.first(*nonCharacter) : view, view, handler);
    std::optional<Fault> fault = pass.run(chunkSize);
    if (nonCharacter && !pass.stoppedByHandler() && (!fault || pass.faultAtEnd() || fault->offset >= *nonCharacter))
        return Fault{*nonCharacter, QCoreApplication::translate("ShopXml", "Недопустимый символ XML.")};
    return fault;
}

} // namespace shopxml
