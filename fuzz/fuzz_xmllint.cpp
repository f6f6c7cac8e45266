// Fuzzes our well-formedness verdict (the one --check gives) against
// libxml2's, as xmllint gives it: they must agree on every document, apart
// from the named cases where libxml2 takes what XML 1.0 refuses.
//
// The input's first byte picks what the rest is:
//   0: a file's bytes as they are;
//   1: UTF-16 code units after a byte-order mark (lone surrogates and all);
//   2, 3: one of a few sound documents with edits the input chooses, in
//         UTF-8 or in UTF-16.

#include "tests/support/DocumentMaker.h"
#include "fuzz/FuzzChoices.h"
#include "tests/support/XmlAgreement.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    xmlInitParser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    QByteArray bytes;
    switch (in.ConsumeIntegral<std::uint8_t>() % 4) {
    case 0: {
        const std::string raw = in.ConsumeRemainingBytesAsString();
        bytes = QByteArray(raw.data(), qsizetype(raw.size()));
        break;
    }
    case 1: {
        const std::string raw = in.ConsumeRemainingBytesAsString();
        bytes = QByteArray("\xFF\xFE", 2) + QByteArray(raw.data(), qsizetype(raw.size() & ~std::size_t(1)));
        break;
    }
    default: {
        const bool utf16 = data[0] % 4 == 3;
        FuzzChoices pick(in);
        bytes = docmaker::fileBytes(docmaker::edited(pick), utf16);
        break;
    }
    }
    const std::optional<QString> ours = xmlagreement::ourFault(bytes);
    const std::optional<QString> theirs = xmlagreement::libxmlFault(bytes);
    if (ours.has_value() != theirs.has_value() && !xmlagreement::namedDifference(bytes, theirs)) {
        std::fprintf(stderr, "well-formedness verdicts differ\ndocument: %s\nours:    %s\nlibxml2: %s\n",
                     bytes.toPercentEncoding(" <>/=\"'!-?:;&#[]()").constData(),
                     qPrintable(ours.value_or(QStringLiteral("well-formed"))),
                     qPrintable(theirs.value_or(QStringLiteral("well-formed"))));
        std::abort();
    }
    return 0;
}
