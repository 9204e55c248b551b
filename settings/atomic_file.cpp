#include "settings/atomic_file.h"

#include "settings/config_paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace {
// Forces what the file holds onto the disk, where a full disk may only now refuse it. Filesystems that
// cannot sync (a pipe, some network mounts) are not a failure.
bool syncedToDisk(QSaveFile &file, QString *reason)
{
#ifdef Q_OS_UNIX
    const int handle = file.handle();
    if (handle < 0 || ::fsync(handle) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP)
        return true;
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#else
    Q_UNUSED(file);
    Q_UNUSED(reason);
    return true;
#endif
}

// Checks everything Qt's commit would let pass: bytes still in its write buffer (a file smaller than
// the buffer reaches the disk only here), a short write and a sync the disk refuses. Commit renames the
// temporary over the old file whatever its last flush met, so nothing may be left to it.
bool writtenWhole(QSaveFile &file, const QByteArray &bytes, QString *reason)
{
    const qint64 written = file.write(bytes);
    if (written != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        // A short write carries no reason of its own: offering the rest once more meets the refusal
        // (no space, too large), which Qt then records.
        if (written >= 0 && written < bytes.size())
            file.write(bytes.constData() + written, bytes.size() - written);
        file.flush();
        *reason = file.errorString();
        return false;
    }
    if (file.size() != bytes.size()) {
        *reason = QStringLiteral("only %1 of %2 bytes were written").arg(file.size()).arg(bytes.size());
        return false;
    }
    return syncedToDisk(file, reason);
}
} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error)
{
    ensureParentDirectory(path);
    QSaveFile file(path);
    QString reason;
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok && ownerOnly)
        ok = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!ok)
        reason = file.errorString();
    ok = ok && writtenWhole(file, bytes, &reason);
    if (ok && !file.commit()) {
        ok = false;
        reason = file.errorString();
    }
    if (!ok) {
        file.cancelWriting();
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    }
    return ok;
}

bool isLeftoverTemporaryOf(const QString &fileName, const QString &ownName)
{
    constexpr int kRandomLetters = 6;
    if (ownName.isEmpty() || fileName.size() != ownName.size() + 1 + kRandomLetters ||
        !fileName.startsWith(ownName) || fileName.at(ownName.size()) != QLatin1Char('.'))
        return false;
    bool upper = false;
    for (int i = ownName.size() + 1; i < fileName.size(); ++i) {
        const char16_t c = fileName.at(i).unicode();
        const bool isUpper = c >= u'A' && c <= u'Z';
        if (!isUpper && !(c >= u'a' && c <= u'z'))
            return false;
        upper = upper || isUpper;
    }
    return upper;
}

int removeLeftoverTemporaries(const QString &directory, const std::function<bool(const QString &)> &isOwnName)
{
    int removed = 0;
    const QDir dir(directory);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // The name the temporary stands beside is everything before its last dot.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QString ownName = name.left(dot);
        if (isOwnName(ownName) && isLeftoverTemporaryOf(name, ownName) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}
