#include "settings/json_file.h"

#include "settings/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

JsonFileRead readJsonObjectFile(const QString &path)
{
    JsonFileRead read;
    read.exists = QFileInfo::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    read.opened = true;
    read.content = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.content, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        read.parsed = true;
        read.object = document.object();
    }
    return read;
}

bool writeJsonObjectFile(const QString &path, const QJsonObject &object, bool ownerOnly, QString *error)
{
    return writeFileAtomically(path, jsonObjectFileBytes(object), ownerOnly, error);
}

QByteArray jsonObjectFileBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

namespace {
const QLatin1String kAsideMarker(".unreadable-");

QString unusedAsideName(const QString &path, const QDateTime &when)
{
    const QString base =
        QFileInfo(path).absoluteFilePath() + kAsideMarker + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// A copy already kept beside `path` (under a name unusedAsideName gives) that holds exactly `content`;
// empty when there is none. A file that stays as it is between starts is then kept once, not once per
// start.
QString copyAlreadyKept(const QString &path, const QByteArray &content)
{
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    static const QRegularExpression stamp(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{8}-[0-9]{6}(-[0-9]+)?")));
    const QString prefix = info.fileName() + kAsideMarker;
    const QFileInfoList candidates =
        dir.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &candidate : candidates) {
        if (candidate.size() != content.size() ||
            !stamp.match(candidate.fileName().mid(prefix.size())).hasMatch())
            continue;
        QFile file(candidate.filePath());
        if (file.open(QIODevice::ReadOnly) && file.readAll() == content)
            return candidate.filePath();
    }
    return QString();
}
} // namespace

QString preserveUnreadableFile(const QString &path, const QByteArray &content, const QDateTime &when,
                               bool ownerOnly)
{
    const QString kept = copyAlreadyKept(path, content);
    if (!kept.isEmpty())
        return kept;
    const QString copy = unusedAsideName(path, when);
    if (!writeFileAtomically(copy, content, ownerOnly))
        return QString();
    // The copy is named to the user as their file kept safe, and the original may then be replaced: it
    // must read back as every byte that was read.
    QFile written(copy);
    if (written.open(QIODevice::ReadOnly) && written.readAll() == content)
        return copy;
    written.close();
    QFile::remove(copy);
    return QString();
}

QString moveUnreadableFileAside(const QString &path, const QDateTime &when)
{
    const QString aside = unusedAsideName(path, when);
    // QFile::rename falls back to copying when renaming fails, which an unreadable file defeats anyway;
    // QDir::rename is the plain rename, for files and directories alike.
    return QDir().rename(path, aside) ? aside : QString();
}
