#pragma once

#include <QString>

// The maker's contact settings, quoted by the About box, the notice and the
// advertising panel. Kept in one place.
namespace contact {

inline const QString kMail = QStringLiteral("tradeloom@example.org");
inline const QString kSite = QStringLiteral("http://tradeloom.example.org/");
inline const QString kMessenger = QStringLiteral("555-0147");
inline const QString kPortal = QStringLiteral("http://portal.example.org/");

} // namespace contact
