#pragma once

#include "core/format/DocumentEncoding.h"
#include "core/xml/ShopXml.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace multisell {

// What saving a document of elsewhere drops: our header replaces what stands
// before <list>, and nothing after </list> is written.
struct Dropped
{
    bool doctype = false;
    int instructions = 0; // processing instructions
    int comments = 0;     // comments outside the list, the description's aside

    bool any() const noexcept { return doctype || instructions > 0 || comments > 0; }
    bool operator==(const Dropped &) const = default;
};

// What a multisell document gives back to the editor.
struct OpenedShop
{
    // The shop text, every line ended by "\n" (the empty text when the list is
    // empty). For a document in our own layout: the lines between the <list>
    // line and the empty line before </list>, as they stand. For any other
    // document: what lies inside the list element, as it stands, except that
    // CR LF and CR become "\n" and the blank rest of the <list> line, the
    // blank start of the </list> line and one blank line before it are left
    // out (our layout writes them itself).
    QString shopText;
    // The description comment's text without the space on each side that our
    // layout puts there. Empty when there is none: a document saved with an
    // empty description has no comment, so the editor's description must be
    // set to this even when hasDescription is false, or saving again adds one.
    QString description;
    bool hasDescription = false;
    // The file's name without ".xml" when it ends in ".xml" and the rest has
    // at most five characters (so that saving proposes the same name), else
    // empty.
    QString shopId;
    // The largest decimal 32-bit id of an <item> element inside the list, 0
    // when there is none; the editor keeps the larger of it and its counter.
    std::int32_t maxItemId = 0;
    // The list's start tag as written, when it is more than a plain <list>
    // (attributes, namespace declarations), with "\n" line ends; saving
    // writes it back. An empty-element <list .../> gives its start tag.
    QString listTag;
    // What saving the document will drop.
    Dropped dropped;
};

// The largest decimal 32-bit id of the <item> tags of a shop text, found by
// their look (the text need not be well-formed); 0 when there is none.
std::int32_t maxItemIdOf(const QString &shopText);

// The largest file openDocument reads: far beyond any real shop, small enough
// for the shop text box.
inline constexpr qint64 kMaxDocumentBytes = qint64(64) << 20;

// Reads a document from its bytes; `fileName` (a name or a path) gives the
// shop ID. A document in the exact layout the program writes (UTF-8 without a
// byte-order mark, CR LF line ends, our header) comes back so that building
// and writing it again gives the same bytes, even when its text is not
// well-formed XML. Any other document must be well-formed XML whose root is
// `list`; it may start with a byte-order mark, use LF or CR line ends and be
// in the encoding its XML declaration names. Otherwise throws AppError
// "Not a multisell list: line <l>, column <c>: <reason>".
OpenedShop readDocument(const QByteArray &bytes, const QString &fileName);

// Reads the file at `path` and then as readDocument. Only a regular file of
// at most kMaxDocumentBytes is read; it is opened without blocking, so a
// named pipe or device cannot hang the program. Throws AppError
// "Cannot open file \"<absolute path>\". <reason>" when it cannot be read.
OpenedShop openDocument(const QString &path);

// The first step of openDocument, which the command line's check shares: the
// file's bytes (same rules and messages). The next, the bytes' text, is
// decodeDocument (core/format/DocumentEncoding.h).
QByteArray readDocumentFile(const QString &path);
// The same, and when the file read was last changed (ms since the epoch, UTC).
QByteArray readDocumentFile(const QString &path, qint64 &modified);

// The ID and description the editor would show for a document, taken from a
// pass of the shop XML reader that the caller makes for its own ends too, so
// that a folder of shops reads each file once. Feed it every part of the
// document's text. When that pass found the text well-formed, sure() tells
// whether the heading is the one readDocument gives: the root is `list`, no
// DOCTYPE (whose entities saving would lose, which readDocument refuses) and
// at most one comment of its own (besides our credit) before the list, as
// our layout writes. When it is not sure, readDocument decides.
class Heading : public shopxml::Handler
{
public:
    explicit Heading(const QString &fileName);

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override;
    void endElement(QStringView, qsizetype) override {}
    void comment(QStringView text) override;
    void doctype() override { m_doctype = true; }

    bool sure() const noexcept { return m_list && !m_doctype && m_credits <= 1 && m_comments <= 1; }
    const QString &shopId() const noexcept { return m_shopId; }
    // Without a comment the description is empty, as readDocument gives it.
    QString description() const;

private:
    QString m_shopId;
    QString m_comment; // the one comment of its own before the list
    bool m_rootSeen = false;
    bool m_list = false;
    bool m_doctype = false;
    int m_credits = 0;  // our credit comments before the list
    int m_comments = 0; // the other comments before it
};

} // namespace multisell
