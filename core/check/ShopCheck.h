#pragma once

#include "core/xml/ShopXml.h"

#include <QString>

#include <QStringView>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class Catalog;

// Faults of a multisell document that the game server would trip over,
// found before it does. A document that is not well-formed XML, or whose
// root element is not `list`, gets an error (where the XML reader stopped,
// with its message, or at the root; the checking ends there); everything about the shop's content is a warning, since the
// document is still saved as it stands:
//   - an `ingredient` or `production` whose id is not an item of the catalog
//     (not a whole number, 0, negative, past the last row, or a row listed as
//     "Error!");
//   - a count that is not a whole number above 0, an enchant that is not a
//     whole number of 0 or more;
//   - an `id`, `count` or `enchant` attribute of those elements, or an `item`'s
//     `id`, that is missing or empty;
//   - an `item` without a `production`, an `item` id that is not a number, and
//     an `item` id used before;
//   - where the catalog is the server's item data: an id it does not hold
//     ("not an item of the server's data"), and a production of an item
//     that does not stack with a count other than 1.
// Findings about an ingredient or production whose id is an item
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

// A whole number: an optional "-" and decimal digits, nothing else (no
// blanks, no "+"). A value too large for 64 bits is held at the largest one.
// The one grammar of numbers in a shop: the checks use it, and opening takes
// the next entry's number from the item ids it accepts.
// Inline: the folder's scan asks it several times per element, and a call
// returning an optional costs more than the few digits.
inline std::optional<qint64> wholeNumber(QStringView text) noexcept
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative)
        ++i;
    if (i == text.size())
        return std::nullopt;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    // Eighteen digits always fit: the test against the bound only past them.
    const qsizetype plain = std::min<qsizetype>(text.size(), i + 18);
    for (; i < plain; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        value = value <= (kMax - digit) / 10 ? value * 10 + digit : kMax;
    }
    return negative ? -value : value;
}

// What the checks look at. CatalogOnly leaves the number grammars, the
// `item` ids, `enchant` and the entries' shape to the checks of a server's
// profile (core/check/ProfileCheck), which know what that server reads, and
// the root: only whether a numeric id is an item of the catalog remains.
// CatalogDropping is CatalogOnly for a server that drops an ingredient or
// production of no item: where the catalog is the server's item data, its
// finding says the server drops it.
enum class Scope { Everything, CatalogOnly, CatalogDropping };

// What a check found beyond the findings it reported.
struct Counts
{
    qsizetype warnings = 0;   // all warnings, reported or not
    bool error = false;       // the document is not well-formed or not a list
    qsizetype unreported = 0; // warnings past the limit, counted only
};

// Reports the first `limit` warnings and any error for `document` (any line
// breaks: LF, CR LF or CR) to `report` in the order of their places in the
// text, each as soon as nothing can come before it; further warnings are only
// counted, so a document with millions of faults costs no more memory than a
// clean one. A finding about an attribute's value points at the attribute;
// the others at the element's "<". An XML fault, or a root element other than
// `list`, is an error and ends the check.
Counts check(const QString &document, const Catalog &catalog, qsizetype limit,
             const std::function<void(Finding &&finding)> &report, Scope scope = Scope::Everything);

// The same checks as a handler of the shop XML reader, for a caller that
// reads a document once for several ends: feed it every part of `document`,
// then finish() with the reader's verdict. check() is this and one read.
class Checker : public shopxml::Handler
{
public:
    Checker(const QString &document, const Catalog &catalog, qsizetype limit,
            const std::function<void(Finding &&finding)> &report, Scope scope = Scope::Everything);
    // The same, placing its findings with the caller's `lines` of `document`.
    Checker(shopxml::Lines &lines, const QString &document, const Catalog &catalog, qsizetype limit,
            const std::function<void(Finding &&finding)> &report);
    ~Checker() override;
    Checker(const Checker &) = delete;
    Checker &operator=(const Checker &) = delete;

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override;
    void endElement(QStringView name, qsizetype begin) override;
    Counts finish(const std::optional<shopxml::Fault> &fault);

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace shopcheck
