/*
 * Tracks which files keep failing to save and turns those failures into the status bar mark, its
 * tooltip and the close question's text, in English or Portuguese. SaveFailureLatch keeps the
 * newest failure for each key and two orderings of the failing keys: one by the newest failure,
 * one by when each run of failures started. The text functions take the latch's failures() list.
 * Each file is named by shownSavePath, and its reason goes through saveFailureReasonText and
 * localizedSaveReason. That function first tries the writer's own reasons, then swaps the system's
 * error words for the wanted language.
 */
#include "settings/save_failures.h"

#include "settings/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

bool SaveFailureLatch::recordFailure(const QString &key, const SaveFailure &failure)
{
    // A key already in m_failing is in the middle of a run, so only a first failure, or one after
    // recordSuccess, starts a run. The three containers keep the same set of keys.
    const bool starts = !m_failing.contains(key);
    // The stored failure is replaced each time, so a file whose run started long ago still shows
    // its newest reason.
    m_failing.insert(key, failure);
    // Removing the key before appending keeps m_order free of duplicates, with the newest failure
    // last.
    m_order.removeOne(key);
    m_order.append(key);
    if (starts)
        m_started.append(key);
    return starts;
}

void SaveFailureLatch::recordSuccess(const QString &key)
{
    m_failing.remove(key);
    m_order.removeOne(key);
    m_started.removeOne(key);
}

bool SaveFailureLatch::isFailing(const QString &key) const
{
    return m_failing.contains(key);
}

std::optional<SaveFailure> SaveFailureLatch::latest() const
{
    if (m_order.isEmpty())
        return std::nullopt;
    // The last key of m_order is the file that failed most recently.
    return m_failing.value(m_order.constLast());
}

QList<SaveFailure> SaveFailureLatch::failures() const
{
    QList<SaveFailure> list;
    list.reserve(m_started.size());
    // If a fails, then b fails, then a fails again, failures() gives a then b, while latest()
    // gives a's newest failure.
    for (const QString &key : m_started)
        list.append(m_failing.value(key));
    return list;
}

namespace {
// One errno code, with glibc's English text for it and the Portuguese to show instead.
struct ReasonWords
{
    int code;
    const char *english;
    const char *portuguese;
};

// The reasons a user meets when saving; the English words are glibc's own.
constexpr ReasonWords kCommonReasons[] = {
    {ENOSPC, "No space left on device", "Sem espaço livre no dispositivo"},
    {EACCES, "Permission denied", "Permissão negada"},
    {EFBIG, "File too large", "Arquivo grande demais"},
    {EROFS, "Read-only file system", "Sistema de arquivos somente para leitura"},
    {EDQUOT, "Disk quota exceeded", "Cota de disco excedida"},
    {EIO, "Input/output error", "Erro de entrada/saída"},
    {EPERM, "Operation not permitted", "Operação não permitida"},
    {ENOENT, "No such file or directory", "Arquivo ou diretório inexistente"},
    {ENOTDIR, "Not a directory", "Não é um diretório"},
    {EISDIR, "Is a directory", "É um diretório"},
    {ENAMETOOLONG, "File name too long", "Nome de arquivo longo demais"},
    {ELOOP, "Too many levels of symbolic links", "Níveis demais de links simbólicos"},
    {EMFILE, "Too many open files", "Arquivos abertos demais"},
};

struct WriterWords
{
    const char *english; // as the writer gives it, "%1" and "%2" standing for whole numbers
    const char *portuguese;
};

// The writer's own reasons, and Qt's when it has none to give.
constexpr WriterWords kWriterReasons[] = {
    {WriterReason::kNotWritable, "O arquivo existente não pode ser gravado"},
    {WriterReason::kDirectory, "O nome do arquivo é o de uma pasta"},
    {WriterReason::kShortWrite, "apenas %1 de %2 bytes foram gravados"},
    {WriterReason::kNotReplaced, "o arquivo não pôde ser substituído (erro %1)"},
    {WriterReason::kUnknown, "erro desconhecido"},
    {"Unknown error", "Erro desconhecido"},
};

// The writer's reason `reason` in Portuguese, or empty when it is none of them.
QString writerReasonInPortuguese(const QString &reason)
{
    for (const WriterWords &words : kWriterReasons) {
        // The English template becomes an anchored pattern. Its literal parts are escaped and each
        // "%1" or "%2" becomes a digit capture. A reason matches a template only when it equals
        // the template with whole numbers in those places.
        const QString english = QString::fromLatin1(words.english);
        static const QRegularExpression placeholder(QStringLiteral("%[12]"));
        QString pattern;
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = placeholder.globalMatch(english); it.hasNext();) {
            const QRegularExpressionMatch number = it.next();
            pattern += QRegularExpression::escape(english.mid(from, number.capturedStart() - from)) +
                       QStringLiteral("(\\d+)");
            from = number.capturedEnd();
        }
        pattern += QRegularExpression::escape(english.mid(from));
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(reason);
        if (!match.hasMatch())
            continue;
        QString text = QString::fromUtf8(words.portuguese);
        // The n-th captured number fills "%n". For the short-write reason with 10 and 20 captured
        // in that order, the result is "apenas 10 de 20 bytes foram gravados".
        for (int number = 1; number <= match.lastCapturedIndex(); ++number)
            text.replace(QLatin1Char('%') + QString::number(number), match.captured(number));
        // The first template that matches wins. A reason that matches none gives an empty string,
        // which the caller takes as "not a writer reason".
        return text;
    }
    return QString();
}

