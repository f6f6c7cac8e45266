#pragma once

// Entries of a shop text as the composer writes them, each with its empty
// line before: the fixtures of the entry commands' tests, in the core and
// through the windows.

#include <QString>

namespace shoptexts {

inline const QString kSword = QStringLiteral("\n"
                                             "  <!-- Sword -->\n"
                                             "  <item id=\"1\">\n"
                                             "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
                                             "    <production id=\"12\" count=\"1\" enchant=\"0\"/>\n"
                                             "  </item>\n");
inline const QString kShield = QStringLiteral("\n"
                                              "  <!-- Shield -->\n"
                                              "  <item id=\"2\">\n"
                                              "    <production id=\"13\" count=\"1\" enchant=\"0\"/>\n"
                                              "  </item>\n");

} // namespace shoptexts
