#pragma once

// The catalog the checks of a shop are tried against, as its items.ini:
// items 1, 2, 4 and 5; item 3 has no key and is listed as "Error!".

#include <QByteArray>

namespace checktest {

inline const QByteArray kCatalog = "[system]\nitemscount=5\n[items]\n1=Iron Sword\n2=Лёгкий щит\n4=Кусок руды\n5=Bow\n";

} // namespace checktest
