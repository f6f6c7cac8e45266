/*
 * Weighs the evidence in a shops folder and returns the first server family it points to. A schema
 * file near the folder settles it at once; otherwise guessServer sorts the file names, counts how
 * they are formed, and feeds the heads of the first few files to look, which gathers its findings
 * in one Seen shared by all of them. The tests at the end read that record in a fixed order, so an
 * earlier test wins over a later one, and no match gives a guess without a server.
 */
#include "core/profile/ProfileGuess.h"

#include "core/catalog/ItemData.h"
#include "core/io/BoundedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace profile {

namespace {

// What the heads of the shops looked at use.
struct Seen
{
    bool schemaReference = false;
    bool enchantmentLevel = false;
    bool chance = false;
    bool enchant = false;
    bool config = false;
    bool taxIngredient = false;
    bool longCount = false;
    qsizetype entries = 0;
    qsizetype entriesWithId = 0;
};

bool named(QStringView name, QStringView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// A count past 32 bits, as only the `long` family's servers take.
bool pastInt(QStringView text)
{
    // A number past 64 bits fails to convert and is not counted. 2147483648 is past 32 bits,
    // 2147483647 is not.
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value > std::numeric_limits<std::int32_t>::max();
}

// The elements of a shop's head, as far as the head goes.
void look(const QString &text, Seen &seen)
{
    // A head cut off in mid-element ends in a parse error, at which atEnd becomes true; what was
    // found up to then stays in seen.
    QXmlStreamReader xml(text);
    int depth = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (depth == 0) {
            if (!named(name, u"list"))
                return;
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (attribute.name() == u"noNamespaceSchemaLocation")
                    seen.schemaReference = true;
            }
        } else if (depth == 1 && named(name, u"config")) {
            seen.config = true;
        } else if (depth == 1 && named(name, u"item")) {
            ++seen.entries;
            if (attributes.hasAttribute(QStringLiteral("id")))
                ++seen.entriesWithId;
        } else if (depth == 2 && (named(name, u"ingredient") || named(name, u"production"))) {
            for (const QXmlStreamAttribute &attribute : attributes) {
                const QStringView key = attribute.name();
                if (key == u"enchantmentLevel")
                    seen.enchantmentLevel = true;
                else if (key == u"chance")
                    seen.chance = true;
                else if (key == u"enchant")
                    seen.enchant = true;
                else if (key == u"isTaxIngredient")
                    seen.taxIngredient = true;
                else if (key == u"count" && pastInt(attribute.value()))
                    seen.longCount = true;
            }
        }
        // Raised after the element is handled, so depth is the number of elements open around it:
        // 0 for the root, 1 for an item, 2 for its ingredients. An empty element also reports an
        // end, which keeps the count balanced.
        ++depth;
    }
}

