// Fuzzes the folder of shops' one pass over a file against the steps that
// opening a shop and the checks take on their own: for any bytes, the row
// (ID, description, entries, warnings and their findings, error) and the
// uses must come out the same.
//
// The input's first byte picks what the rest is:
//   0: the file's bytes as they stand;
//   1: one of a few sound documents with edits the input chooses, as UTF-8;
//   2: the same as UTF-16 behind a byte-order mark.

#include "core/catalog/Catalog.h"
#include "core/catalog/IniFile.h"
#include "core/folder/ShopReading.h"
#include "tests/support/DocumentMaker.h"
#include "fuzz/FuzzChoices.h"
#include "tests/support/ShopRows.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const Catalog &catalog()
{
    static const Catalog c = Catalog::fromIni(IniFile::fromBytes("[system]\nitemscount=8\n[items]\n1=Sword\n2=Shield\n3=Error!\n5=Bow\n"));
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    QByteArray bytes;
    const int kind = in.ConsumeIntegral<std::uint8_t>() % 3;
    if (kind == 0) {
        const std::string rest = in.ConsumeRemainingBytesAsString();
        bytes = QByteArray(rest.data(), qsizetype(rest.size()));
    } else {
        FuzzChoices pick(in);
        bytes = docmaker::fileBytes(docmaker::edited(pick), kind == 2);
    }
    const QString path = QStringLiteral("/shops/3003.xml");
    for (const Catalog *against : {&catalog(), static_cast<const Catalog *>(nullptr)}) {
        const QStringList once = shoprows::described(
            shopfolder::detail::readShopBytes(bytes, path, against, shopfolder::detail::Passes::One));
        const QStringList steps = shoprows::described(
            shopfolder::detail::readShopBytes(bytes, path, against, shopfolder::detail::Passes::InSteps));
        if (once == steps)
            continue;
        std::fprintf(stderr, "the one pass and the steps read a file differently\nbytes: %s\n",
                     bytes.toPercentEncoding(" <>/=\"'!-?:;&#[]").constData());
        for (qsizetype i = 0; i < std::max(once.size(), steps.size()); ++i) {
            const QString a = once.value(i), b = steps.value(i);
            std::fprintf(stderr, "%s one pass: %s\n  steps:    %s\n", a == b ? " " : "!", qPrintable(a), qPrintable(b));
        }
        std::abort();
    }
    return 0;
}
