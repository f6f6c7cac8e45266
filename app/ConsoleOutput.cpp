/*
 * Writes the console text and remembers the first failure of standard output in g_outputError.
 * guardStandardOutput and print may set it, and finish flushes, reports it and replaces the exit
 * code. Failures on stderr are not recorded.
 */
#include "app/ConsoleOutput.h"

#include "core/base/AppError.h"
#include "core/base/FileNames.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The first error writing the standard output, kept for the exit.
int g_outputError = 0;

} // namespace

void guardStandardOutput()
{
    // F_GETFD fails when the descriptor is not open, which is the case handled below.
    if (::fcntl(STDOUT_FILENO, F_GETFD) >= 0)
        return;
    g_outputError = errno;
    // The number stays taken, so that no file opened later gets our output.
    const int fd = ::open("/dev/null", O_WRONLY);
    // open() takes the lowest free number: 1 if only stdout is closed, but 0 if stdin is closed
    // too, and then dup2 puts it on 1.
    if (fd >= 0 && fd != STDOUT_FILENO) {
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
}

bool outputFailed()
{
    return g_outputError != 0;
}

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // EIO stands in when errno is 0, since 0 here means no error.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()) && stream == stdout
        && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
}

int finish(int status)
{
    // Text may wait in the buffer, so a full disk can show up only at this flush.
    if (std::fflush(stdout) != 0 && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
    if (g_outputError == 0)
        return status;
    print(stderr, programName() + QStringLiteral(": cannot write the output: %1\n").arg(systemReason(g_outputError)));
    return kExitUsage;
}

int usageError(const QString &message)
{
    const QString name = programName();
    print(stderr, name + QStringLiteral(": ") + message + QStringLiteral("\nTry '") + name
                      + QStringLiteral(" --help' for more information.\n"));
    return kExitUsage;
}

int cannotRead(const QString &what, const QString &path, const QString &reason)
{
    // The three values go in with one arg() call, so a "%1" inside a path is not replaced.
    print(stderr, programName()
                      + QStringLiteral(": cannot read %1 \"%2\": %3\n")
                            .arg(what, filenames::printable(path), filenames::printable(reason)));
    return kExitUsage;
}

void note(const QString &path, const QString &text)
{
    print(stderr, programName() + QStringLiteral(": %1: note: %2\n").arg(filenames::printable(path), filenames::printable(text)));
}
