// Feeds arbitrary bytes through the readers of the terminal's own files, which a user, an editor or a
// killed write may have left in any state: the key file's lines, the settings file's check for the
// user's records in the wrong form, its shortcut overrides, the watchlist file's entries, and the
// recognition of the atomic writer's leftover temporaries by name. Checks what their callers rely on.
#include "settings/api_keys.h"
#include "settings/atomic_file.h"
#include "settings/json_file.h"
#include "settings/local_settings_file.h"
#include "settings/shortcuts.h"
#include "stored_form.h"
#include "watchlist/watchlist_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "settings file reader broken: %s\n", what);
    std::abort();
}

void checkKeyFile(const QString &text)
{
    for (const KeyFileEntry &entry : parseKeyFileText(text)) {
        // A key is never empty, never blank-edged, and never carries the byte-order mark of the file.
        require(!entry.key.isEmpty(), "empty key");
        require(entry.key == entry.key.trimmed() && entry.value == entry.value.trimmed(), "untrimmed entry");
        require(!entry.key.startsWith(QChar(0xFEFF)) || text.indexOf(QChar(0xFEFF), 1) >= 0,
                "byte-order mark kept in the first key");
        require(!entry.key.startsWith(QLatin1Char('#')), "comment taken as a key");
        require(!entry.key.contains(QLatin1Char('\n')) && !entry.key.contains(QLatin1Char('\r')),
                "line break in a key");
    }
}

// A large settings file's history is left for later and the rest parsed now: the rest and the history
// parsed later may only ever give what the whole text gives, and the rest is read without the whole only
// where the history alone is not JSON.
void checkHistoryLeftForLater(const QByteArray &bytes)
{
    const QLatin1String key("alert_history");
    if (const std::optional<JsonMemberSpan> span = jsonMemberCut(bytes, key))
        require(span->begin >= 0 && span->begin < span->end && span->end <= bytes.size(), "cut out of range");
    JsonMemberSpan span;
    const std::optional<QJsonObject> rest = parseJsonObjectLeavingOut(bytes, key, &span);
    if (!rest)
        return;
    require(rest->value(key).isNull(), "the value left out is still in the rest");
    const std::optional<QJsonValue> value =
        parseJsonValue(QByteArrayView(bytes).sliced(span.begin, span.end - span.begin));
    QJsonParseError error;
    const QJsonDocument whole = QJsonDocument::fromJson(bytes, &error);
    const bool wholeParsed = error.error == QJsonParseError::NoError && whole.isObject();
    require(value.has_value() == wholeParsed, "the pieces and the whole disagree on the verdict");
    if (!value)
        return;
    QJsonObject joined = *rest;
    joined.insert(key, *value);
    require(whole.object() == joined, "the pieces parsed to another object");
}

