// --make-catalog: an items.ini written from the server's item data, for
// those who keep one.

#include "app/Commands.h"
#include "app/ConsoleOutput.h"
#include "core/base/FileNames.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/ItemData.h"
#include "core/io/AtomicFile.h"

#include <QString>

namespace command {

// Each refusal comes before the output path is touched: an unreadable source, a source that is not
// item data, and a catalog that itemsIni turns down all return early, so a file already at that
// path is left as it was.
int makeCatalog(const CommandLine &commandLine)
{
    const Catalog catalog = Catalog::load(commandLine.itemData);
    const QString source = filenames::printable(catalog.path());
    // Asked before the kind is checked, so that a source that could not be read is reported with
    // its reason and not as being the wrong sort of data.
    if (catalog.readFault() != IniFile::ReadFault::None)
        return cannotRead(QStringLiteral("the item data"), source, catalog.readFaultReason());
    if (!catalog.isItemData()) {
        print(stderr, programName() + QStringLiteral(": \"%1\" is not item data (a folder of item XML files, or "
                                                     "one such file whose root is <list>)\n")
                                          .arg(source));
        return kExitUsage;
    }
    // What was skipped is said; the rest is written.
    for (const itemdata::Note &note : catalog.itemDataNotes())
        print(stderr, QStringLiteral("%1: note: %2\n").arg(filenames::printable(note.path), filenames::printable(note.text)));
    QString refusal;
    // The whole text is built in memory first. No value means a refusal, and `refusal` then holds
    // the words for it.
    const std::optional<QByteArray> text = itemdata::itemsIni(catalog, refusal);
    if (!text) {
        print(stderr, programName() + QStringLiteral(": cannot write \"%1\": %2\n")
                                          .arg(filenames::printable(commandLine.output), refusal));
        return kExitUsage;
    }
    // A value here means failure: it carries the message, and an empty result is the success that
    // leads to kExitClean.
    if (const auto failure = atomicfile::write(commandLine.output, *text)) {
        print(stderr, programName() + QStringLiteral(": ") + filenames::printable(failure->message(commandLine.output)) + u'\n');
        return kExitUsage;
    }
    return kExitClean;
}

} // namespace command
