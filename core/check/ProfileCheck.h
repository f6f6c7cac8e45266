#pragma once

#include "core/check/ShopCheck.h"
#include "core/profile/ServerProfile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

class Catalog;

// A shop checked as one family's server loads it (core/profile): every file
// and entry that server refuses, skips, drops, reads with another value or
// stops its loading on is a finding that says what the server does (an
// error where the file is not loaded as a whole or the loading stops, a
// warning where a part is dropped or read otherwise), and nothing it loads
// as written is flagged. Beside them, whether each numeric ingredient and
// production id is an item of the catalog (core/check/ShopCheck's
// CatalogOnly scope; CatalogDropping for decode, whose server drops what is
// no item). Where the catalog is the server's item data, decode's server
// also drops a product that does not stack with a count above 1.
namespace profilecheck {

struct Result
{
    std::vector<shopcheck::Finding> findings; // at most `limit` warnings, in the order of their places
    shopcheck::Counts counts;
};

// `relative` is the file's path inside the shops folder ('/' between
// names; a bare name for a file of the folder itself), `bytes` the file as
// read (for its byte-order mark), `document` its text.
Result check(profile::Server server, QStringView relative, const QByteArray &bytes, const QString &document,
             const Catalog &catalog, qsizetype limit);

} // namespace profilecheck
