/*
 * Prints each use of an item in the files given and answers through the exit status. The item text
 * is first turned into a list of IDs. A finder then walks the paths and hands files to the reader
 * pool, while a taker prints what comes back. The two share a queue of names to show, guarded by a
 * mutex and matched to the results by order alone.
 */
#include "app/Commands.h"

#include "app/ConsoleOutput.h"
#include "app/FoundFiles.h"
#include "core/base/FileNames.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/CatalogLocation.h"
#include "core/folder/ReaderPool.h"
#include "core/folder/WhereUsed.h"
#include "core/profile/LoaderRules.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace {

QString numberText(std::int64_t n)
{
    // The sentinel's own value would look like a real count or enchant, so it is shown as "?".
    return n == shopfolder::kNotANumber ? QStringLiteral("?") : QString::number(n);
}

} // namespace

namespace command {

int where(const CommandLine &commandLine)
{
    // Tried without a catalog first, so that a search by ID neither loads one nor fails over one
    // that cannot be read.
    std::vector<std::int32_t> items = shopfolder::itemsFor(commandLine.item, nullptr);
    if (items.empty()) {
        // Not an ID: a part of a name, which needs the catalog.
        const QString catalogFile = catalogPath(commandLine.catalogPath);
        const Catalog catalog = Catalog::load(catalogFile);
        if (catalog.readFault() != IniFile::ReadFault::None)
            return cannotRead(QStringLiteral("the catalog"), catalogFile, catalog.readFaultReason());
        // If this is empty too, the files are still read: nothing matches, and the status is
        // kExitFindings unless a file has an error.
        items = shopfolder::itemsFor(commandLine.item, &catalog);
    }
    // The binary search in `take` needs this order.
    std::sort(items.begin(), items.end());
    bool found = false;
    int status = kExitClean;
    // The files are read on every core while they are found; the names to
    // show go with them, in the same order.
    std::mutex mutex;
    std::deque<QString> shownNames;
    // With no value here, no file is held against a server's rules and the walk keeps to
    // ShopFiles.
    const std::optional<profile::Server> server = profile::fromName(commandLine.server);
    const shopfolder::Names names = server && profile::takesEveryFile(*server) ? shopfolder::Names::EveryFile
                                                                               : shopfolder::Names::ShopFiles;
    const shopfolder::Finder find = [&](const std::function<bool(shopfolder::Found &&)> &put) {
        for (const QString &given : commandLine.files) {
            // forEachFound returns nothing, so this carries a refusal by `put` out of the callback
            // and ends the loop over the paths as well.
            bool more = true;
            forEachFound(QStringList{given}, [&](shopfolder::Found &&file) {
                // A file that server never loads as a shop is passed over,
                // with the note why.
                if (server && file.note.isEmpty()) {
                    // The name as seen from the folder given: for "shops/" the prefix is "shops/",
                    // and "shops/custom/12.xml" becomes "custom/12.xml". A file given by itself
                    // does not start with its own path plus a slash, so its bare name is used.
                    const QString folder = QDir::cleanPath(given) + u'/';
                    const QString relative = file.path.startsWith(folder) ? file.path.sliced(folder.size())
                                                                          : QFileInfo(file.path).fileName();
                    if (const std::optional<profile::NameFault> fault = profile::fileFault(*server, relative))
                        file.note = fault->message;
                }
                {
                    // The name is queued before the file is put, because its result may be taken
                    // as soon as the pool has it, and `take` reads the front without asking
                    // whether there is one.
                    const std::lock_guard lock(mutex);
                    shownNames.push_back(filenames::printable(file.path));
                }
                more = put(std::move(file));
                return more;
            }, names);
            if (!more)
                return;
        }
    };
    const auto take = [&](shopfolder::ScannedFile &&file) {
        QString path;
        {
            // One name is taken off for each result, before any return. A result that left its
            // name behind would shift the names of all files after it by one.
            const std::lock_guard lock(mutex);
            path = std::move(shownNames.front());
            shownNames.pop_front();
        }
        if (file.row.kind == shopfolder::FileRow::Kind::Skipped) {
            print(stderr, programName() + QStringLiteral(": %1: note: %2\n").arg(path, filenames::printable(file.row.error)));
            return true;
        }
        // The file's uses come by item: printed in the file's order.
        std::vector<const shopfolder::Use *> hits;
        // The pointers lead into file.uses, which stays unchanged until this call ends.
        for (const shopfolder::Use &use : file.uses) {
            if (std::binary_search(items.begin(), items.end(), use.item))
                hits.push_back(&use);
        }
        std::sort(hits.begin(), hits.end(), [](const shopfolder::Use *a, const shopfolder::Use *b) {
            return a->line != b->line ? a->line < b->line : a->column < b->column;
        });
        for (const shopfolder::Use *use : hits) {
            found = true;
            print(stdout, QStringLiteral("%1:%2:%3: %4 %5 count %6 enchant %7\n")
                              .arg(path, QString::number(use->line), QString::number(use->column),
                                   shopfolder::roleName(use->role), QString::number(use->item),
                                   numberText(use->count), numberText(use->enchant)));
        }
        // Comes after the hits, so uses found in spite of the error are still printed.
        if (!file.row.error.isEmpty()) {
            // Its uses may be missing: the answer is not whole.
            print(stderr, programName() + QStringLiteral(": %1: %2\n").arg(path, filenames::printable(file.row.error)));
            // Only the status is marked; returning true lets the remaining files be read.
            status = kExitUsage;
        }
        return true;
    };
    shopfolder::readFiles(find, nullptr, take);
    // An error outranks the hits: with a file not read whole, neither "found" nor "not found" is a
    // full answer. Skipped files do not count as errors here.
    if (status != kExitClean)
        return status;
    return found ? kExitClean : kExitFindings;
}

} // namespace command
