/*
 * Reads and edits an INI settings file through a scratch copy, so that QSettings parses and writes
 * only there. load() fetches the bytes and sorts the faults, Scratch holds them for QSettings, and
 * update() carries the edited copy back to the real path as its last step. An early return from
 * update() therefore leaves the path as load() left it.
 */
#include "core/io/SettingsFile.h"

#include "core/base/AppError.h"
#include "core/io/AtomicFile.h"
#include "core/io/BoundedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace settingsfile {

namespace {

// The file's bytes, or a problem; what is no settings file is put aside.
QByteArray load(const QString &path, Access &access)
{
    const boundedfile::Result file = boundedfile::read(path, kMaxBytes, boundedfile::Links::Refuse);
    switch (file.fault) {
    case boundedfile::Fault::None:
        return file.bytes;
    case boundedfile::Fault::Missing:
        // No problem is set: a first run simply starts with empty settings.
        return {};
    case boundedfile::Fault::Unreadable:
    case boundedfile::Fault::OutOfMemory:
        // The file may be fine; the system refused it this time.
        access.problem = boundedfile::faultReason(file, kMaxBytes);
        return {};
    default:
        access.problem = boundedfile::faultReason(file, kMaxBytes);
        // When the move fails, movedTo stays empty, and update() then stops just as it does for a
        // refused read.
        access.movedTo = boundedfile::putAside(path);
        return {};
    }
}

// QSettings works on a copy in a folder of our own, never on the path.
struct Scratch
{
    // Deletes the folder and the copy in it when the Scratch goes out of scope.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("settings.ini")); }
    bool hold(const QByteArray &bytes)
    {
        QFile file(path());
        // Flushed so that a full disk shows up here as a failure, not as a shortened copy.
        return dir.isValid() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    }
};

} // namespace

Access read(const QString &path, const QString &key)
{
    Access access;
    const QByteArray bytes = load(path, access);
    // Nothing to look up, whether the file is missing, empty or unusable; access.problem tells the
    // last case apart.
    if (bytes.isEmpty())
        return access;
    Scratch scratch;
    if (!scratch.hold(bytes))
        return access;
    access.value = QSettings(scratch.path(), QSettings::IniFormat).value(key).toString();
    return access;
}

Access update(const QString &path, const std::function<void(QSettings &)> &edit)
{
    Access access;
    const QByteArray bytes = load(path, access);
    // A file that was put aside passes this test: its path is free, so the edit goes on from empty
    // settings, and problem and movedTo still report what happened.
    if (!access.problem.isEmpty() && access.movedTo.isEmpty())
        return access; // kept as it is rather than written over unread
    Scratch scratch;
    if (!scratch.hold(bytes)) {
        access.problem = QCoreApplication::translate("SettingsFile", "Нет временной папки");
        return access;
    }
    {
        QSettings settings(scratch.path(), QSettings::IniFormat);
        edit(settings);
        // Writes the edits to the copy now, so that status() covers the writing as well as the
        // parsing, and the read below finds them.
        settings.sync();
        if (settings.status() == QSettings::FormatError) {
            access.problem = QCoreApplication::translate("SettingsFile", "Это не файл настроек");
            return access;
        }
        if (settings.status() != QSettings::NoError) {
            access.problem = QCoreApplication::translate("SettingsFile", "Нет временной папки");
            return access;
        }
    }
    QFile written(scratch.path());
    if (!written.open(QIODevice::ReadOnly)) {
        access.problem = written.errorString();
        return access;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const auto failed = atomicfile::write(path, written.readAll(), atomicfile::kOwnFile))
        access.problem = failed->reasonOrNoRoom();
    return access;
}

Access write(const QString &path, const QString &key, const QString &value)
{
    // Only problem and movedTo can be filled in the result; value stays empty.
    return update(path, [&](QSettings &settings) { settings.setValue(key, value); });
}

} // namespace settingsfile