// A shop's name as the numbering families take it: digits and ".xml".
bool isNumbered(const QString &name)
{
    // Without the size test ".xml" would pass, because all_of is true for an empty range.
    if (!name.endsWith(u".xml", Qt::CaseInsensitive) || name.size() == 4)
        return false;
    return std::all_of(name.cbegin(), name.cend() - 4, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

Guess found(Server server, const QString &why)
{
    return {server, why};
}

std::optional<Guess> fromSchemaFile(const QString &shops)
{
    // The servers that validate name it as ../xsd/multisell.xsd from a shop.
    const QDir folder(shops);
    const QString here[] = {folder.filePath(QStringLiteral("multisell.xsd")),
                            folder.filePath(QStringLiteral("../xsd/multisell.xsd"))};
    for (const QString &path : here) {
        if (QFileInfo(path).isFile())
            return found(Server::Schema, QCoreApplication::translate("ProfileGuess", "рядом с магазинами лежит multisell.xsd"));
    }
    // For /a/b/shops this tries /a/b and then /a, each with its xsd subfolder; cdUp fails at the
    // root and ends the loop.
    QDir above(shops);
    for (int level = 0; level < 2 && above.cdUp(); ++level) {
        for (const QString &name : {QStringLiteral("multisell.xsd"), QStringLiteral("xsd/multisell.xsd")}) {
            if (QFileInfo(above.filePath(name)).isFile())
                return found(Server::Schema, QCoreApplication::translate("ProfileGuess", "выше папки магазинов лежит multisell.xsd"));
        }
    }
    return std::nullopt;
}

} // namespace

Guess guessServer(const QString &shopsFolder)
{
    if (std::optional<Guess> schema = fromSchemaFile(shopsFolder))
        return *schema;

    // The folder's own files, never through a link; by name, so that the
    // same folder always gives the same guess.
    QStringList names;
    QDirIterator entries(shopsFolder, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    while (entries.hasNext() && names.size() < kGuessEntries)
        names << entries.nextFileInfo().fileName();
    std::sort(names.begin(), names.end());
    // Other extensions count for neither side. "100.xml" is numbered; "weapons.xml" and a bare
    // "100" go to others.
    qsizetype numbered = 0;
    qsizetype others = 0;
    for (const QString &name : std::as_const(names)) {
        if (isNumbered(name))
            ++numbered;
        else if (name.endsWith(u".xml", Qt::CaseInsensitive) || !name.contains(u'.'))
            ++others;
    }

    Seen seen;
    int looked = 0;
    const QDir folder(shopsFolder);
    for (const QString &name : std::as_const(names)) {
        // These two flags decide the first two tests below, so either one ends the search. The
        // weaker flags do not, since a later file may still hold a stronger sign.
        if (looked == kGuessShops || seen.schemaReference || seen.enchantmentLevel)
            break;
        if (name.endsWith(u".xsd", Qt::CaseInsensitive))
            continue;
        const QByteArray bytes = boundedfile::head(folder.filePath(name), kGuessHeadBytes);
        if (bytes.isEmpty())
            continue;
        // A file that gives no bytes does not use up one of the kGuessShops places, but one whose
        // root is not a list does.
        ++looked;
        look(itemdata::decode(bytes), seen);
    }

    if (seen.schemaReference)
        return found(Server::Schema, QCoreApplication::translate("ProfileGuess", "её магазины ссылаются на схему (xsi:noNamespaceSchemaLocation)"));
    if (seen.enchantmentLevel)
        return found(Server::Decode, QCoreApplication::translate("ProfileGuess", "её магазины используют %1").arg(QStringLiteral("enchantmentLevel")));
    // Comes before enchant, so a folder whose shops use both is taken for Decode.
    if (seen.chance)
        return found(Server::Decode, QCoreApplication::translate("ProfileGuess", "её магазины используют %1").arg(QStringLiteral("chance")));
    if (seen.enchant)
        return found(Server::Enchant, QCoreApplication::translate("ProfileGuess", "её магазины используют %1").arg(QStringLiteral("enchant")));
    if (seen.config)
        return found(Server::Enchant, QCoreApplication::translate("ProfileGuess", "её магазины используют %1").arg(QStringLiteral("<config>")));
    if (seen.taxIngredient)
        return found(Server::Numbered, QCoreApplication::translate("ProfileGuess", "её магазины используют %1").arg(QStringLiteral("isTaxIngredient")));
    // A tie is not enough: three files of each kind fall through to the tests below. Names outrank
    // counts, so shops mostly named by words give Exact even with 64-bit counts.
    if (others > numbered)
        return found(Server::Exact, QCoreApplication::translate("ProfileGuess", "её магазины названы словами, а не числами"));
    if (seen.longCount)
        return found(Server::Long, QCoreApplication::translate("ProfileGuess", "количества в её магазинах больше 32 бит"));
    // Needs at least one entry, as 0 == 0 would otherwise make an empty folder Numbered. One entry
    // without an id, say 39 of 40 having it, leaves the guess empty.
    if (seen.entries > 0 && seen.entriesWithId == seen.entries)
        return found(Server::Numbered, QCoreApplication::translate("ProfileGuess", "у каждой записи её магазинов есть item id, а enchant нет ни у одной"));
    return {};
}

} // namespace profile