void checkJson(const QByteArray &bytes)
{
    checkHistoryLeftForLater(bytes);
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    static const QStringList arrays = {QStringLiteral("alerts"), QStringLiteral("alert_history"),
                                       QStringLiteral("portfolio")};
    static const QStringList objects = {QStringLiteral("portfolios"), QStringLiteral("drawings"),
                                        QStringLiteral("shortcuts")};
    const QStringList mistyped = mistypedUserDataKeys(object);
    // Every member the readers would read in the wrong form is named, so the file is copied aside
    // before a save replaces it. The check may name more than lookup finds: Qt drops a byte-order mark
    // inside a key after ordering the keys, so lookup can miss a member that iteration (and so the next
    // save) still sees; naming it is the safe side.
    for (const QString &key : arrays + objects) {
        const QJsonValue value = object.value(key);
        const bool wrong = !value.isUndefined() && !value.isNull() &&
                           (arrays.contains(key) ? !value.isArray() : !value.isObject());
        require(!wrong || mistyped.contains(key), "mistyped member missed");
    }
    for (const QString &key : mistyped)
        require(arrays.contains(key) || objects.contains(key), "unknown member named");

    // The shortcut overrides (also what a synced payload or a workspace gives): known ids only, with
    // trimmed texts, and no command ever takes a key the window's boxes and dialogs keep for themselves.
    const QMap<QString, QString> overrides =
        shortcutOverridesFromJson(object.value(QStringLiteral("shortcuts")).toObject());
    QStringList ids;
    for (const ShortcutDefinition &definition : defaultShortcutDefinitions())
        ids << definition.id;
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
        require(ids.contains(it.key()), "override of an unknown command kept");
        require(!it.value().isEmpty() && it.value() == it.value().trimmed(), "blank or untrimmed override");
    }
    for (const QString &id : std::as_const(ids)) {
        const QString key = shortcutKeyText(overrides, id);
        require(!key.isEmpty(), "a command without a key");
        require(!holdsDialogKey(QKeySequence::fromString(key, QKeySequence::PortableText)),
                "a dialog key applied to a command");
    }

    // A record of the user's in the wrong form is named too, so that the file is kept before the save
    // that leaves the record out.
    // Which symbol a record names does not decide its form.
    const QStringList wrongForm = readStoredUserRecords(
                                      object, [](const QString &text) { return text; }, QString())
                                      .wrongFormKeys;
    const auto holdsWrongForm = [&](const QString &key) {
        const QJsonValue value = object.value(key);
        if (key == QLatin1String("alerts"))
            return storedform::wrongIn(value.toArray(), storedform::alertMembers()) > 0;
        if (key == QLatin1String("alert_history"))
            return storedform::wrongIn(value.toArray(), storedform::historyMembers()) > 0;
        if (key == QLatin1String("portfolio"))
            return storedform::wrongPositionsIn(value.toArray()) > 0;
        if (key == QLatin1String("drawings")) {
            for (const QJsonValue &drawings : value.toObject()) {
                if (!drawings.isArray() && !drawings.isNull())
                    return true;
                for (const QJsonValue &drawing : drawings.toArray()) {
                    if (storedform::readDrawing(drawing).wrong)
                        return true;
                }
            }
            return false;
        }
        if (key == QLatin1String("portfolios")) {
            for (const QJsonValue &item : value.toObject().value(QStringLiteral("items")).toArray()) {
                const QJsonObject members = item.toObject();
                if (storedform::read(item, storedform::portfolioItemMembers()).wrong ||
                    storedform::wrongPositionsIn(members.value(QStringLiteral("positions")).toArray()) > 0 ||
                    storedform::wrongIn(members.value(QStringLiteral("transactions")).toArray(),
                                        storedform::transactionMembers()) > 0)
                    return true;
            }
        }
        return false;
    };
    // As above, lookup may miss a member that iteration sees; only what lookup finds is held to both ways.
    for (const QString &key :
         {QStringLiteral("alerts"), QStringLiteral("alert_history"), QStringLiteral("portfolio"),
          QStringLiteral("drawings"), QStringLiteral("portfolios")}) {
        if (holdsWrongForm(key))
            require(wrongForm.contains(key), "record in the wrong form missed");
    }
    for (const QString &key : wrongForm)
        require(arrays.contains(key) || objects.contains(key), "unknown member named");

    const QJsonValue symbols = object.value(QStringLiteral("symbols"));
    int wrongEntries = 0;
    const QList<WatchlistFileEntry> entries = watchlistEntriesFromJson(object, &wrongEntries);
    require(entries.size() == (symbols.isArray() ? symbols.toArray().size() : 0), "entry count");
    require(wrongEntries == storedform::wrongIn(symbols.toArray(), {{"symbol", storedform::Text},
                                                                    {"provider", storedform::Text}}),
            "watchlist entries in the wrong form miscounted");
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const storedform::Reading reading = storedform::read(
            symbols.toArray().at(index), {{"symbol", storedform::Text}, {"provider", storedform::Text}});
        require(entries.at(index).symbol == (reading.wrong ? QString() : reading.texts.value("symbol")),
                "watchlist entry read otherwise than written");
    }
}

void checkTemporaryName(const QString &text)
{
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    if (cut < 0)
        return;
    const QString ownName = text.left(cut);
    const QString fileName = text.mid(cut + 1);
    // The writer's own names are always known for its own.
    if (!ownName.isEmpty() && fileName.size() >= 8) {
        const QString random = fileName.right(8);
        bool plain = true;
        for (const QChar c : random)
            plain = plain && c.unicode() < 128 && c.isLetterOrNumber();
        require(isLeftoverTemporaryOf(unfinishedWriteName(ownName, random), ownName) == plain,
                "the writer's own name not known");
    }
    if (!isLeftoverTemporaryOf(fileName, ownName))
        return;
    const QString prefix = ownName + QStringLiteral(".murvex-unfinished-");
    require(!ownName.isEmpty() && fileName.startsWith(prefix), "temporary of another file");
    const QString letters = fileName.mid(prefix.size());
    require(letters.size() == 8, "suffix length");
    for (const QChar c : letters)
        require(c.unicode() < 128 && c.isLetterOrNumber(), "suffix holds more than letters and digits");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    checkKeyFile(text);
    checkKeyFile(QString(QChar(0xFEFF)) + text);
    checkJson(bytes);
    checkTemporaryName(text);
    return 0;
}
