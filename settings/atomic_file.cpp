#include "settings/atomic_file.h"

#include "settings/config_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
constexpr QLatin1String kUnfinishedMarker(".murvex-unfinished-");
constexpr int kRandomLength = 8;
constexpr char kRandomAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

QString randomLetters()
{
    QString letters;
    for (int i = 0; i < kRandomLength; ++i)
        letters += QLatin1Char(
            kRandomAlphabet[QRandomGenerator::global()->bounded(int(sizeof kRandomAlphabet) - 1)]);
    return letters;
}

// The file a write to `path` replaces: where a symbolic link leads, followed link by link (a link to
// nothing yet still names the file to make), so that the link itself stays a link.
QString finalPath(const QString &path)
{
    QFileInfo info(path);
    int depth = 128;
    while (info.isSymLink() && --depth > 0)
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

// Forces what the file holds onto the disk, where a full disk may only now refuse it. Filesystems that
// cannot sync (a pipe, some network mounts) are not a failure.
bool syncedToDisk(QFile &file, QString *reason)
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

// Checks everything that would otherwise pass unseen: bytes still in Qt's write buffer (a file smaller
// than the buffer reaches the disk only at the flush), a short write and a sync the disk refuses. The
// temporary replaces the old file only after all of them held.
bool writtenWhole(QFile &file, const QByteArray &bytes, QString *reason)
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
        *reason = QString::fromLatin1(WriterReason::kShortWrite).arg(file.size()).arg(bytes.size());
        return false;
    }
    return syncedToDisk(file, reason);
}

// Makes the temporary beside `target` under a name of the writer's own, never over a file that is
// there. Owner-only until it is written when `ownerOnly` or when the target's own permissions are to be
// copied onto it; otherwise as any new file of the user's (the umask applies).
bool openTemporary(QFile &file, const QString &target, bool restricted, QString *reason)
{
    const QFileInfo info(target);
    const QFileDevice::Permissions permissions =
        restricted ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(info.dir().filePath(unfinishedWriteName(info.fileName(), randomLetters())));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
            return true;
        // Only a name already taken is worth another draw.
        if (!QFileInfo::exists(file.fileName()))
            break;
    }
    *reason = file.errorString();
    return false;
}

bool replaceFile(const QString &temporary, const QString &target, QString *reason)
{
#ifdef Q_OS_WIN
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(temporary).utf16()),
                      reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *reason = QString::fromLatin1(WriterReason::kNotReplaced).arg(::GetLastError());
    return false;
#else
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}
} // namespace

QString unfinishedWriteName(const QString &ownName, const QString &random)
{
    return ownName + kUnfinishedMarker + random;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error)
{
    ensureParentDirectory(path);
    const QString target = finalPath(path);
    const QFileInfo existing(target);
    QString reason;
    QFile file;
    bool ok = true;
    if (existing.isDir()) {
        ok = false;
        reason = QString::fromLatin1(WriterReason::kDirectory);
    } else if (existing.exists() && !existing.isWritable()) {
        ok = false;
        reason = QString::fromLatin1(WriterReason::kNotWritable);
    }
    const bool keepPermissions = existing.exists() && !ownerOnly;
    ok = ok && openTemporary(file, target, ownerOnly || keepPermissions, &reason);
    const bool opened = ok;
    if (ok && keepPermissions && !file.setPermissions(existing.permissions())) {
        ok = false;
        reason = file.errorString();
    }
    ok = ok && writtenWhole(file, bytes, &reason);
    if (opened)
        file.close();
    ok = ok && replaceFile(file.fileName(), target, &reason);
    if (!ok) {
        if (opened)
            QFile::remove(file.fileName());
        if (error)
            *error = reason.isEmpty() ? QString::fromLatin1(WriterReason::kUnknown) : reason;
    }
    return ok;
}

bool isLeftoverTemporaryOf(const QString &fileName, const QString &ownName)
{
    const QString prefix = ownName + kUnfinishedMarker;
    if (ownName.isEmpty() || fileName.size() != prefix.size() + kRandomLength || !fileName.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < fileName.size(); ++i) {
        if (!isAsciiLetterOrDigit(fileName.at(i)))
            return false;
    }
    return true;
}

int removeLeftoverTemporaries(const QString &directory, const std::function<bool(const QString &)> &isOwnName)
{
    int removed = 0;
    const QDir dir(directory);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // The name the temporary stands beside is everything before the writer's marker.
        const qsizetype marker = name.lastIndexOf(kUnfinishedMarker);
        if (marker <= 0)
            continue;
        const QString ownName = name.left(marker);
        if (isOwnName(ownName) && isLeftoverTemporaryOf(name, ownName) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}
