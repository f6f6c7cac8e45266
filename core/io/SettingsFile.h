#pragma once

#include <QSettings>
#include <QString>

#include <functional>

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
// Changes the settings in one read and one write: `edit` gets them as they
// stand (empty when there were none) and may read and set any keys; the
// file's other settings are kept and it is replaced whole by the one atomic
// writer (atomicfile::write, kOwnFile), its folder made when missing.
Access update(const QString &path, const std::function<void(QSettings &)> &edit);
// Sets `key` to `value`: an update of that one key.
Access write(const QString &path, const QString &key, const QString &value);

} // namespace settingsfile
