#pragma once

#include <QString>

#include <cstdio>

// The exit codes of a run without a window.
enum ExitCode : int {
    kExitClean = 0,    // every document clean; the item found; help or version shown
    kExitFindings = 1, // a document has a finding; the item is used nowhere
    kExitUsage = 2,    // a usage error, or a file that cannot be read
};

// Called first in main(): notes a closed standard output (reported, exit 2,
// by a run without a window) and keeps its number from files opened later.
void guardStandardOutput();

// Whether writing the standard output has failed (or it was closed at the start).
bool outputFailed();

// Writes `text` in UTF-8; a failed write to stdout is kept for finish().
void print(std::FILE *stream, const QString &text);

// Flushes the standard output; a write that failed (a full disk, a closed
// output) is said on the standard error and makes the exit code 2, so that a
// script never takes a lost report for a clean one.
int finish(int status);

// The program's file name, as the messages on stderr start.
QString programName();

// The usage error `message` and where to look for help, on stderr: kExitUsage.
int usageError(const QString &message);

// "cannot read WHAT "PATH": REASON" on stderr: kExitUsage.
int cannotRead(const QString &what, const QString &path, const QString &reason);

// A note on stderr about `path`, which is passed over.
void note(const QString &path, const QString &text);

// The values these print, paths and messages, are escaped so that each
// finding stays on its one line (filenames::printable).
