/*
 * Converts files one by one to the form of the chosen profile: read, convert, write, then print
 * what was dropped. A file that fails is reported on stderr and the next one still gets its turn;
 * the highest status becomes the result.
 */
#include "app/Commands.h"

#include "app/ConsoleOutput.h"
#include "core/base/AppError.h"
#include "core/base/FileNames.h"
#include "core/format/MultisellReader.h"
#include "core/format/ProfileForm.h"
#include "core/io/AtomicFile.h"
#include "core/profile/ServerProfile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <new>
#include <optional>

namespace {

void failed(const QString &path, const QString &message)
{
    print(stderr, programName() + QStringLiteral(": %1: %2\n").arg(filenames::printable(path), filenames::printable(message)));
}

// One file converted and written; its exit status.
int convertFile(profile::Server server, const QString &path, const QString &outputDir)
{
    // Declared outside the try because the comparison, the write and the notes below use them.
    QByteArray bytes;
    profileform::ConvertedDocument converted;
    try {
        bytes = multisell::readDocumentFile(path);
        converted = profileform::convertDocument(server, bytes, path);
    } catch (const AppError &error) {
        failed(path, error.message());
        return kExitUsage;
    }
    // Only the bare name is kept: "shops/a.xml" with -o out goes to "out/a.xml". With a folder
    // given, the file is written even when nothing changed.
    const QString target = outputDir.isEmpty() ? path : QDir(outputDir).filePath(QFileInfo(path).fileName());
    // A file already in the form is left as it is, its time of change too.
    if (!outputDir.isEmpty() || converted.bytes != bytes) {
        if (const auto failure = atomicfile::write(target, converted.bytes, atomicfile::kDocument)) {
            print(stderr, programName() + QStringLiteral(": ") + filenames::printable(failure->message(target)) + u'\n');
            return kExitUsage;
        }
    }
    // Reached only once any write has succeeded, so a file that failed prints no notes.
    const QString shown = filenames::printable(target);
    for (const profileform::Loss &loss : std::as_const(converted.losses)) {
        const QString where = loss.line > 0 ? shown + u':' + QString::number(loss.line) : shown;
        print(stdout, QStringLiteral("%1: note: %2\n").arg(where, filenames::printable(loss.message)));
    }
    return converted.losses.isEmpty() ? kExitClean : kExitFindings;
}

} // namespace

namespace command {

int convert(const CommandLine &commandLine)
{
    const std::optional<profile::Server> server = profile::fromName(commandLine.convertTo);
    // Keeps the dereference below valid for any caller, though parseCommandLine refuses such names
    // earlier.
    if (!server)
        return usageError(QStringLiteral("No such profile: %1").arg(commandLine.convertTo));
    int status = kExitClean;
    for (const QString &path : commandLine.files) {
        try {
            // Works because the exit codes rise with severity: files ending in 0, 2 and 1 give 2.
            status = std::max(status, convertFile(*server, path, commandLine.outputDir));
        } catch (const std::bad_alloc &) {
            failed(path, QStringLiteral("out of memory"));
            status = kExitUsage;
        }
    }
    return status;
}

} // namespace command
