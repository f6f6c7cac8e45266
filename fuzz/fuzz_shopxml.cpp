// Fuzzes the shop XML front-end: its fast pass against libxml2's pass.
//
// The input's first byte picks what the rest is:
//   0: a document's text as UTF-8 (bytes that are not become U+FFFD);
//   1: as UTF-16, two bytes a character (lone surrogates and all);
//   2: one of a few sound documents, then edits the input chooses: pieces of
//      markup inserted, characters removed or replaced.
// Whenever the fast pass keeps a document, libxml2 itself (as xmllint
// reads the document's UTF-8) and libxml2's pass (with the bounds the
// front-end adds) must find it well-formed too, and both must
// hand over the same elements, attributes, places and comments. The
// front-end's answer must not depend on which of them read it, nor on
// whether the handler can start over (read in one pass).

#include "core/xml/ShopXml.h"
#include "tests/support/DocumentMaker.h"
#include "fuzz/FuzzChoices.h"
#include "tests/support/XmlAgreement.h"
#include "tests/support/XmlParts.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using xmlparts::Recorder;
using xmlparts::RestartingRecorder;

QString shown(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(" <>/=\"'!-?:;&#[]"));
}

[[noreturn]] void fail(const char *what, const QString &document, const QStringList &a = {}, const QStringList &b = {})
{
    std::fprintf(stderr, "shop XML front-end invariant broken: %s\ndocument: %s\n", what, qPrintable(shown(document)));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        std::fprintf(stderr, "%s fast:   %s\n       reader: %s\n", x == y ? " " : "!", qPrintable(shown(x)),
                     qPrintable(shown(y)));
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    QString doc;
    switch (in.ConsumeIntegral<std::uint8_t>() % 3) {
    case 0: {
        const std::string bytes = in.ConsumeRemainingBytesAsString();
        doc = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        break;
    }
    case 1: {
        const std::string bytes = in.ConsumeRemainingBytesAsString();
        doc = QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
        break;
    }
    default: {
        FuzzChoices pick(in);
        doc = docmaker::edited(pick);
        break;
    }
    }

    Recorder byReader;
    const std::optional<shopxml::Fault> fault = shopxml::detail::readWithReader(doc, byReader);
    if (fault && (fault->offset < 0 || fault->offset > doc.size() || fault->message.isEmpty()))
        fail("a fault without a place or a message", doc);
    // Read in one pass, restarted where need be: what a handler fed once gets.
    Recorder once;
    RestartingRecorder restarted;
    const std::optional<shopxml::Fault> onceFault = shopxml::read(doc, once);
    const std::optional<shopxml::Fault> restartedFault = shopxml::read(doc, restarted);
    if (onceFault.has_value() != restartedFault.has_value()
        || (onceFault && (onceFault->offset != restartedFault->offset || onceFault->message != restartedFault->message)))
        fail("a handler that can start over gets another verdict", doc);
    if (restarted.inner.parts != once.parts)
        fail("a handler that can start over is handed other parts", doc, restarted.inner.parts, once.parts);
    if (!shopxml::detail::readPlain(doc, nullptr))
        return 0;
    if (const std::optional<QString> theirs = xmlagreement::libxmlFault(doc.toUtf8(), true))
        fail((QStringLiteral("the fast pass keeps a document libxml2 refuses: ") + *theirs).toUtf8().constData(), doc);
    if (fault)
        fail((QStringLiteral("the fast pass keeps a document the reader refuses: ") + fault->message).toUtf8().constData(),
             doc);
    Recorder byPlain;
    if (!shopxml::detail::readPlain(doc, &byPlain))
        fail("the fast pass keeps a document only without a handler", doc);
    if (byPlain.parts != byReader.parts)
        fail("the fast pass and the reader hand over different parts", doc, byPlain.parts, byReader.parts);
    if (shopxml::check(doc).has_value())
        fail("the front-end refuses what its fast pass keeps", doc);
    return 0;
}
