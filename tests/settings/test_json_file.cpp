/*
 * Exercises the JSON settings-file helpers through data-driven Qt Test slots, each row building
 * its files in a fresh TempHome so nothing carries over between rows. readJsonObjectFile reports
 * whether the file opened, whether it parsed as an object, and its raw bytes. Given a key, it can
 * leave that member's value unparsed as a byte span for parseJsonValue to read later, and
 * jsonMemberCut is the search that finds such a span. writeJsonObjectFile creates missing folders,
 * writes sorted and indented output, and can strip non-owner permissions. preserveUnreadableFile
 * copies a file aside under a timestamped name without ever overwriting an earlier copy.
 */
#include "settings/atomic_file.h"
#include "settings/json_file.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace {
// Every non-owner permission bit; a file's permissions ANDed with this must come out empty for
// only the owner to have access.
const QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;
}

// Each slot with a matching _data slot runs once per row that slot adds, fetching the row's
// columns by name.
class TestJsonFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingTellsMissingUnparsedAndParsedApart_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<missing>": no file at all
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("members");
        // A missing file is neither opened nor parsed, and its object is empty.
        QTest::newRow("missing") << QByteArray("<missing>") << false << false << 0;
        QTest::newRow("object") << QByteArray(R"({"a": 1, "b": [2]})") << true << true << 2;
        QTest::newRow("empty object") << QByteArray("{}") << true << true << 0;
        QTest::newRow("not json") << QByteArray("language=pt_BR") << true << false << 0;
        QTest::newRow("truncated") << QByteArray(R"({"a": 1, "b": )") << true << false << 0;
        // The reader wants an object, so a valid top-level array opens but does not count as
        // parsed.
        QTest::newRow("array document") << QByteArray("[1, 2]") << true << false << 0;
        // Zero bytes open but fail to parse, so an empty file is not treated as an empty object.
        QTest::newRow("empty file") << QByteArray() << true << false << 0;
    }

    void readingTellsMissingUnparsedAndParsedApart()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opened);
        QFETCH(bool, parsed);
        QFETCH(int, members);
        TempHome home;
        // The path is built before anything is written, so the "missing" row points at a file that
        // never exists inside the temporary home.
        QString path = home.path() + QStringLiteral("/file.json");
        if (content != "<missing>")
            path = home.writeFile(QStringLiteral("file.json"), content);
        const JsonFileRead read = readJsonObjectFile(path);
        QCOMPARE(read.opened, opened);
        QCOMPARE(read.parsed, parsed);
        QCOMPARE(read.object.size(), members);
        // Bytes are only compared when the file opened, since a missing file has none to report.
        if (opened)
            QCOMPARE(read.content, content);
    }

    // A large file's history is left for later and the rest parsed now; whatever the text, the rest and
    // the history parsed later give what reading it whole gives: the verdict, the object and the bytes.
    // Only a history that is not JSON while the rest is (the whole then is not) has the rest read.
    void aLargeFileLeavesItsHistoryForLater_data()
    {
        QTest::addColumn<QByteArray>("history"); // the text after "alert_history":
        QTest::addColumn<QByteArray>("after");   // the text after the history, up to the end
        QTest::addColumn<bool>("parsed");        // the whole text
        QTest::addColumn<bool>("leftOut");
        // Closes the top-level object after the history; the rows that vary "after" test what
        // follows the span.
        const QByteArray end = ", \"theme\": \"mvx_light\"}";
        QTest::newRow("history") << QByteArray("[{\"symbol\": \"PETR4.SA\", \"message\": \"a [b] {c}\"}]")
                                 << end << true << true;
        QTest::newRow("quotes and brackets in its texts")
            << QByteArray("[{\"message\": \"say \\\"]\\\" then \\\\\", \"x\": \"}\"}, [], {}]") << end << true
            << true;
        QTest::newRow("an object") << QByteArray("{\"a\": [1, 2]}") << end << true << true;
        // The history as the last member, followed only by whitespace and the closing brace.
        QTest::newRow("the last member") << QByteArray("[1, 2]") << QByteArray("\n}\n") << true << true;
        // Values that are not arrays are still left out; their type is judged only when the span
        // is parsed later.
        QTest::newRow("mistyped as text") << QByteArray("\"never\"") << end << true << true;
        QTest::newRow("mistyped as a number") << QByteArray("12") << end << true << true;
        QTest::newRow("null") << QByteArray("null") << end << true << true;
        // A second member with the same key means no read is done apart, and the file is read
        // whole.
        QTest::newRow("twice") << QByteArray("[1]") << QByteArray(", \"alert_history\": [2]}") << true
                               << false;
        QTest::newRow("an escaped key beside it")
            << QByteArray("[1]") << QByteArray(", \"alert\\u005fhistory\": [2]}") << true << false;
        // Only the history is broken, so the whole text fails, yet the rest parses with the
        // history left out.
        QTest::newRow("broken inside")
            << QByteArray("[{\"symbol\": \"PETR4.SA\" \"x\": 1}]") << end << false << true;
        QTest::newRow("brackets that do not match")
            << QByteArray("[{\"symbol\": \"PETR4.SA\"]]") << end << false << true;
        // The string never closes, so no span ends, and the file is read whole.
        QTest::newRow("not closed") << QByteArray("[{\"message\": \"open") << QByteArray() << false << false;
        // When the text after the history is broken, the history is not left out.
        QTest::newRow("broken after") << QByteArray("[1]") << QByteArray(", \"theme\": }") << false << false;
        QTest::newRow("no comma after")
            << QByteArray("[1]") << QByteArray(" \"theme\": 1}") << false << false;
        QTest::newRow("garbage at the end") << QByteArray("[1]") << QByteArray("} x") << false << false;
        // 500 levels of nesting parse whole and as a span.
        QTest::newRow("nested deep") << QByteArray(500, '[') + QByteArray(500, ']') << end << true << true;
        // 3000 levels fail the whole parse, and no span is left out either.
        QTest::newRow("nested too deep")
            << QByteArray(3000, '[') + QByteArray(3000, ']') << end << false << false;
    }

    void aLargeFileLeavesItsHistoryForLater()
    {
        QFETCH(QByteArray, history);
        QFETCH(QByteArray, after);
        QFETCH(bool, parsed);
        QFETCH(bool, leftOut);
        // Over a megabyte, as months of records make it, with the bulk first or just ahead of the history.
        const QByteArray pad = "\"" + QByteArray(1200 * 1024, 'p') + "\"";
        // Two layouts put the bulk before "alerts" or between it and the history, so the large
        // size comes from different positions.
        const QByteArray padFirst = "{\"pad\": " + pad + ", \"alerts\": [], \"alert_history\": ";
        const QByteArray padAhead = "{\"alerts\": [], \"pad\": " + pad + ", \"alert_history\": ";
        // Each layout gets its own TempHome and is checked the same way.
        for (const QByteArray &text : {padFirst + history + after, padAhead + history + after}) {
            TempHome home;
            const QString path = home.writeFile(QStringLiteral("local.json"), text);
            const JsonFileRead whole = readJsonObjectFile(path);
            // Naming the key asks for that member's value to be left out when the rest can be
            // parsed without it.
            const JsonFileRead apart = readJsonObjectFile(path, QLatin1String("alert_history"));
            QCOMPARE(whole.parsed, parsed);
            // The content holds the full text even when a member is left out.
            QCOMPARE(apart.content, text);
            QCOMPARE(apart.leftOut.has_value(), leftOut);
            // With nothing left out, the split read must match the whole read exactly.
            if (!apart.leftOut) {
                QCOMPARE(apart.parsed, whole.parsed);
                QCOMPARE(apart.object, whole.object);
                continue;
            }
            QVERIFY(apart.parsed);
            // The key stays in the object with a null value while its text waits in the span.
            QVERIFY(apart.object.value(QLatin1String("alert_history")).isNull());
            // begin and end are byte offsets into the text, with end exclusive, so the length is
            // end minus begin.
            const std::optional<QJsonValue> value = parseJsonValue(
                QByteArrayView(text).sliced(apart.leftOut->begin, apart.leftOut->end - apart.leftOut->begin));
            // The rest already parsed, so the span parses exactly when the whole text does.
            QCOMPARE(value.has_value(), parsed);
            if (value) {
                // Putting the parsed value back under its key must rebuild the object the whole
                // read gave.
                QJsonObject joined = apart.object;
                joined.insert(QLatin1String("alert_history"), *value);
                QCOMPARE(joined, whole.object);
            }
        }
    }

    // One value on its own, of any kind; anything else is none.
    void aValueIsParsedOnItsOwn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonValue>("value"); // undefined: none
        QTest::newRow("an array") << QByteArray(" [1, {\"a\": \"]\"}]\n")
                                  << QJsonValue(QJsonArray{1, QJsonObject{{"a", "]"}}});
        QTest::newRow("an object") << QByteArray("{\"a\": null}")
                                   << QJsonValue(QJsonObject{{"a", QJsonValue()}});
        QTest::newRow("a text") << QByteArray("\"x\"") << QJsonValue(QStringLiteral("x"));
        QTest::newRow("a number") << QByteArray(" -1.5e3 ") << QJsonValue(-1500.0);
        QTest::newRow("null") << QByteArray("null") << QJsonValue();
        QTest::newRow("false") << QByteArray("false") << QJsonValue(false);
        // A value followed by more text is rejected, not truncated to its first value.
        QTest::newRow("two values") << QByteArray("1, 2") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("a value and a bracket") << QByteArray("1], [2") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("broken") << QByteArray("[1, tru]") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("a bare word") << QByteArray("tru") << QJsonValue(QJsonValue::Undefined);
        // Whitespace alone holds no value.
        QTest::newRow("nothing") << QByteArray("  ") << QJsonValue(QJsonValue::Undefined);
    }

    void aValueIsParsedOnItsOwn()
    {
        QFETCH(QByteArray, text);
        QFETCH(QJsonValue, value);
        const std::optional<QJsonValue> parsed = parseJsonValue(text);
        // An Undefined expectation means the parse must return nullopt.
        QCOMPARE(parsed.has_value(), !value.isUndefined());
        if (parsed)
            QCOMPARE(*parsed, value);
    }

    // The cut finds the member's value and nothing else.
    void theCutFindsTheValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("value"); // "<none>": no cut
        // The ']' inside the string must not close the array early.
        QTest::newRow("first") << QByteArray("{\"k\": [1, \"]\"], \"b\": 2}") << QByteArray("[1, \"]\"]");
        // The span excludes the spaces, tabs and CR/LF around the colon and before the closing
        // brace.
        QTest::newRow("last, spaced")
            << QByteArray(" {\n\"a\" : {} ,\t\"k\"\r\n:\n\"v\" } \n") << QByteArray("\"v\"");
        QTest::newRow("a number") << QByteArray("{\"k\": -1.5e3}") << QByteArray("-1.5e3");
        // Keys must match in full; "kk" starts with "k" but is not it.
        QTest::newRow("beside a longer key") << QByteArray("{\"kk\": 1, \"k\": 2}") << QByteArray("2");
        // Only top-level members are searched; a nested "k" is not found.
        QTest::newRow("inside another member") << QByteArray("{\"a\": {\"k\": 1}}") << QByteArray("<none>");
        QTest::newRow("missing") << QByteArray("{\"a\": 1}") << QByteArray("<none>");
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("<none>");
        QTest::newRow("an array document") << QByteArray("[{\"k\": 1}]") << QByteArray("<none>");
        // A key without a value, or without a colon, gives no span.
        QTest::newRow("no value") << QByteArray("{\"k\": }") << QByteArray("<none>");
        QTest::newRow("no colon") << QByteArray("{\"k\" 1}") << QByteArray("<none>");
    }

    void theCutFindsTheValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, value);
        const std::optional<JsonMemberSpan> span = jsonMemberCut(text, QLatin1String("k"));
        if (value == "<none>") {
            QVERIFY(!span);
            return;
        }
        QVERIFY(span);
        // text.mid takes the length end minus begin, matching the exclusive end.
        QCOMPARE(text.mid(span->begin, span->end - span->begin), value);
    }

    void writingMakesParentsAndRoundTrips()
    {
        TempHome home;
        const QString path = home.path() + QStringLiteral("/a/b/c.json");
        QJsonObject object{{"z", 1}, {"a", QJsonArray{1, 2}}, {"m", QJsonObject{{"k", "v"}}}};
        // The third argument is false here; the permissions test passes true and expects an
        // owner-only file.
        QVERIFY(writeJsonObjectFile(path, object, false));
        const JsonFileRead read = readJsonObjectFile(path);
        QVERIFY(read.parsed);
        QCOMPARE(read.object, object);
        // Indented, members sorted by key.
        QVERIFY(read.content.startsWith("{\n    \"a\": ["));
    }

    void ownerOnlyFilesStayOwnerOnlyWhenRewritten()
    {
        TempHome home;
        const QString path = home.writeFile(QStringLiteral("local.json"), "{}");
        // The existing file is first opened to group and others, so the rewrite must actively
        // remove that access.
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        QVERIFY(writeJsonObjectFile(path, QJsonObject{{"auth", "secret"}}, true));
        // After rewriting with true, no group or other bit is left.
        QCOMPARE(QFile::permissions(path) & kGroupOrOther, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
        QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner);
    }

    void aFailedWriteSaysSoAndLeavesTheOldFile()
    {
        TempHome home;
        // The parent "directory" is a plain file: nothing can be written below it.
        const QString blocker = home.writeFile(QStringLiteral("blocker"), "not a directory");
        // The parent path is a regular file, so creating the folder fails and the call returns
        // false.
        QVERIFY(!writeJsonObjectFile(blocker + QStringLiteral("/local.json"), QJsonObject{{"a", 1}}, true));

        // A file whose directory refuses new files keeps its old content whole.
        const QString path = home.writeFile(QStringLiteral("locked/local.json"), R"({"old": true})");
        const QString dir = QFileInfo(path).absolutePath();
        // Read and execute only: existing files can be opened, but no new entry can be created in
        // the directory.
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The row expects failure even though the target file exists, so the write must need a new
        // entry in the directory.
        const bool written = writeJsonObjectFile(path, QJsonObject{{"new", true}}, false);
        // Write access is restored before any check, so a failed check does not leave a folder
        // TempHome cannot clean up.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Without the skip, a root run that ignores the mode would fail the checks below.
        if (QFileInfo(dir).isWritable() && written)
            QSKIP("running with privileges that ignore directory permissions");
        QVERIFY(!written);
        QCOMPARE(TempHome::readFile(path), QByteArray(R"({"old": true})"));
    }

    void unreadableFilesAreCopiedAsideUnderNewNames()
    {
        TempHome home;
        const QString path = home.writeFile(QStringLiteral("cfg/local.json"), "garbage{");
        // A fixed time makes the suffix predictable: 2024-05-06 07:08:09 becomes 20240506-070809.
        const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
        const QString first = preserveUnreadableFile(path, "garbage{", when, true);
        QCOMPARE(first, QFileInfo(path).absoluteFilePath() + QStringLiteral(".unreadable-20240506-070809"));
        QCOMPARE(TempHome::readFile(first), QByteArray("garbage{"));
        // The copy made with true has no group or other access.
        QCOMPARE(QFile::permissions(first) & kGroupOrOther, QFileDevice::Permissions());
        // A second copy in the same second never overwrites the first.
        const QString second = preserveUnreadableFile(path, "other", when, false);
        // The taken name gets a counter: the second copy in the same second ends in "-2".
        QCOMPARE(second, first + QStringLiteral("-2"));
        QCOMPARE(TempHome::readFile(first), QByteArray("garbage{"));
        QCOMPARE(TempHome::readFile(second), QByteArray("other"));
        QCOMPARE(TempHome::readFile(path), QByteArray("garbage{")); // the original stays as it was

        const QString blocker = home.writeFile(QStringLiteral("blocker"), "x");
        // When the copy cannot be made, the result is an empty string, not a path.
        QCOMPARE(preserveUnreadableFile(blocker + QStringLiteral("/local.json"), "x", when, true), QString());
    }

    // A file left as it was is kept aside once, however many starts find it: only a copy under a name
    // the keeper gives, holding every byte of it, stands for it.
    void theSameContentIsKeptOnce_data()
    {
        QTest::addColumn<QString>("besideName"); // a file already beside local.json
        QTest::addColumn<QByteArray>("beside");  // what it holds
        QTest::addColumn<bool>("standsForIt");
        const QByteArray content = R"({"symbols": [7]})";
        // A copy under the keeper's timestamped name holding the same bytes is reused, not
        // duplicated.
        QTest::newRow("an earlier copy") << "local.json.unreadable-20240101-000000" << content << true;
        // A counter suffix such as "-3" still counts as the keeper's name.
        QTest::newRow("an earlier copy with a counter")
            << "local.json.unreadable-20240101-000000-3" << content << true;
        // Same size but different bytes means a new copy, so the bytes are compared, not just the
        // size.
        QTest::newRow("other bytes of the same size")
            << "local.json.unreadable-20240101-000000" << QByteArray(R"({"symbols": [8]})") << false;
        // A prefix of the content is not a match.
        QTest::newRow("the start of it")
            << "local.json.unreadable-20240101-000000" << content.left(5) << false;
        // A name that lacks the timestamp form is the user's own and is ignored.
        QTest::newRow("a name of the user's own") << "local.json.unreadable-mine" << content << false;
        // A leftover unfinished write of a copy is not a finished copy.
        QTest::newRow("a killed write of a copy")
            << unfinishedWriteName(QStringLiteral("local.json.unreadable-20240101-000000"), "abcd1234")
            << content << false;
        // Copies of another file's name do not stand for local.json.
        QTest::newRow("another file's copy") << "config.txt.unreadable-20240101-000000" << content << false;
    }

    void theSameContentIsKeptOnce()
    {
        QFETCH(QString, besideName);
        QFETCH(QByteArray, beside);
        QFETCH(bool, standsForIt);
        TempHome home;
        const QByteArray content = R"({"symbols": [7]})";
        const QString path = home.writeFile(QStringLiteral("cfg/local.json"), content);
        const QString besidePath = home.writeFile(QStringLiteral("cfg/") + besideName, beside);
        // The listing before and after shows whether a new file was created.
        const QStringList before = QDir(home.path() + QStringLiteral("/cfg")).entryList(QDir::Files);
        const QString copy =
            preserveUnreadableFile(path, content, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), false);
        const QStringList after = QDir(home.path() + QStringLiteral("/cfg")).entryList(QDir::Files);
        // The existing neighbour is never changed, whether or not it is reused.
        QCOMPARE(TempHome::readFile(besidePath), beside);
        if (standsForIt) {
            QCOMPARE(copy, QFileInfo(besidePath).absoluteFilePath());
            // A reused copy adds no file to the folder.
            QCOMPARE(after, before);
        } else {
            QCOMPARE(copy,
                     QFileInfo(path).absoluteFilePath() + QStringLiteral(".unreadable-20240506-070809"));
            QCOMPARE(TempHome::readFile(copy), content);
            // Otherwise exactly one new file appears, under the timestamped name.
            QCOMPARE(after.size(), before.size() + 1);
        }
    }
};

MVX_TEST_MAIN(TestJsonFile)
#include "test_json_file.moc"
