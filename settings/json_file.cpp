#include "settings/json_file.h"

#include "settings/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
// Below this a file is read and parsed plainly: neither a second thread nor making its pages present
// would save more than it costs.
constexpr qsizetype kLargeFileSize = 1024 * 1024;
// The parser refuses deeper nesting; a value on its own sits one level higher than in its object, so
// the cut stays well below that for both pieces to be judged as the whole would be.
constexpr int kMaxCutDepth = 512;

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isJsonSpace(text.at(at)))
        ++at;
    return at;
}

// The position after the string opening at `at`; -1 when it is not closed. `escaped` tells whether it
// holds a backslash.
qsizetype skipString(QByteArrayView text, qsizetype at, bool *escaped = nullptr)
{
    for (++at; at < text.size(); ++at) {
        const char c = text.at(at);
        if (c == '"')
            return at + 1;
        if (c == '\\') {
            if (escaped)
                *escaped = true;
            ++at;
        }
    }
    return -1;
}

// The position after the value starting at `at`; -1 when the scan cannot find its end. Brackets of
// either kind are only counted: a value whose brackets do not match is found not to parse later.
qsizetype skipValue(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return -1;
    const char first = text.at(at);
    if (first == '"')
        return skipString(text, at);
    if (first == '{' || first == '[') {
        int depth = 0;
        while (at < text.size()) {
            const char c = text.at(at);
            if (c == '"') {
                at = skipString(text, at);
                if (at < 0)
                    return -1;
                continue;
            }
            if (c == '{' || c == '[') {
                if (++depth > kMaxCutDepth)
                    return -1;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return at + 1;
            }
            ++at;
        }
        return -1;
    }
    const qsizetype begin = at;
    while (at < text.size() && !isJsonSpace(text.at(at)) && text.at(at) != ',' && text.at(at) != '}' &&
           text.at(at) != ']')
        ++at;
    return at > begin ? at : -1;
}

// The bytes of a large read are made present in one call rather than one page fault at a time as they
// are written: on some machines each fault costs microseconds, and a heavy user's settings file is
// thousands of pages.
void makePresent(QByteArray &bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const quintptr page = 4096;
    const quintptr first = (quintptr(bytes.data()) + page - 1) & ~(page - 1);
    const quintptr last = (quintptr(bytes.data()) + quintptr(bytes.size())) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(bytes);
#endif
}

QByteArray readWholeFile(QFile &file)
{
    const qint64 size = file.size();
    if (size < kLargeFileSize)
        return file.readAll();
    QByteArray bytes(size, Qt::Uninitialized);
    makePresent(bytes);
    const qint64 got = file.read(bytes.data(), size);
    bytes.resize(std::max<qint64>(got, 0));
    // A file that grew since its size was taken is read to its end.
    bytes += file.readAll();
    return bytes;
}
} // namespace

std::optional<JsonMemberSpan> jsonMemberCut(QByteArrayView text, QLatin1String key)
{
    qsizetype at = skipSpace(text, 0);
    if (at >= text.size() || text.at(at) != '{')
        return std::nullopt;
    at = skipSpace(text, at + 1);
    std::optional<JsonMemberSpan> found;
    if (at < text.size() && text.at(at) == '}')
        return std::nullopt;
    while (true) {
        if (at >= text.size() || text.at(at) != '"')
            return std::nullopt;
        bool escaped = false;
        const qsizetype keyEnd = skipString(text, at, &escaped);
        if (keyEnd < 0 || escaped)
            return std::nullopt;
        const QByteArrayView name = text.sliced(at + 1, keyEnd - at - 2);
        at = skipSpace(text, keyEnd);
        if (at >= text.size() || text.at(at) != ':')
            return std::nullopt;
        const qsizetype begin = skipSpace(text, at + 1);
        const qsizetype end = skipValue(text, begin);
        if (end < 0)
            return std::nullopt;
        if (name == QByteArrayView(key.data(), key.size())) {
            if (found)
                return std::nullopt;
            found = JsonMemberSpan{begin, end};
        }
        at = skipSpace(text, end);
        if (at >= text.size())
            return std::nullopt;
        if (text.at(at) == '}')
            break;
        if (text.at(at) != ',')
            return std::nullopt;
        at = skipSpace(text, at + 1);
    }
    if (skipSpace(text, at + 1) != text.size())
        return std::nullopt;
    return found;
}

std::optional<QJsonObject> parseJsonObjectLeavingOut(const QByteArray &text, QLatin1String key,
                                                     JsonMemberSpan *span)
{
    const std::optional<JsonMemberSpan> cut = jsonMemberCut(text, key);
    if (!cut)
        return std::nullopt;
    QByteArray rest;
    rest.reserve(text.size() - (cut->end - cut->begin) + 4);
    rest.append(text.constData(), cut->begin);
    rest.append("null");
    rest.append(text.constData() + cut->end, text.size() - cut->end);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(rest, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    if (span)
        *span = *cut;
    return document.object();
}

std::optional<QJsonValue> parseJsonValue(QByteArrayView text)
{
    const qsizetype first = skipSpace(text, 0);
    if (first < text.size() && (text.at(first) == '[' || text.at(first) == '{')) {
        // Read where it lies: months of history are megabytes.
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    // The parser takes only an array or an object as a document: a plain value is read as one's element.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[');
    wrapped.append(text.data(), text.size());
    wrapped.append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

JsonFileRead readJsonObjectFile(const QString &path, QLatin1String leftForLater)
{
    JsonFileRead read;
    read.exists = QFileInfo::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    read.opened = true;
    read.content = readWholeFile(file);
    if (leftForLater.size() > 0 && read.content.size() >= kLargeFileSize) {
        JsonMemberSpan span;
        if (std::optional<QJsonObject> rest = parseJsonObjectLeavingOut(read.content, leftForLater, &span)) {
            read.parsed = true;
            read.object = std::move(*rest);
            read.leftOut = span;
            return read;
        }
    }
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
