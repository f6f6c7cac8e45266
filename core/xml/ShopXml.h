#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// The one reader of shop XML, shared by opening a shop, the final check and
// `--check`. Its verdict on well-formedness is libxml2's (XML 1.0 with
// namespaces: an undeclared prefix, "a:", counts as a fault, as it does for
// the servers that validate), and it hands a document's elements,
// attributes and comments to a handler in document order, from libxml2's
// SAX callbacks. Besides libxml2, only our bounds (attributes, a DOCTYPE's
// declarations, depth, entity expansion) and the few things libxml2 takes
// that XML refuses (a bad XML declaration, no blank after "<!DOCTYPE", a
// character XML refuses anywhere) refuse a document.
//
// The plain documents the editor writes (the declaration, comments, elements
// with attributes, text with the five predefined entities) are read in a pass
// of its own, several times faster than libxml2's; anything else goes to
// libxml2. The fast pass first only looks, and the handler is fed by
// whichever reader keeps the document, so it sees every part once.
//
// ShopXml.cpp picks the reader; PlainPass.cpp is the fast pass;
// LibxmlReader.cpp is libxml2's pass with the bounds around it;
// XmlNames.h holds XML's blanks, XmlLines.cpp the lines and columns.
namespace shopxml {

// An element with more attributes than this is refused before any reader
// looks at it: real shop elements have three or four, and libxml2 compares
// each attribute's name with all before it.
inline constexpr int kMaxAttributes = 256;

// A DOCTYPE that declares more attributes than this, in all, is refused:
// each is kept and looked up for every tag.
inline constexpr int kMaxDeclaredAttributes = 4096;
// And one that declares more entities than this.
inline constexpr int kMaxDeclaredEntities = 4096;

// An element nested deeper than this is refused at its "<", before any more
// is read: a shop needs four levels, and every reader and handler keeps
// something for each element still open.
inline constexpr int kMaxDepth = 256;

struct Attribute
{
    QStringView name;  // qualified, as written
    QStringView value; // references replaced, blanks normalised
    qsizetype offset;  // where its name starts in the text
};
using Attributes = QVarLengthArray<Attribute, 8>;

// Whether `name` is the literal: compared in place, as the handlers ask it
// of every element.
template <qsizetype N>
inline bool isName(QStringView name, const char16_t (&literal)[N]) noexcept
{
    return name.size() == N - 1 && std::equal(literal, literal + N - 1, name.begin(), [](char16_t a, QChar b) { return a == b.unicode(); });
}

// Inline: the checks and the folder's index ask it for each attribute they read.
inline const Attribute *findAttribute(const Attributes &attributes, QStringView name) noexcept
{
    for (const Attribute &a : attributes) {
        if (a.name.size() == name.size() && std::equal(name.begin(), name.end(), a.name.begin()))
            return &a;
    }
    return nullptr;
}

template <qsizetype N>
inline const Attribute *findAttribute(const Attributes &attributes, const char16_t (&name)[N]) noexcept
{
    for (const Attribute &a : attributes) {
        if (isName(a.name, name))
            return &a;
    }
    return nullptr;
}

// Receives the parts of a document in order. Returning false from a start
// tag ends the reading there (the document then counts as read).
class Handler
{
public:
    virtual ~Handler() = default;
    // The start tag runs from its "<" at `begin` to just after its ">" at `end`.
    virtual bool startElement(QStringView name, qsizetype begin, qsizetype end, const Attributes &attributes) = 0;
    // The end tag's "<" is at `begin`; for an empty-element tag `begin` is
    // just after it, where it ends.
    virtual void endElement(QStringView name, qsizetype begin) = 0;
    // A comment's text, between "<!--" and "-->", with XML's line ends (LF).
    virtual void comment(QStringView /*text*/) {}
    // A DOCTYPE, and a processing instruction other than the XML declaration.
    virtual void doctype() {}
    virtual void processingInstruction() {}
};

// A handler that can be told to forget what it was given. It is read in one
// pass where the fast pass keeps the document, instead of a look and then a
// pass; when the fast pass gives the document up part-way, restart() is
// called and the other reader feeds it again from the start.
class RestartableHandler : public Handler
{
public:
    virtual void restart() = 0;
};

// Why and where a document is not well-formed.
struct Fault
{
    qsizetype offset = 0; // the place in the text
    QString message;      // libxml2's words (English), or ours, translated
    qint64 line = 0;      // 1-based, as Lines counts them
    qint64 column = 0;
};

// Reads `text`; nothing when it is well-formed (or the handler stopped).
std::optional<Fault> read(const QString &text, Handler &handler);
std::optional<Fault> read(const QString &text, RestartableHandler &handler);

// The one answer to whether `text` is well-formed XML, and where its first
// fault is.
std::optional<Fault> check(const QString &text);

// 1-based line and column of offsets in a text (CR LF, LF and CR end a
// line; columns count UTF-16 code units). The lines are counted as far as
// the furthest offset asked for, so a reader's handler asking as it goes has
// the text looked at once. The start of every kMarkEvery-th line is kept, so
// that an earlier place costs a binary search and a look at a few lines, and
// a text of line breaks alone costs a fraction of its own size.
class Lines
{
public:
    explicit Lines(const QString &text) : m_text(text) {}
    std::pair<qsizetype, qsizetype> at(qsizetype offset);

private:
    static constexpr qsizetype kMarkEvery = 16;
    void lineStart(qsizetype start)
    {
        if (m_lines++ % kMarkEvery == 0)
            m_marks.push_back(start);
        m_last = start;
    }

    const QString &m_text;
    std::vector<qsizetype> m_marks; // the start of line 1, 1 + kMarkEvery, ...
    qsizetype m_counted = 0;        // the lines are counted before this
    qsizetype m_lines = 0;          // how many start before m_counted
    qsizetype m_last = 0;           // where the last of them starts
};

namespace detail {
// The fast pass: whether the document is one it reads (when not, the other
// reader decides). Without a handler it only looks; a plain Handler is given
// only to a document it has looked at and kept, so it is never fed in vain,
// a RestartableHandler straight away.
bool readPlain(const QString &text, Handler *handler);
// Where an XML declaration that is not one (by the fast pass's reading of
// it) stops being one; nothing when the text starts with none or a good one.
std::optional<qsizetype> declarationFault(const QString &text);
// libxml2's pass with our bounds around it; its UTF-8 copy of the text is
// made `chunkSize` code units at a time.
inline constexpr qsizetype kReaderChunk = qsizetype(1) << 20;
std::optional<Fault> readWithReader(const QString &text, Handler &handler, qsizetype chunkSize = kReaderChunk);
} // namespace detail

} // namespace shopxml
