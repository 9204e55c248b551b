/*
 * Tests the save-failure helpers against the atomic writer. SaveFailureLatch is driven through
 * sequences of failed and successful saves to check which failures are reported, which files still
 * fail, and which failure is shown. saveFailureMarkText, saveFailureList and unsavedContentsList
 * are checked for how they name files relative to the config folder, in English and Portuguese.
 * localizedSaveReason is checked for how it translates system and writer reasons. One case makes
 * writeFileAtomically really fail and feeds its reason into the mark.
 */
#include "settings/atomic_file.h"
#include "settings/save_failures.h"
#include "tests/support/test_main.h"

#include <QDir>

#include <cerrno>
#include <cstring>

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without the suffix. Q_OBJECT and the moc include at the end are needed for the
// slots to be found.
class TestSaveFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each step is "f:<key>", a failed save of that file, or "s:<key>", a successful one. `told` lists
    // the failures that were to be told, `latest` the file the status bar still shows at the end.
    void aRunOfFailuresIsToldOncePerFile_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("told");
        // These are the keys for which isFailing must still be true after the last step.
        QTest::addColumn<QStringList>("failingAtEnd");
        QTest::addColumn<QString>("latest");
        QTest::newRow("one failure") << QStringList{"f:a"} << QStringList{"a"} << QStringList{"a"} << "a";
        QTest::newRow("a run is told once")
            << QStringList{"f:a", "f:a", "f:a"} << QStringList{"a"} << QStringList{"a"} << "a";
        QTest::newRow("a success ends the run, the next failure is told again")
            << QStringList{"f:a", "f:a", "s:a", "f:a"} << QStringList{"a", "a"} << QStringList{"a"} << "a";
        // Trace: f:a and f:b start two runs and are reported. The second f:a falls inside a's run,
        // so it is not reported. s:b ends b's run, so the last f:b is reported again, giving a, b,
        // b.
        QTest::newRow("files are apart") << QStringList{"f:a", "f:b", "f:a", "s:b", "f:b"}
                                         << QStringList{"a", "b", "b"} << QStringList{"a", "b"} << "b";
        // The second f:a is not reported, yet it makes a the newest failure, so latest moves from
        // b back to a.
        QTest::newRow("a repeated failure is the newest")
            << QStringList{"f:a", "f:b", "f:a"} << QStringList{"a", "b"} << QStringList{"a", "b"} << "a";
        // Saving b drops it, so latest falls back to a, the newest failure still standing.
        QTest::newRow("the older failure shows once the newer is saved")
            << QStringList{"f:a", "f:b", "s:b"} << QStringList{"a", "b"} << QStringList{"a"} << "a";
        QTest::newRow("success alone tells nothing")
            << QStringList{"s:a", "s:a"} << QStringList{} << QStringList{} << "";
        // After the success nothing fails, so latest must be empty; on the test side an empty
        // expected name becomes a null QString.
        QTest::newRow("recovered") << QStringList{"f:a", "s:a"} << QStringList{"a"} << QStringList{} << "";
    }

    void aRunOfFailuresIsToldOncePerFile()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, told);
        QFETCH(QStringList, failingAtEnd);
        QFETCH(QString, latest);
        SaveFailureLatch latch;
        QStringList toldNow;
        for (const QString &step : steps) {
            // The key is what follows the two-character prefix "f:" or "s:".
            const QString key = step.mid(2);
            if (step.startsWith(QLatin1String("f:"))) {
                // Only the value returned by recordFailure counts as reported; the path is "/cfg/"
                // plus the key, so latest can be checked by path.
                if (latch.recordFailure(key, {QStringLiteral("/cfg/") + key, QStringLiteral("full"), true}))
                    toldNow << key;
            } else {
                latch.recordSuccess(key);
            }
        }
        QCOMPARE(toldNow, told);
        // Only a and b are checked because no row uses another key.
        for (const QString &key : {QStringLiteral("a"), QStringLiteral("b")})
            QCOMPARE(latch.isFailing(key), failingAtEnd.contains(key));
        const std::optional<SaveFailure> shown = latch.latest();
        // A missing latest maps to an empty QString. A present one has a non-empty "/cfg/..."
        // path, so the two cases cannot be confused.
        QCOMPARE(shown ? shown->path : QString(),
                 latest.isEmpty() ? QString() : QStringLiteral("/cfg/") + latest);
    }

    // The mark keeps each file's place while it fails, so a list that does not shuffle at every save.
    void failuresKeepTheOrderTheirRunsStarted()
    {
        SaveFailureLatch latch;
        // Trace: a, b and c start runs in that order. The later a and b fail within their runs and
        // keep their places.
        for (const QString &key : {"a", "b", "c", "a", "b"})
            latch.recordFailure(key, {key, QStringLiteral("full"), true});
        latch.recordSuccess(QStringLiteral("b"));
        // After the success ends b's run, this failure starts a new one, so b moves to the end
        // with the newer reason.
        latch.recordFailure(QStringLiteral("b"), {QStringLiteral("b"), QStringLiteral("again"), true});
        QStringList order;
        for (const SaveFailure &failure : latch.failures())
            order << failure.path + QLatin1Char(':') + failure.reason;
        // The extra parentheses keep the braces' commas from splitting the QCOMPARE macro's
        // arguments.
        QCOMPARE(order, (QStringList{"a:full", "c:full", "b:again"}));
    }

    // `files` are paths within /cfg, "!" before one marks it held back; each fails with "File too large".
    void theMarkNamesEveryFileStillFailing_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("portuguese");
        QTest::addColumn<QString>("mark");
        QTest::newRow("none") << QStringList{} << false << "";
        QTest::newRow("one, with its reason")
            << QStringList{"local.json"} << false << "Not saved: local.json (File too large)";
        QTest::newRow("one, in Portuguese")
            << QStringList{"local.json"} << true
            << QString::fromUtf8("Não salvo: local.json (Arquivo grande demais)");
        QTest::newRow("one within a folder") << QStringList{"watchlists/default.json"} << false
                                             << "Not saved: watchlists/default.json (File too large)";
        // A held-back entry has an empty reason, and the mark gives its own wording in place of a
        // reason.
        QTest::newRow("held back") << QStringList{"!local.json"} << false
                                   << "Not saved: local.json (held back until a copy of it can be kept)";
        QTest::newRow("held back, in Portuguese")
            << QStringList{"!local.json"} << true
            << QString::fromUtf8("Não salvo: local.json (retido até que uma cópia dele possa ser guardada)");
        // With more than one file, no reasons are shown, only names.
        QTest::newRow("two") << QStringList{"local.json", "watchlists/default.json"} << false
                             << "Not saved: local.json and watchlists/default.json";
        QTest::newRow("three") << QStringList{"local.json", "watchlists/default.json", "config.txt"} << false
                               << "Not saved: local.json, watchlists/default.json and config.txt";
        QTest::newRow("four") << QStringList{"local.json", "watchlists/default.json", "config.txt",
                                             "workspace.default.json"}
                              << false << "Not saved: local.json, watchlists/default.json and 2 more";
        QTest::newRow("four, in Portuguese")
            << QStringList{"local.json", "watchlists/default.json", "config.txt", "workspace.default.json"}
            << true << QString::fromUtf8("Não salvo: local.json, watchlists/default.json e mais 2");
        // cleanPath turns "/cfg/../elsewhere/local.json" into "/elsewhere/local.json". That path
        // lies outside /cfg, so it is named whole, with native separators.
        QTest::newRow("outside the folder, by its whole path")
            << QStringList{"../elsewhere/local.json"} << false
            << "Not saved: " + QDir::toNativeSeparators("/elsewhere/local.json") + " (File too large)";
    }

    void theMarkNamesEveryFileStillFailing()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, portuguese);
        QFETCH(QString, mark);
        QList<SaveFailure> failures;
        for (QString file : files) {
            const bool heldBack = file.startsWith(QLatin1Char('!'));
            // This strips the marker; the rows use no other '!' in their names.
            file.remove(QLatin1Char('!'));
            // The reason is the system's own text for EFBIG, so the expected "File too large" also
            // tests translation from system wording.
            failures.append({QDir::cleanPath(QStringLiteral("/cfg/") + file),
                             heldBack ? QString() : QString::fromLocal8Bit(std::strerror(EFBIG)), true,
                             heldBack});
        }
        QCOMPARE(saveFailureMarkText(failures, QStringLiteral("/cfg"), portuguese), mark);
        // The whole list names each file with its reason.
        const QString list = saveFailureList(failures, QStringLiteral("/cfg"), portuguese);
        // The full list puts one failure on each line, so n files give n-1 newlines; qMax keeps
        // the empty row at zero.
        QCOMPARE(list.count(QLatin1Char('\n')), qMax(0, int(files.size()) - 1));
    }

    // The system's words for the common reasons, in the window's language wherever they stand; any other
    // reason as the system gave it.
    void commonReasonsAreInTheWindowsLanguage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        QTest::newRow("no space") << ENOSPC << "No space left on device"
                                  << QString::fromUtf8("Sem espaço livre no dispositivo");
        QTest::newRow("permission") << EACCES << "Permission denied" << QString::fromUtf8("Permissão negada");
        QTest::newRow("too large") << EFBIG << "File too large" << QString::fromUtf8("Arquivo grande demais");
        QTest::newRow("read-only") << EROFS << "Read-only file system"
                                   << QString::fromUtf8("Sistema de arquivos somente para leitura");
        QTest::newRow("quota") << EDQUOT << "Disk quota exceeded"
                               << QString::fromUtf8("Cota de disco excedida");
        QTest::newRow("input/output")
            << EIO << "Input/output error" << QString::fromUtf8("Erro de entrada/saída");
        QTest::newRow("folder gone") << ENOENT << "No such file or directory"
                                     << QString::fromUtf8("Arquivo ou diretório inexistente");
        QTest::newRow("not permitted")
            << EPERM << "Operation not permitted" << QString::fromUtf8("Operação não permitida");
    }

    void commonReasonsAreInTheWindowsLanguage()
    {
        QFETCH(int, code);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        // This is the text the C library gives for the code, decoded from the local 8-bit
        // encoding, which is the text localizedSaveReason receives.
        const QString system = QString::fromLocal8Bit(std::strerror(code));
        QCOMPARE(localizedSaveReason(system, false), english);
        QCOMPARE(localizedSaveReason(system, true), portuguese);
        // The English wording is recognized too, not only the system's, so an already English
        // reason still translates.
        QCOMPARE(localizedSaveReason(english, true), portuguese);
        // A known reason that follows other text is replaced where it stands, and the prefix is
        // kept.
        QCOMPARE(localizedSaveReason(QStringLiteral("Cannot open: ") + system, true),
                 QStringLiteral("Cannot open: ") + portuguese);
    }

    // The atomic writer's own reasons, worded by the writer in English, read in the window's language
    // too; their numbers are kept.
    void theWritersOwnReasonsAreInTheWindowsLanguage_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("portuguese");
        QTest::newRow("not writable") << QString::fromLatin1(WriterReason::kNotWritable)
                                      << QString::fromUtf8("O arquivo existente não pode ser gravado");
        QTest::newRow("a folder") << QString::fromLatin1(WriterReason::kDirectory)
                                  << QString::fromUtf8("O nome do arquivo é o de uma pasta");
        // The byte counts 10 and 20 carry over into the translation.
        QTest::newRow("a short write") << "only 10 of 20 bytes were written"
                                       << QString::fromUtf8("apenas 10 de 20 bytes foram gravados");
        QTest::newRow("not replaced") << "the file could not be replaced (error 5)"
                                      << QString::fromUtf8("o arquivo não pôde ser substituído (erro 5)");
        QTest::newRow("no reason given") << "unknown error" << QString::fromUtf8("erro desconhecido");
        // Both capitalizations of the generic reason are matched, each keeping its case in
        // Portuguese.
        QTest::newRow("no reason given by Qt") << "Unknown error" << QString::fromUtf8("Erro desconhecido");
        // Only the whole reason is the writer's: a number in words or other text around it is not.
        QTest::newRow("a short write of no number") << "only ten of 20 bytes were written"
                                                    << "only ten of 20 bytes were written";
        // Trailing text makes the reason not the writer's whole wording, so it stays unchanged
        // even in Portuguese.
        QTest::newRow("more after it") << QString::fromLatin1(WriterReason::kNotWritable) + "!"
                                       << QString::fromLatin1(WriterReason::kNotWritable) + "!";
    }

    void theWritersOwnReasonsAreInTheWindowsLanguage()
    {
        QFETCH(QString, reason);
        QFETCH(QString, portuguese);
        // In English, every writer reason passes through unchanged.
        QCOMPARE(localizedSaveReason(reason, false), reason);
        QCOMPARE(localizedSaveReason(reason, true), portuguese);
    }

    // Met for real, the writer's refusal names no path (the mark names the file its own way) and the
    // mark reads it in Portuguese.
    void theWritersRefusalNamesNoPath()
    {
        TempHome home;
        const QString folder = home.appConfigDir();
        const QString path = folder + QStringLiteral("/local.json");
        // mkpath makes a directory at the file's own path, so the writer has to refuse, giving the
        // kDirectory reason.
        QVERIFY(QDir().mkpath(path));
        QString reason;
        // The last argument receives the writer's reason text on failure.
        QVERIFY(!writeFileAtomically(path, "{\"a\": 1}", true, &reason));
        // QVERIFY2 prints the reason if it leaks the temporary home path.
        QVERIFY2(!reason.contains(home.path()), qPrintable(reason));
        // The path lies inside folder, so the mark shows just "local.json" followed by the
        // translated kDirectory reason.
        QCOMPARE(saveFailureMarkText({{path, reason, true}}, folder, true),
                 QString::fromUtf8("Não salvo: local.json (O nome do arquivo é o de uma pasta)"));
    }

    void otherReasonsStayAsGiven()
    {
        // A reason the system gives that no table words, in the system's own words.
        const QString odd = QString::fromLocal8Bit(std::strerror(ESTALE));
        QCOMPARE(localizedSaveReason(odd, true), odd);
        // An empty reason stays empty.
        QCOMPARE(localizedSaveReason(QString(), true), QString());
    }

    // What quitting without saving loses, named by what the files hold.
    void theCloseQuestionSaysWhatIsLost()
    {
        // The reasons are irrelevant here; only the paths decide the wording.
        const QList<SaveFailure> failures{
            {QStringLiteral("/cfg/local.json"), QStringLiteral("x"), true},
            {QStringLiteral("/cfg/watchlists/default.json"), QStringLiteral("x"), true},
            {QStringLiteral("/cfg/other.json"), QStringLiteral("x"), true}};
        // Known files are named by their contents, followed by the relative path in parentheses.
        // other.json is unknown, so only its path appears, and the list is joined with commas and
        // "and".
        QCOMPARE(
            unsavedContentsList(failures, QStringLiteral("/cfg"), false),
            QStringLiteral("your alerts, alert history, portfolios, drawings and settings (local.json), your "
                           "watchlist (watchlists/default.json) and other.json"));
        // mid(1, 1) keeps only the watchlist entry, so a single item is named with no joining
        // words.
        QCOMPARE(unsavedContentsList(failures.mid(1, 1), QStringLiteral("/cfg"), true),
                 QString::fromUtf8("sua lista de ativos (watchlists/default.json)"));
    }
};

MVX_TEST_MAIN(TestSaveFailures)
#include "test_save_failures.moc"
