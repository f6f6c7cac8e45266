#pragma once

#include <QString>

// The user's settings file (INI, as QSettings writes it), read and written as
// our other files are: only a regular file, opened without waiting or
// following links, at most kMaxBytes of it. Anything else at its path (a
// FIFO, a link, a huge file) is put aside with boundedfile::putAside() and
// the settings start afresh; QSettings itself never opens the path, as it
// would wait on a FIFO for ever.
namespace settingsfile {

// Far more than a few remembered values.
inline constexpr qint64 kMaxBytes = qint64(1) << 20;

struct Access
{
    QString value;   // read(): the value, empty when none
    QString problem; // why the file could not be used, empty when it could
    QString movedTo; // where it was put aside, empty when it stayed
};

// The value of `key` ("group/name").
Access read(const QString &path, const QString &key);
// Sets `key` to `value`, keeping the file's other settings; the file is
// replaced whole (atomicfile::write, kOwnFile), its folder made when missing.
Access write(const QString &path, const QString &key, const QString &value);

} // namespace settingsfile
