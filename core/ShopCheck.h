#pragma once

#include <QList>
#include <QString>

#include <optional>

class Catalog;

// Faults of a multisell document that the game server would trip over,
// found before it does. A document that is not well-formed XML gets an
// error (where the XML reader stopped, with its message, and the checking
// ends there); everything about the shop's content is a warning, since the
// document is still saved as it stands:
//   - an `ingredient` or `production` whose id is not an item of the catalog
//     (not a whole number, 0, negative, past the last row, or a row listed as
//     "Error!");
//   - a count that is not a whole number above 0, an enchant that is not a
//     whole number of 0 or more;
//   - an `id`, `count` or `enchant` attribute of those elements, or an `item`'s
//     `id`, that is missing or empty;
//   - an `item` without a `production`, an `item` id that is not a number, and
//     an `item` id used before.
// A whole number is an optional "-" and decimal digits, nothing else (no
// blanks). Findings about an ingredient or production whose id is an item
// name the item.
namespace shopcheck {

enum class Severity { Error, Warning };

struct Finding
{
    int line = 0;   // 1-based
    int column = 0; // 1-based, in UTF-16 code units (as a text cursor counts)
    Severity severity = Severity::Warning;
    QString message;   // English
    QString messageRu; // Russian

    bool operator==(const Finding &) const = default;
};

// "error" or "warning", as compilers print them.
QString severityName(Severity severity);

// The findings for `document` (any line breaks: LF, CR LF or CR), in the
// order of their places in the text. A finding about an attribute's value
// points at the attribute; the others at the element's "<".
QList<Finding> check(const QString &document, const Catalog &catalog);

namespace detail {
// check() reads plain documents (the declaration, comments, elements with
// attributes, text with the five predefined entities) in a pass of its own,
// several times faster than QXmlStreamReader, and leaves all others, faults
// included, to the reader. The tests hold the two to the same findings.
// The plain pass: nothing when it leaves the document to the reader.
std::optional<QList<Finding>> checkPlain(const QString &document, const Catalog &catalog);
// Every document read by QXmlStreamReader.
QList<Finding> checkWithReader(const QString &document, const Catalog &catalog);
} // namespace detail

} // namespace shopcheck
