#pragma once

#include "core/catalog/Catalog.h"

#include <QStringView>
#include <string>
#include <vector>

// Finds items by a part of their name, regardless of case (Latin and Cyrillic
// letters both folded). It searches the catalog file's text in place, without
// decoding the names, so one keystroke stays quick in a million-item catalog.
//
// What a match is, the one definition both ways below answer to: a row
// matches when its name, as the picker shows it, decoded character by
// character and each character put through fold(), holds the text put
// through fold() the same way.
class NameSearch
{
public:
    NameSearch(const Catalog &catalog, QStringView text);

    bool isEmpty() const noexcept { return m_needle.empty(); }
    // The first row from `fromRow` on (rows 1..N) whose name contains the
    // text; 0 when there is none.
    int findFrom(int fromRow) const;
    // The first such row after `row`, wrapping around to row 1; 0 for none.
    int findNext(int row) const;

    // The case folding used: Latin and Cyrillic capitals to small letters,
    // and the Unicode simple folding for the rest.
    static char32_t fold(char32_t c) noexcept;

    // The two ways findFrom() takes, open so that tests can hold them to the
    // same answers. The scan reads the catalog's text in one pass; it needs
    // the names in the text in row order and does not see the rows without a
    // key (their "Error!" is in no text), so it serves only when canScan().
    // The walk looks at one row's name after another and serves always.
    bool canScan() const noexcept;
    int scanFrom(int fromRow) const;
    int walkFrom(int fromRow) const;

private:
    // One spelling of the text's first character in the file's encoding, and
    // which of its bytes the scan looks for.
    struct Spelling
    {
        std::string bytes;
        int scanIndex = 0;
    };

    bool inRange(int fromRow) const noexcept;
    char32_t nextFolded(const unsigned char *&p, const unsigned char *end) const noexcept;
    // Whether the text matches at `p`, inside [p, end): the one test of a
    // match, used by both ways.
    bool matchesAt(const unsigned char *p, const unsigned char *end) const noexcept;
    bool containedIn(const unsigned char *begin, const unsigned char *end) const noexcept;

    const Catalog &m_catalog;
    std::u32string m_needle; // folded
    // Invariant: every character of the file's encoding that fold() turns
    // into the text's first character, each spelt once. Then every place a
    // match can start holds one of these spellings, so the scan, which only
    // tries those places, misses no match the walk finds.
    std::vector<Spelling> m_firstSpellings;
    bool m_utf8 = true;
    bool m_matchesErrorName = false; // rows without a key show "Error!"
    // Some name can hold the text: each of its folded characters is the fold
    // of a character the file's encoding has.
    bool m_possible = true;
};
