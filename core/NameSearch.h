#pragma once

#include "core/Catalog.h"

#include <QStringView>
#include <string>
#include <vector>

// Finds items by a part of their name, regardless of case (Latin and Cyrillic
// letters both folded). It searches the catalog file's text in place, without
// decoding the names, so one keystroke stays quick in a million-item catalog.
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

private:
    struct Variant
    {
        std::string bytes; // one form of the first character, in the file's encoding
    };

    // Whether the needle matches at `p`, inside [p, end).
    bool matchesAt(const unsigned char *p, const unsigned char *end) const noexcept;
    // The first match inside one name's bytes.
    bool containedIn(const unsigned char *begin, const unsigned char *end) const noexcept;
    int scanText(int fromRow) const;
    int walkRows(int fromRow) const;

    const Catalog &m_catalog;
    std::u32string m_needle; // folded
    std::vector<Variant> m_firstForms;
    bool m_utf8 = true;
    bool m_matchesErrorName = false; // rows without a key show "Error!"
    bool m_representable = true;     // every character exists in the file's encoding
};
