#include "app/Commands.h"

#include "app/ConsoleOutput.h"
#include "app/FoundFiles.h"
#include "core/base/AppError.h"
#include "core/base/FileNames.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/CatalogLocation.h"
#include "core/check/ProfileCheck.h"
#include "core/check/ShopCheck.h"
#include "core/format/DocumentEncoding.h"
#include "core/format/MultisellReader.h"
#include "core/profile/LoaderRules.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <new>
#include <optional>

namespace {

// One document: its findings printed as they are found, at most
// kMaxReported warnings of them. Tells whether it had any.
bool checkDocument(const QString &name, const QString &text, const Catalog &catalog)
{
    const QString path = filenames::printable(name);
    constexpr qsizetype kMaxReported = 1000;
    const auto report = [&path](shopcheck::Finding &&f) {
        print(stdout, QStringLiteral("%1:%2:%3: %4: %5\n")
                          .arg(path, QString::number(f.line), QString::number(f.column),
                               shopcheck::severityName(f.severity), filenames::printable(f.message)));
    };
    const shopcheck::Counts counts = shopcheck::check(text, catalog, kMaxReported, report);
    if (counts.unreported > 0)
        print(stdout, QStringLiteral("%1: note: … and %2 more warnings\n").arg(path, QString::number(counts.unreported)));
    return counts.error || counts.warnings > 0;
}

// The same, as the server of `server` loads the file at `relative` inside
// its shops folder.
bool checkAsServer(profile::Server server, const QString &name, const QString &relative, const QByteArray &bytes,
                   const QString &text, const Catalog &catalog)
{
    const QString path = filenames::printable(name);
    constexpr qsizetype kMaxReported = 1000;
    const profilecheck::Result result = profilecheck::check(server, relative, bytes, text, catalog, kMaxReported);
    for (const shopcheck::Finding &f : result.findings) {
        print(stdout, QStringLiteral("%1:%2:%3: %4: %5\n")
                          .arg(path, QString::number(f.line), QString::number(f.column),
                               shopcheck::severityName(f.severity), filenames::printable(f.message)));
    }
    if (result.counts.unreported > 0)
        print(stdout, QStringLiteral("%1: note: … and %2 more warnings\n").arg(path, QString::number(result.counts.unreported)));
    return result.counts.error || result.counts.warnings > 0;
}

// A file's path inside the folder given (the walk names it from there), or
// its bare name for a file given on its own.
QString insideGiven(const QString &given, const QString &path)
{
    const QString folder = QDir::cleanPath(given) + u'/';
    if (path.startsWith(folder))
        return path.sliced(folder.size());
    return QFileInfo(path).fileName();
}

} // namespace

namespace command {

int check(const CommandLine &commandLine)
{
    const QString catalogFile = catalogPath(commandLine.catalogPath);
    // The editor makes do without its catalog; a check against none, or
    // against a catalog that does not hold what its file says, would flag
    // IDs wrongly, so either is an error here.
    const Catalog catalog = Catalog::load(catalogFile);
    if (catalog.readFault() != IniFile::ReadFault::None)
        return cannotRead(QStringLiteral("the catalog"), catalogFile, catalog.readFaultReason());
    if (const QString reason = catalog.countFaultReason(); !reason.isEmpty()) {
        print(stderr, programName() + QStringLiteral(": cannot use the catalog \"%1\": %2\n").arg(catalogFile, reason));
        return kExitUsage;
    }

    const std::optional<profile::Server> server = profile::fromName(commandLine.server);
    const shopfolder::Names names = server && profile::takesEveryFile(*server) ? shopfolder::Names::EveryFile
                                                                               : shopfolder::Names::ShopFiles;
    int status = kExitClean;
    bool whole = true;
    // A folder at a time: a file's place inside its folder is what a server
    // takes or skips it by.
    for (const QString &given : commandLine.files) {
        QHash<qint64, QString> shopIds; // decode: the first file of each shop ID in this folder
        whole = forEachDocument(QStringList{given}, [&](const QString &path) {
            if (server == profile::Server::Decode) {
                if (const std::optional<qint64> id = profile::decodeShopId(insideGiven(given, path))) {
                    const auto first = shopIds.constFind(*id);
                    if (first != shopIds.cend()) {
                        print(stdout, QStringLiteral("%1:1:1: warning: the server keeps one of this file and %2: both "
                                                     "are shop %3, and the one it reads last replaces the other\n")
                                          .arg(filenames::printable(path), filenames::printable(*first), QString::number(*id)));
                        status = std::max<int>(status, kExitFindings);
                    } else {
                        shopIds.insert(*id, path);
                    }
                }
            }
            // A file the server never reads as a shop: said, and not read.
            if (const std::optional<profile::NameFault> skip =
                    server ? profile::fileFault(*server, insideGiven(given, path)) : std::nullopt) {
                print(stdout, QStringLiteral("%1:1:1: error: %2\n").arg(filenames::printable(path), skip->message));
                status = std::max<int>(status, kExitFindings);
                return;
            }
            try {
                const QByteArray bytes = multisell::readDocumentFile(path);
                multisell::TextFault fault;
                const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
                if (!text) {
                    print(stdout, QStringLiteral("%1:%2:%3: error: cannot decode the text: %4\n")
                                      .arg(filenames::printable(path), QString::number(fault.line), QString::number(fault.column),
                                           filenames::printable(fault.reason)));
                    status = std::max<int>(status, kExitFindings);
                } else if (server ? checkAsServer(*server, path, insideGiven(given, path), bytes, *text, catalog)
                                  : checkDocument(path, *text, catalog)) {
                    status = std::max<int>(status, kExitFindings);
                }
            } catch (const AppError &error) {
                // The message names the file and the reason, as in the window.
                print(stderr, programName() + QStringLiteral(": ") + filenames::printable(error.message()) + u'\n');
                status = kExitUsage;
            } catch (const std::bad_alloc &) {
                print(stderr, programName() + QStringLiteral(": %1: out of memory\n").arg(filenames::printable(path)));
                status = kExitUsage;
            }
        }, names) && whole;
    }
    // A folder that could not be read: what it holds is not checked.
    return whole ? status : int(kExitUsage);
}

} // namespace command
