#include "core/xml/ShopXml.h"
#include "core/xml/XmlNames.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <list>

// QXmlStreamReader with the checks it lacks, so that it takes and refuses
// what XML (and libxml2, as a test holds it) does: names, characters XML
// refuses anywhere, a second DOCTYPE, a namespace declared twice, an entity
// that brings "<" into an attribute value, a 1.x version other than 1.0.
namespace shopxml {

namespace {

using detail::isNameChar;
using detail::isNameStart;
using detail::isXmlSpace;
using detail::nameLength;

// Just past the literal whose opening quote is at `at`; the end of the text
// when it is not closed.
qsizetype quotedEnd(QStringView text, qsizetype at) noexcept
{
    const qsizetype close = text.indexOf(text[at], at + 1);
    return close < 0 ? text.size() : close + 1;
}

// Our own words for the faults Qt's reader lets through, in the installed
// language as its own words are.
QString invalidName()
{
    return QCoreApplication::translate("ShopXml", "Недопустимое имя XML.");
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
// QXmlStreamReader lets several through, in a DOCTYPE or in text.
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

// A name as namespaces have it: one Name, or two joined by one colon.
bool isQualifiedName(QStringView name) noexcept
{
    const qsizetype colon = name.indexOf(u':');
    if (colon < 0)
        return isXmlName(name);
    const QStringView local = name.sliced(colon + 1);
    return isXmlName(name.first(colon)) && !local.contains(u':') && isXmlName(local);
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
// QXmlStreamReader looks at all declared before with each one. Each
// definition is two or three words (a name, a type or a group, "#IMPLIED",
// "#REQUIRED" or "#FIXED"; quoted values are passed over), so the words past
// the elements' names tell at least how many there are.
// The same for the entities it declares, kept by the reader with five
// strings each: the "<" of the declaration past kMaxDeclaredEntities.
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

// Where the references to the DOCTYPE's entities in the text from `from` on
// (outside comments, CDATA sections and processing instructions) would make
// the text longer by more than `allowed`, each expanding to its value with
// the references in it expanded in turn: QXmlStreamReader holds a text's
// expansion whole, and a short reference may stand for 4,096 characters.
std::optional<qsizetype> overExpanded(QStringView text, qsizetype from, const QHash<QString, QString> &values, qint64 allowed)
{
    QHash<QString, qint64> lengths;
    // Capped past what is allowed; a loop (which the reader refuses) counts as that.
    const std::function<qint64(const QString &, int)> length = [&](const QString &name, int depth) -> qint64 {
        if (const auto known = lengths.constFind(name); known != lengths.cend())
            return *known;
        const auto value = values.constFind(name);
        if (value == values.cend())
            return 0;
        if (depth > 32)
            return allowed + 1;
        qint64 n = value->size();
        for (qsizetype i = value->indexOf(u'&'); i >= 0 && n <= allowed; i = value->indexOf(u'&', i + 1)) {
            const qsizetype semicolon = value->indexOf(u';', i);
            if (semicolon > i + 1 && value->at(i + 1) != u'#')
                n += length(value->sliced(i + 1, semicolon - i - 1), depth + 1) - (semicolon - i + 1);
        }
        n = std::min(n, allowed + 1);
        lengths.insert(name, n);
        return n;
    };
    qint64 added = 0;
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'<') {
            const QStringView rest = text.sliced(i);
            QStringView close;
            if (rest.startsWith(u"<!--"))
                close = u"-->";
            else if (rest.startsWith(u"<![CDATA["))
                close = u"]]>";
            else if (rest.startsWith(u"<?"))
                close = u"?>";
            if (!close.isEmpty()) {
                const qsizetype at = text.indexOf(close, i + 2);
                if (at < 0)
                    return std::nullopt;
                i = at + close.size() - 1;
            }
        } else if (c == u'&' && i + 1 < n && text[i + 1] != u'#') {
            qsizetype semicolon = i + 1;
            while (semicolon < n && semicolon - i < 256 && text[semicolon] != u';' && text[semicolon] != u'<')
                ++semicolon;
            if (semicolon >= n || text[semicolon] != u';')
                continue;
            added += std::max<qint64>(0, length(text.sliced(i + 1, semicolon - i - 1).toString(), 0) - (semicolon - i + 1));
            if (added > allowed)
                return i;
            i = semicolon;
        }
    }
    return std::nullopt;
}

// QXmlStreamReader knows the names of XML's older editions, which refuse many
// characters today's allows (U+2070, U+FEFF, all beyond U+FFFF). It reads a
// copy in which each character a name may hold but that reader may refuse is
// one it takes in the same role: U+00C0 for one that may start a name, U+00B7
// for one that may only continue it; a pair of surrogates becomes both. The
// copy has the text's length, so every place in it is the same in the text,
// and a name is as well-formed in the copy as in the text. Nothing when the
// text holds none of them.
std::optional<QString> readerCopy(const QString &text)
{
    std::optional<QString> copy;
    const qsizetype n = text.size();
    const auto put = [&](qsizetype i, char16_t c) {
        if (!copy)
            copy = text;
        (*copy)[i] = QChar(c);
    };
    // It takes version 1.0 only: a later 1.x becomes "1.0", its closing quote
    // moved up and a space after it.
    static const QRegularExpression version(QStringLiteral("^<\\?xml\\s+version\\s*=\\s*(['\"])(1\\.[0-9]+)\\1"));
    if (text.startsWith(u"<?xml")) {
        const QRegularExpressionMatch m = version.match(text);
        if (m.hasMatch() && m.capturedView(2) != u"1.0") {
            const qsizetype at = m.capturedStart(2);
            const QString replacement = QStringLiteral("1.0") + m.captured(1)
                                        + QString(m.capturedLength(2) - 3, u' ');
            for (qsizetype k = 0; k < replacement.size(); ++k)
                put(at + k, replacement[k].unicode());
        }
    }
    // It takes no colon in the names of a DOCTYPE's element and attribute
    // declarations; U+00C0 stands in for it there. (Entities, notations and
    // processing instructions keep theirs: namespaces forbid colons in their
    // names, and the reader refuses them rightly.)
    // Nor in the DOCTYPE's own name.
    const std::optional<qsizetype> doctype = doctypeStart(text);
    if (doctype) {
        qsizetype i = *doctype + 9;
        while (i < n && isXmlSpace(text[i].unicode()))
            ++i;
        const qsizetype end = i + nameLength(text, i);
        for (; i < end; ++i) {
            if (text[i] == u':')
                put(i, 0xC0);
        }
    }
    if (const std::optional<std::pair<qsizetype, qsizetype>> subset = doctype ? internalSubset(text, *doctype) : std::nullopt) {
        bool inDeclaration = false;
        for (qsizetype i = subset->first; i < subset->second; ++i) {
            const QStringView rest = QStringView(text).sliced(i);
            if (rest.startsWith(u"<!--") || rest.startsWith(u"<?")) {
                const qsizetype close = text.indexOf(rest[1] == u'!' ? u"-->" : u"?>", i);
                i = close < 0 ? subset->second : close;
            } else if (rest.startsWith(u"<!")) {
                inDeclaration = rest.startsWith(u"<!ELEMENT") || rest.startsWith(u"<!ATTLIST");
                if (!inDeclaration) {
                    while (i < subset->second && text[i] != u'>')
                        i = (text[i] == u'"' || text[i] == u'\'') ? quotedEnd(text, i) : i + 1;
                }
            } else if (text[i] == u'"' || text[i] == u'\'') {
                i = quotedEnd(text, i) - 1;
            } else if (text[i] == u'>') {
                inDeclaration = false;
            } else if (text[i] == u':' && inDeclaration) {
                put(i, 0xC0);
            }
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0xC0)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            if (QChar::surrogateToUcs4(c, text[i + 1].unicode()) <= 0xEFFFF) {
                put(i, 0xC0);
                put(i + 1, 0xB7);
            }
            ++i;
        } else if (isNameStart(c)) {
            if (c != 0xC0)
                put(i, 0xC0);
        } else if (isNameChar(c) && c != 0xB7) {
            put(i, 0xB7);
        }
    }
    return copy;
}

// An attribute's value as XML gives it, from the text written between its
// quotes: line ends and other blanks as spaces, the predefined entities and
// character references replaced. Nothing when it refers to an entity of a
// DOCTYPE (the reader's value, from its copy, stands then).
std::optional<QString> attributeValue(QStringView raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        if (c == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n')
            continue; // CR LF is one line end
        if (c == u'\r' || c == u'\n' || c == u'\t') {
            value += u' ';
        } else if (c != u'&') {
            value += QChar(c);
        } else {
            const qsizetype semicolon = raw.indexOf(u';', i);
            if (semicolon < 0)
                return std::nullopt;
            const QStringView name = raw.sliced(i + 1, semicolon - i - 1);
            static constexpr std::pair<const char16_t *, char16_t> kPredefined[] = {
                {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
            bool known = false;
            for (const auto &[entity, character] : kPredefined) {
                if (name == QStringView(entity)) {
                    value += QChar(character);
                    known = true;
                }
            }
            if (!known && name.startsWith(u'#')) {
                bool ok = false;
                const uint code = name.startsWith(u"#x") ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
                if (!ok)
                    return std::nullopt;
                value += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                known = true;
            }
            if (!known)
                return std::nullopt;
            i = semicolon;
        }
    }
    return value;
}

// Whether `raw` refers to one of `entities`.
bool refersTo(QStringView raw, const QSet<QString> &entities)
{
    for (qsizetype i = raw.indexOf(u'&'); i >= 0; i = raw.indexOf(u'&', i + 1)) {
        const qsizetype semicolon = raw.indexOf(u';', i);
        if (semicolon > i && entities.contains(raw.sliced(i + 1, semicolon - i - 1).toString()))
            return true;
    }
    return false;
}

// The text between the quotes of the attribute whose name starts at `offset`
// of a well-formed tag.
QStringView rawAttributeValue(QStringView text, qsizetype offset)
{
    qsizetype i = offset;
    while (i < text.size() && text[i] != u'"' && text[i] != u'\'')
        ++i;
    if (i >= text.size())
        return {};
    const qsizetype close = text.indexOf(text[i], i + 1);
    return close < 0 ? QStringView() : text.sliced(i + 1, close - i - 1);
}

// Where an attribute-list declaration's definitions, from `i` on, give an
// attribute a name that is not a Name. Other faults of their shape are the
// reader's to find; this stops looking at the first.
std::optional<qsizetype> attributeNamesFault(QStringView d, qsizetype i)
{
    const qsizetype n = d.size();
    const auto spaces = [&d, &i, n] {
        const qsizetype from = i;
        while (i < n && isXmlSpace(d[i].unicode()))
            ++i;
        return i > from;
    };
    const auto word = [&d, &i] {
        const qsizetype from = i;
        i += nameLength(d, i);
        return d.sliced(from, i - from);
    };
    const auto skipGroup = [&d, &i, n] {
        const qsizetype close = d.indexOf(u')', i);
        i = close < 0 ? n : close + 1;
    };
    for (;;) {
        if (!spaces() || i >= n || d[i] == u'>')
            return std::nullopt;
        const qsizetype at = i;
        if (word().isEmpty())
            return at;
        if (!spaces()) // the name runs into what follows
            return i;
        if (i >= n)
            return std::nullopt;
        if (d[i] == u'(') {
            skipGroup();
        } else if (word() == u"NOTATION") {
            spaces();
            // cppcheck does not see that the lambdas move i.
            // cppcheck-suppress identicalConditionAfterEarlyExit
            if (i >= n || d[i] != u'(')
                return std::nullopt;
            skipGroup();
        }
        // cppcheck-suppress identicalConditionAfterEarlyExit
        if (!spaces() || i >= n)
            return std::nullopt;
        if (d[i] == u'#') {
            ++i;
            if (word() == u"FIXED" && !spaces())
                return std::nullopt;
        }
        if (i < n && (d[i] == u'"' || d[i] == u'\''))
            i = quotedEnd(d, i);
    }
}

// Where an element or attribute-list declaration of a DOCTYPE's internal
// subset names its element with something that is not a Name, or runs the
// name into what follows; QXmlStreamReader does not look at those names.
std::optional<qsizetype> declarationNameFault(QStringView doctype)
{
    const qsizetype n = doctype.size();
    qsizetype i = 0;
    while (i < n && doctype[i] != u'[') // past the external identifier's literals
        i = (doctype[i] == u'"' || doctype[i] == u'\'') ? quotedEnd(doctype, i) : i + 1;
    while (i < n && doctype[i] != u']') {
        const QStringView rest = doctype.sliced(i);
        if (rest.startsWith(u"<!--")) {
            const qsizetype close = doctype.indexOf(u"-->", i + 4);
            i = close < 0 ? n : close + 3;
        } else if (rest.startsWith(u"<?")) {
            const qsizetype close = doctype.indexOf(u"?>", i + 2);
            i = close < 0 ? n : close + 2;
        } else if (rest.startsWith(u"<!")) {
            const bool element = rest.startsWith(u"<!ELEMENT");
            if (element || rest.startsWith(u"<!ATTLIST")) {
                qsizetype at = i + 9;
                while (at < n && isXmlSpace(doctype[at].unicode()))
                    ++at;
                const qsizetype after = at + nameLength(doctype, at);
                if (after == at || after >= n)
                    return at;
                const char16_t next = doctype[after].unicode();
                if (!isXmlSpace(next) && (element || next != u'>'))
                    return after;
                if (!element) {
                    if (const std::optional<qsizetype> fault = attributeNamesFault(doctype, after))
                        return fault;
                }
            }
            i += 2;
            while (i < n && doctype[i] != u'>')
                i = (doctype[i] == u'"' || doctype[i] == u'\'') ? quotedEnd(doctype, i) : i + 1;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

// The offset of attribute `name` in the well-formed start tag text[begin, end),
// or `begin` when the tag has no such attribute.
qsizetype attributeOffset(QStringView text, qsizetype begin, qsizetype end, QStringView name)
{
    qsizetype i = begin + 1; // past "<"
    while (i < end && !isXmlSpace(text[i].unicode()) && text[i] != u'/' && text[i] != u'>')
        ++i;
    for (;;) {
        while (i < end && isXmlSpace(text[i].unicode()))
            ++i;
        if (i >= end || text[i] == u'/' || text[i] == u'>')
            return begin;
        const qsizetype nameBegin = i;
        while (i < end && !isXmlSpace(text[i].unicode()) && text[i] != u'=')
            ++i;
        const QStringView found = text.sliced(nameBegin, i - nameBegin);
        while (i < end && text[i] != u'\'' && text[i] != u'"')
            ++i;
        if (i >= end)
            return begin;
        const QChar quote = text[i++];
        while (i < end && text[i] != quote)
            ++i;
        ++i;
        if (found == name)
            return nameBegin;
    }
}

// Where a piece of `text` given to the reader from `from` ends: some `size`
// code units on, but never between the two halves of a pair, nor in a "]]>"
// (the reader looks for it within one piece of text).
qsizetype pieceEnd(QStringView text, qsizetype from, qsizetype size)
{
    qsizetype to = from + std::min(text.size() - from, std::max<qsizetype>(size, 1));
    if (to < text.size() && QChar::isHighSurrogate(text[to - 1].unicode()))
        ++to;
    while (to < text.size() && text[to - 1] == u']')
        ++to;
    return to;
}

} // namespace

std::optional<Fault> detail::readWithReader(const QString &text, Handler &handler, qsizetype chunkSize)
{
    if (const std::optional<qsizetype> crowded = crowdedElement(text))
        return Fault{*crowded, QCoreApplication::translate("ShopXml", "У элемента больше %1 атрибутов.").arg(kMaxAttributes)};
    if (std::optional<Fault> crowded = crowdedDoctype(text))
        return crowded;
    const QStringView view(text);
    // QXmlStreamReader takes anything after the version and encoding in the
    // XML declaration; its own message first when it refuses the declaration.
    // Names, values and comments are taken from the text itself, places from
    // the reader, which may read a copy.
    const std::optional<QString> copy = readerCopy(text);
    if (const std::optional<qsizetype> at = detail::declarationFault(text)) {
        // Its first token, from as much of the text as it takes to read it.
        const QStringView probed(copy ? *copy : text);
        QXmlStreamReader probe;
        qsizetype given = 0;
        do {
            const qsizetype to = pieceEnd(probed, given, chunkSize);
            probe.addData(probed.sliced(given, to - given).toString());
            given = to;
            probe.readNext();
        } while (probe.error() == QXmlStreamReader::PrematureEndOfDocumentError && given < probed.size());
        if (!probe.hasError())
            return Fault{*at, QCoreApplication::translate("ShopXml", "Объявление XML составлено неверно.")};
    }
    // A character XML refuses ends the document where it stands, unless the
    // reader found a fault before it.
    const std::optional<qsizetype> nonCharacter = firstNonCharacter(view);
    const auto nonCharacterFault = [&nonCharacter] { return Fault{*nonCharacter, QCoreApplication::translate("ShopXml", "Недопустимый символ XML.")}; };
    const QStringView read(copy ? *copy : text); // what the reader reads
    // It is given the text a piece at a time, as it asks for more: given it
    // whole, it would hold it twice more, in UTF-8 and decoded again.
    QXmlStreamReader reader;
    // A token longer than a piece (a long comment) is looked at again from
    // its start with each piece: the piece doubles while no token ends.
    qsizetype given = 0;
    qsizetype piece = std::max<qsizetype>(1, chunkSize);
    bool tokenRead = true;
    const auto giveMore = [&](bool all) {
        if (!tokenRead)
            piece = std::min(piece, read.size()) * 2;
        tokenRead = false;
        const qsizetype to = all ? read.size() : pieceEnd(read, given, piece);
        reader.addData(read.sliced(given, to - given).toString());
        given = to;
    };
    giveMore(false);
    qsizetype lastStartEnd = -1;
    bool rootSeen = false;
    bool doctypeSeen = false;
    QSet<QString> markupEntities; // entities whose text holds a "<", which no attribute value may
    std::vector<QStringView> open;
    QString comment;
    std::list<QString> values; // attribute values made from the text, for the current tag
    for (;;) {
        if (reader.atEnd()) {
            if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || given >= read.size())
                break;
            giveMore(false);
        }
        const QXmlStreamReader::TokenType token = reader.readNext();
        tokenRead = tokenRead || token != QXmlStreamReader::Invalid;
        const qsizetype end = std::min<qsizetype>(reader.characterOffset(), text.size());
        if (nonCharacter && end > *nonCharacter && token != QXmlStreamReader::Invalid)
            return nonCharacterFault();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            // The tag runs from its "<" to the reader's place after its ">";
            // a value holds no "<".
            const qsizetype begin = std::max<qsizetype>(0, view.first(end).lastIndexOf(u'<'));
            // Refused before the reader keeps anything more for it.
            if (open.size() >= size_t(kMaxDepth))
                return Fault{begin, QCoreApplication::translate("ShopXml", "Элементы вложены глубже %1 уровней.").arg(kMaxDepth)};
            const QStringView name = view.sliced(begin + 1, reader.qualifiedName().size());
            if (!isQualifiedName(name))
                return Fault{begin + 1, invalidName()};
            Attributes attributes;
            values.clear();
            for (const QXmlStreamAttribute &a : reader.attributes()) {
                if (a.isDefault()) { // from the DOCTYPE, not written in the tag
                    attributes.push_back({a.qualifiedName(), a.value(), begin});
                    continue;
                }
                const qsizetype offset = attributeOffset(read, begin, end, a.qualifiedName());
                const QStringView attributeName = view.sliced(offset, a.qualifiedName().size());
                if (!isQualifiedName(attributeName))
                    return Fault{offset, invalidName()};
                QStringView value = a.value();
                if (!markupEntities.isEmpty() && refersTo(rawAttributeValue(read, offset), markupEntities))
                    return Fault{offset, QCoreApplication::translate("ShopXml", "В значении атрибута не может быть \"<\".")};
                if (copy) {
                    if (std::optional<QString> v = attributeValue(rawAttributeValue(view, offset))) {
                        values.push_back(std::move(*v));
                        value = values.back();
                    }
                }
                attributes.push_back({attributeName, value, offset});
            }
            QSet<QStringView> prefixes;
            for (const QXmlStreamNamespaceDeclaration &d : reader.namespaceDeclarations()) {
                const QString written = d.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.prefix().toString();
                if (!d.prefix().isEmpty() && !isXmlName(d.prefix()))
                    return Fault{attributeOffset(read, begin, end, written), invalidName()};
                if (prefixes.contains(d.prefix()))
                    return Fault{attributeOffset(read, begin, end, written),
                                 QCoreApplication::translate("ShopXml", "Атрибут '%1' задан повторно.").arg(written)};
                prefixes.insert(d.prefix());
            }
            lastStartEnd = end;
            rootSeen = true;
            if (!handler.startElement(name, begin, end, attributes))
                return std::nullopt;
            open.push_back(name);
            break;
        }
        case QXmlStreamReader::EndElement: {
            // Right after the end tag's ">"; the tag holds no "<" but its
            // first. An empty-element tag ends where it began.
            const bool emptyTag = end == lastStartEnd && end >= 2 && view.sliced(end - 2, 2) == u"/>";
            const QStringView name = open.empty() ? QStringView(reader.qualifiedName()) : open.back();
            if (!open.empty())
                open.pop_back();
            handler.endElement(name, emptyTag ? end : std::max<qsizetype>(0, view.first(end).lastIndexOf(u'<')));
            lastStartEnd = -1;
            // Past the root element the reader would take the end of a
            // piece for the end of the document: it has the rest at once.
            if (open.empty() && given < read.size())
                giveMore(true);
            break;
        }
        case QXmlStreamReader::Comment:
            if (copy) {
                // Between "<!--" and "-->"; a comment holds no "--", but may
                // end in "<!" just before its "-->".
                const qsizetype from = view.first(std::max<qsizetype>(0, end - 3)).lastIndexOf(u"<!--") + 4;
                comment = view.sliced(from, std::max<qsizetype>(0, end - 3 - from)).toString();
                comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                handler.comment(comment);
            } else {
                handler.comment(reader.text());
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!isXmlName(reader.processingInstructionTarget()))
                return Fault{std::max<qsizetype>(0, view.first(end).lastIndexOf(u"<?")) + 2, invalidName()};
            handler.processingInstruction();
            break;
        case QXmlStreamReader::DTD: {
            // The reader takes a DOCTYPE anywhere, and more than one.
            if (rootSeen)
                return Fault{std::max<qsizetype>(0, view.first(end).lastIndexOf(u"<!DOCTYPE")),
                             QCoreApplication::translate("ShopXml", "DOCTYPE может стоять только перед корневым элементом.")};
            if (doctypeSeen)
                return Fault{std::max<qsizetype>(0, view.first(end).lastIndexOf(u"<!DOCTYPE")),
                             QCoreApplication::translate("ShopXml", "В документе может быть только один DOCTYPE.")};
            doctypeSeen = true;
            QHash<QString, QString> entityValues;
            for (const QXmlStreamEntityDeclaration &e : reader.entityDeclarations()) {
                if (e.value().contains(u'<'))
                    markupEntities.insert(e.name().toString());
                if (!e.value().isEmpty())
                    entityValues.insert(e.name().toString(), e.value().toString());
            }
            // The expansions may add as much text as the document holds.
            if (const std::optional<qsizetype> at =
                    overExpanded(view, end, entityValues, std::max<qint64>(text.size(), qint64(1) << 20)))
                return Fault{*at, QCoreApplication::translate("ShopXml", "Сущности раскрываются в текст длиннее %1 символов.")
                                      .arg(std::max<qint64>(text.size(), qint64(1) << 20))};
            bool named = isXmlName(reader.dtdName());
            for (const QXmlStreamEntityDeclaration &e : reader.entityDeclarations())
                named = named && isXmlName(e.name());
            for (const QXmlStreamNotationDeclaration &d : reader.notationDeclarations())
                named = named && isXmlName(d.name());
            const qsizetype begin = std::max<qsizetype>(0, view.first(end).lastIndexOf(u"<!DOCTYPE"));
            if (!named)
                return Fault{begin, invalidName()};
            // Its name as written ends at a blank, "[" or ">": the reader
            // takes some characters after a colon that no name holds.
            qsizetype nameAt = begin + 9;
            while (nameAt < end && isXmlSpace(view[nameAt].unicode()))
                ++nameAt;
            if (const qsizetype after = nameAt + nameLength(view, nameAt);
                after < end && !isXmlSpace(view[after].unicode()) && view[after] != u'[' && view[after] != u'>')
                return Fault{after, invalidName()};
            if (const std::optional<qsizetype> at = declarationNameFault(view.sliced(begin, end - begin)))
                return Fault{begin + *at, invalidName()};
            handler.doctype();
            break;
        }
        default:
            break;
        }
    }
    if (!reader.hasError())
        return nonCharacter ? std::optional<Fault>(nonCharacterFault()) : std::nullopt;
    // At the last character the reader took in; at the start of the next
    // line after a line break.
    qsizetype at = std::min<qsizetype>(reader.characterOffset(), text.size());
    if (at > 0 && view[at - 1] != u'\n' && view[at - 1] != u'\r')
        --at;
    if (nonCharacter && *nonCharacter < at)
        return nonCharacterFault();
    return Fault{at, reader.errorString()};
}

} // namespace shopxml