// "a", "a and b", "a, b and c", in the window's language.
QString joinedAsList(const QStringList &items, bool portuguese)
{
    // No items give an empty string, and one item gives that item alone.
    if (items.size() <= 1)
        return items.join(QString());
    const QString conjunction = portuguese ? QStringLiteral(" e ") : QStringLiteral(" and ");
    // For {a, b, c} in English this gives "a, b" + " and " + "c", that is "a, b and c".
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + conjunction + items.constLast();
}
} // namespace

QString localizedSaveReason(const QString &reason, bool portuguese)
{
    // Only the Portuguese window translates the writer's reasons; the English window shows them as
    // the writer gave them.
    if (portuguese) {
        const QString writers = writerReasonInPortuguese(reason);
        if (!writers.isEmpty())
            return writers;
    }
    QString text = reason;
    for (const ReasonWords &words : kCommonReasons) {
        const QString wanted =
            portuguese ? QString::fromUtf8(words.portuguese) : QString::fromUtf8(words.english);
        // The system's words, in whatever language its locale gave them, and glibc's English ones.
        for (const QString &given :
             {QString::fromLocal8Bit(std::strerror(words.code)), QString::fromUtf8(words.english)}) {
            // An empty strerror text would be found in every string, and replacing text with
            // itself would change nothing, so both cases are skipped.
            if (!given.isEmpty() && given != wanted && text.contains(given))
                text.replace(given, wanted);
        }
    }
    return text;
}

QString shownSavePath(const QString &path, const QString &configDir)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(configDir).absoluteFilePath();
    // Appending '/' stops "/cfg/app2/x" from matching the folder "/cfg/app".
    // "/cfg/app/watchlists/default.json" under "/cfg/app" is shown as "watchlists/default.json".
    if (!folder.isEmpty() && absolute.startsWith(folder + QLatin1Char('/')))
        return absolute.mid(folder.size() + 1);
    // A file outside the folder is shown by its whole path, with the platform's separators.
    return QDir::toNativeSeparators(absolute);
}

QString saveFailureReasonText(const SaveFailure &failure, bool portuguese)
{
    // A held-back failure has an empty reason, so a fixed sentence stands in its place.
    if (failure.heldBack)
        return portuguese ? QString::fromUtf8("retido até que uma cópia dele possa ser guardada")
                          : QStringLiteral("held back until a copy of it can be kept");
    return localizedSaveReason(failure.reason, portuguese);
}

QString saveFailureMarkText(const QList<SaveFailure> &failures, const QString &configDir, bool portuguese)
{
    if (failures.isEmpty())
        return QString();
    const QString lead = portuguese ? QString::fromUtf8("Não salvo: ") : QStringLiteral("Not saved: ");
    QStringList names;
    for (const SaveFailure &failure : failures)
        names << shownSavePath(failure.path, configDir);
    // Only a single file shows its reason in the mark; with more files the full reasons are left
    // to saveFailureList.
    if (names.size() == 1)
        return lead + QStringLiteral("%1 (%2)").arg(names.first(),
                                                    saveFailureReasonText(failures.first(), portuguese));
    if (names.size() <= 3)
        return lead + joinedAsList(names, portuguese);
    const QString more = portuguese ? QStringLiteral("mais %1") : QStringLiteral("%1 more");
    // With five failing files the list is the first two names and "3 more", giving "Not saved: a,
    // b and 3 more".
    return lead + joinedAsList({names.at(0), names.at(1), more.arg(names.size() - 2)}, portuguese);
}

QString saveFailureList(const QList<SaveFailure> &failures, const QString &configDir, bool portuguese)
{
    QStringList lines;
    for (const SaveFailure &failure : failures)
        lines << QStringLiteral("%1 (%2)").arg(shownSavePath(failure.path, configDir),
                                               saveFailureReasonText(failure, portuguese));
    return lines.join(QLatin1Char('\n'));
}

QString savedFileContents(const QString &shownPath, bool portuguese)
{
    // The shown path is compared exactly, so only files inside the configuration folder can match.
    // A file shown by its whole path gets an empty result.
    if (shownPath == QLatin1String("local.json"))
        return portuguese ? QString::fromUtf8("seus alertas, histórico de alertas, carteiras, desenhos e "
                                              "configurações")
                          : QStringLiteral("your alerts, alert history, portfolios, drawings and settings");
    if (shownPath == QLatin1String("watchlists/default.json"))
        return portuguese ? QString::fromUtf8("sua lista de ativos") : QStringLiteral("your watchlist");
    if (shownPath == QLatin1String("config.txt"))
        return portuguese ? QString::fromUtf8("suas chaves de API") : QStringLiteral("your API keys");
    if (shownPath == QLatin1String("workspace.default.json"))
        return portuguese ? QString::fromUtf8("seu snapshot do workspace")
                          : QStringLiteral("your workspace snapshot");
    return QString();
}

QString unsavedContentsList(const QList<SaveFailure> &failures, const QString &configDir, bool portuguese)
{
    QStringList items;
    for (const SaveFailure &failure : failures) {
        const QString shown = shownSavePath(failure.path, configDir);
        const QString contents = savedFileContents(shown, portuguese);
        // A known file becomes, for example, "your API keys (config.txt)"; an unknown one is named
        // by its path alone.
        items << (contents.isEmpty() ? shown : QStringLiteral("%1 (%2)").arg(contents, shown));
    }
    return joinedAsList(items, portuguese);
}
