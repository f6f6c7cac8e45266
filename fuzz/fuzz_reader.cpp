// Fuzzes the document reader.
//
// The input's last byte picks what the rest is:
//   0: a file as it stands. Reading never crashes and refuses only with its
//      own message; what it accepts saves back in our layout, which reads
//      back exactly, and well-formed when the file was.
//   1: a shop description and shop text, saved as the program saves them.
//      Reading gives them back (the text with "\n" line ends), and saving
//      again writes the same bytes.
//   2: as 1, then the file with LF or CR line ends or a byte-order mark.
//      When the document is well-formed and its description holds no "--",
//      that reads as the file itself.

#include "core/base/AppError.h"
#include "core/shop/EntryComposer.h"
#include "core/format/DocumentEncoding.h"
#include "core/format/MultisellDocument.h"
#include "core/format/MultisellReader.h"
#include "core/xml/ShopXml.h"
#include "fuzz/FuzzStart.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "reader invariant broken: %s\n", what);
    std::abort();
}

const QString kFileName = QStringLiteral("shop.xml");
const QString kShopId = QStringLiteral("shop");

using multisell::documentText;

QByteArray savedBytes(const multisell::OpenedShop &shop)
{
    return multisell::fileBytes(documentText(shop.description, shop.shopText, shop.listTag));
}

std::optional<multisell::OpenedShop> tryRead(const QByteArray &bytes)
{
    try {
        return multisell::readDocument(bytes, kFileName);
    } catch (const AppError &e) {
        if (!e.message().startsWith(QStringLiteral("Not a multisell list: ")))
            fail("refused with another message");
        return std::nullopt;
    }
}

// By the program's own verdict: QXmlStreamReader alone takes characters XML
// refuses (a U+0008 in a name), which the document's own check rightly refuses.
bool wellFormed(const QByteArray &bytes)
{
    multisell::TextFault fault;
    const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
    return text && !shopxml::check(*text).has_value();
}

QString takeText(FuzzedDataProvider &in, size_t maxBytes)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxBytes);
    if (in.ConsumeBool())
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

void checkState(const multisell::OpenedShop &shop)
{
    if (shop.shopText.contains(u'\r'))
        fail("CR in the shop text");
    if (!shop.shopText.isEmpty() && !shop.shopText.endsWith(u'\n'))
        fail("shop text without its final line break");
    if (!shop.hasDescription && !shop.description.isEmpty())
        fail("a description without its comment");
    if (shop.shopId != kShopId)
        fail("shop ID not taken from the file name");
}

// Opening what was saved and saving again writes the same bytes.
void checkSavesBack(const QByteArray &saved)
{
    const std::optional<multisell::OpenedShop> again = tryRead(saved);
    if (!again)
        fail("a saved document is refused");
    checkState(*again);
    if (savedBytes(*again) != saved)
        fail("open and save changes a saved document");
}

void dump(const char *label, const multisell::OpenedShop &shop)
{
    const auto shown = [](const QString &text) { return text.toUtf8().toPercentEncoding(" <>/=\"'!-?").toStdString(); };
    std::fprintf(stderr, "%s: description [%s] (%s), max id %d\n  shop text [%s]\n", label,
                 shown(shop.description).c_str(), shop.hasDescription ? "comment" : "none", int(shop.maxItemId),
                 shown(shop.shopText).c_str());
}

bool sameState(const multisell::OpenedShop &a, const multisell::OpenedShop &b)
{
    return a.shopText == b.shopText && a.description == b.description && a.hasDescription == b.hasDescription
           && a.maxItemId == b.maxItemId;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int mode = in.ConsumeIntegral<std::uint8_t>() % 3;

    if (mode == 0) {
        const std::string raw = in.ConsumeRemainingBytesAsString();
        const QByteArray bytes(raw.data(), qsizetype(raw.size()));
        const std::optional<multisell::OpenedShop> shop = tryRead(bytes);
        if (!shop)
            return 0;
        checkState(*shop);
        const QByteArray saved = savedBytes(*shop);
        if (wellFormed(bytes) && shopxml::check(documentText(shop->description, shop->shopText, shop->listTag)).has_value())
            fail("a well-formed file saves back not well-formed");
        checkSavesBack(saved);
        return 0;
    }

    const QString description = takeText(in, 256);
    const QString shopText = takeText(in, 8192);
    const QByteArray bytes = multisell::fileBytes(documentText(description, shopText));
    const std::optional<multisell::OpenedShop> shop = tryRead(bytes);
    if (!shop)
        fail("a document the program writes is refused");
    checkState(*shop);
    if (savedBytes(*shop) != bytes)
        fail("open and save changes the document");
    if (!description.contains(u'\n') && !description.contains(u'\r')) {
        if (shop->description != description || shop->hasDescription == description.isEmpty())
            fail("description not given back");
        const QStringList lines = shop::splitLines(shopText);
        if (shop->shopText != (lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n'))
            fail("shop text not given back line for line");
    }

    // A description holding "--" that still gives a well-formed document
    // ends its comment and starts another, and a file written elsewhere keeps
    // only its last comment as the description.
    if (mode == 2 && !description.contains(QStringLiteral("--"))
        && !shopxml::check(documentText(description, shopText)).has_value()) {
        QByteArray variant = bytes;
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            variant.replace("\r\n", "\n");
            break;
        case 1:
            variant.replace("\r\n", "\r");
            break;
        default:
            variant.prepend("\xEF\xBB\xBF");
            break;
        }
        const std::optional<multisell::OpenedShop> other = tryRead(variant);
        if (!other)
            fail("a well-formed document with other line ends is refused");
        if (!sameState(*other, *shop)) {
            dump("as saved", *shop);
            dump("variant", *other);
            fail("other line ends or a byte-order mark read differently");
        }
    }
    return 0;
}
