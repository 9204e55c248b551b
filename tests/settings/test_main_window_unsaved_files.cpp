#include "shell/main_window.h"
#include "tests/alerts/alert_window_fixture.h"
#include "tests/settings/saved_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/loopback_services.h"
#include "tests/support/plain_user.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

namespace {
// The mark once the saves in flight have ended and told their outcomes.
QString markText(MainWindow &window)
{
    window.flushSaves();
    return window.saveFailureLabel && window.saveFailureLabel->isVisibleTo(&window)
               ? window.saveFailureLabel->text()
               : QString();
}

// One answer to a question box: the button with this text (empty: Escape), after `before` ran.
struct Answer
{
    QString button;
    std::function<void()> before;
};

// Answers the question boxes that open, in order, as a user does, and keeps what each showed; a box
// beyond the script is answered with Escape so that a test never hangs.
class Questions
{
public:
    explicit Questions(QList<Answer> answers) : m_answers(std::move(answers))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == m_last)
                return;
            m_last = box;
            Shown shown{box->text(), box->informativeText(), {}, QString()};
            for (QAbstractButton *button : box->buttons())
                shown.buttons << button->text();
            if (box->defaultButton())
                shown.defaultButton = box->defaultButton()->text();
            seen << shown;
            const Answer answer = m_answers.isEmpty() ? Answer{} : m_answers.takeFirst();
            if (answer.before)
                answer.before();
            for (QAbstractButton *button : box->buttons()) {
                if (!answer.button.isEmpty() && button->text() == answer.button) {
                    button->click();
                    return;
                }
            }
            QTest::keyClick(box, Qt::Key_Escape);
        });
        m_poll.start();
    }
    struct Shown
    {
        QString text;
        QString informative;
        QStringList buttons;
        QString defaultButton;
    };
    QList<Shown> seen;

private:
    QList<Answer> m_answers;
    QTimer m_poll;
    // A guarded pointer: the next box may be built where the last one stood.
    QPointer<QMessageBox> m_last;
};

// The close question's buttons, in English and in Portuguese.
struct Words
{
    const char *english;
    const char *portuguese;
    QString in(bool pt) const { return QString::fromUtf8(pt ? portuguese : english); }
};
const Words kTryAgain{"Try again", "Tentar de novo"};
const Words kQuit{"Quit without saving", "Sair sem salvar"};
const Words kCancel{"Cancel", "Cancelar"};
} // namespace

class TestMainWindowUnsavedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Closing a test window must not end the test process's event handling.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // A full disk makes every save of the settings fail; each way of answering the close question, by
    // either road to it (a close of the window, the account's "Close app"), in both languages.
    void aCloseWhileASaveFailsAsksFirst_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("session");
        QTest::addColumn<QStringList>("answers"); // "retry", "retry+room" (space comes back first), "quit",
                                                  // "cancel", "escape"
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("cancel keeps the window") << "en" << false << QStringList{"cancel"} << false << false;
        QTest::newRow("escape keeps the window") << "en" << false << QStringList{"escape"} << false << false;
        QTest::newRow("quit without saving") << "en" << false << QStringList{"quit"} << true << false;
        QTest::newRow("try again once there is room")
            << "en" << false << QStringList{"retry+room"} << true << true;
        QTest::newRow("try again on a full disk asks again")
            << "en" << false << QStringList{"retry", "cancel"} << false << false;
        QTest::newRow("try again, then room")
            << "en" << false << QStringList{"retry", "retry+room"} << true << true;
        QTest::newRow("portuguese, cancel") << "pt_BR" << false << QStringList{"cancel"} << false << false;
        QTest::newRow("portuguese, escape") << "pt_BR" << false << QStringList{"escape"} << false << false;
        QTest::newRow("portuguese, quit") << "pt_BR" << false << QStringList{"quit"} << true << false;
        QTest::newRow("portuguese, try again")
            << "pt_BR" << false << QStringList{"retry+room"} << true << true;
        QTest::newRow("account's close, cancel") << "en" << true << QStringList{"cancel"} << false << false;
        QTest::newRow("account's close, quit") << "en" << true << QStringList{"quit"} << true << false;
        QTest::newRow("account's close, try again")
            << "pt_BR" << true << QStringList{"retry+room"} << true << true;
    }

    void aCloseWhileASaveFailsAsksFirst()
    {
        QFETCH(QString, language);
        QFETCH(bool, session);
        QFETCH(QStringList, answers);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        const bool portuguese = language == QLatin1String("pt_BR");
        TempHome home;
        LoopbackServices services;
        const QString path = home.appConfigDir() + QStringLiteral("/local.json");
        {
            MainWindow first;
            first.loadAlerts(alerts(2));
            first.settings.language = language;
            if (session)
                first.settings.authToken = QStringLiteral("session-token");
            first.saveLocalSettings();
        }
        const QByteArray before = TempHome::readFile(path);
        MainWindow window;
        FileSizeLimit full(before.size());
        QVERIFY(full.isActive());
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("321")));
        QCOMPARE(TempHome::readFile(path), before);

        QList<Answer> script;
        if (session)
            script << Answer{portuguese ? QStringLiteral("Fechar aplicativo") : QStringLiteral("Close app"),
                             {}};
        for (const QString &answer : answers) {
            if (answer == QLatin1String("retry"))
                script << Answer{kTryAgain.in(portuguese), {}};
            else if (answer == QLatin1String("retry+room"))
                script << Answer{kTryAgain.in(portuguese), [&full]() { full.lift(); }};
            else if (answer == QLatin1String("quit"))
                script << Answer{kQuit.in(portuguese), {}};
            else if (answer == QLatin1String("cancel"))
                script << Answer{kCancel.in(portuguese), {}};
            else
                script << Answer{QString(), {}};
        }
        Questions questions(script);
        QCOMPARE(window.close(), closes);
        QCOMPARE(questions.seen.size(), script.size());

        // Each failure question names the file and why, in the window's language, with its three buttons,
        // Cancel first in line for Enter.
        for (int i = session ? 1 : 0; i < questions.seen.size(); ++i) {
            const Questions::Shown &shown = questions.seen.at(i);
            QVERIFY2(shown.text.contains(portuguese ? QString::fromUtf8("local.json (Arquivo grande demais)")
                                                    : QStringLiteral("local.json (%1)").arg(tooLarge())),
                     qPrintable(shown.text));
            QVERIFY2(shown.informative.contains(
                         portuguese
                             ? QString::fromUtf8("seus alertas, histórico de alertas, carteiras, desenhos e "
                                                 "configurações (local.json)")
                             : QStringLiteral("your alerts, alert history, portfolios, drawings and settings "
                                              "(local.json)")),
                     qPrintable(shown.informative));
            for (const Words &words : {kTryAgain, kQuit, kCancel})
                QVERIFY(shown.buttons.contains(words.in(portuguese)));
            QCOMPARE(shown.defaultButton, kCancel.in(portuguese));
        }

        // What was armed is on disk only when a save succeeded; otherwise the file is as it was, and a
        // window that stays keeps everything in memory and its mark.
        QCOMPARE(readJson(path).value(QStringLiteral("alerts")).toArray().size(), written ? 3 : 2);
        if (!written)
            QCOMPARE(TempHome::readFile(path), before);
        QCOMPARE(window.alerts.size(), 3);
        QCOMPARE(markText(window).isEmpty(), written);
        if (!closes) {
            // Room comes back: the next close saves and closes without a question.
            full.lift();
            Questions none({});
            QVERIFY(session || window.close());
            if (!session)
                QCOMPARE(none.seen.size(), 0);
        }
    }

    // When every save succeeds, a close is as it always was: saved, closed, nothing asked.
    void aCloseWithEverySaveDoneAsksNothing()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("321")));
        Questions none({});
        QVERIFY(window.close());
        QCOMPARE(none.seen.size(), 0);
        QCOMPARE(readJson(home.appConfigDir() + QStringLiteral("/local.json"))
                     .value(QStringLiteral("alerts"))
                     .toArray()
                     .size(),
                 1);
    }

    // A file that could not be used at start and of which no whole copy could be kept (a full disk) is
    // held back: marked from the start, left alone while no copy can be kept whatever else saves, and
    // written once space comes back, after its whole copy.
    void aHeldBackFileIsSavedOnceACopyCanBeKept_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("damaged");
        const QByteArray padding = QByteArray(9000, 'x');
        QTest::newRow("settings, a record in the wrong form")
            << "local.json"
            << QByteArray("{\"alerts\": [{\"symbol\": \"AAPL\", \"target\": {\"price\": 40}, \"above\": "
                          "true}], \"note\": \"" +
                          padding + "\"}");
        // Months of history are read after the window is shown, and held back then.
        QTest::newRow("settings, a large file's history in the wrong form")
            << "local.json"
            << QByteArray("{\"alerts\": [], \"alert_history\": [{\"timestamp\": \"2026-01-01 00:00:00\", "
                          "\"symbol\": \"AAPL\", \"price\": [1]}], \"note\": \"" +
                          QByteArray(1200 * 1024, 'x') + "\"}");
        QTest::newRow("watchlist, not JSON") << "watchlists/default.json"
                                             << "{\"symbols\": [" + QByteArray(9000, '[');
    }

    void aHeldBackFileIsSavedOnceACopyCanBeKept()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, damaged);
        const bool settingsFile = file == QLatin1String("local.json");
        TempHome home;
        LoopbackServices services;
        const QString path = home.appConfigDir() + QLatin1Char('/') + file;
        home.writeFile(QDir(home.path()).relativeFilePath(path), damaged);
        const QString folder = QFileInfo(path).absolutePath();
        const QString heldBack =
            QStringLiteral("Not saved: %1 (held back until a copy of it can be kept)").arg(file);
        FileSizeLimit full(4096);
        QVERIFY(full.isActive());
        MainWindow window;
        QTRY_VERIFY(window.eventConsole->toPlainText().contains(QStringLiteral(
            "no copy could be kept, so it is left as it is until one can be kept; the session's "
            "changes are then written to it")));
        // Marked as it is told, before any save's outcome comes in.
        QVERIFY(window.saveFailureLabel && window.saveFailureLabel->isVisibleTo(&window));
        QCOMPARE(window.saveFailureLabel->text(), heldBack);
        QCOMPARE(markText(window), heldBack);

        // Other files save meanwhile; this one stays untouched, and so does its mark.
        const auto change = [&](const QString &target, const QString &symbol) {
            if (settingsFile)
                QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), target));
            else
                addThroughTheSymbolBox(window, symbol);
        };
        change(QStringLiteral("321"), QStringLiteral("msft"));
        window.setLanguage(QStringLiteral("pt_BR"));
        window.setLanguage(QStringLiteral("en"));
        QCOMPARE(TempHome::readFile(path), damaged);
        QCOMPARE(asideCopies(folder), QStringList());
        QCOMPARE(markText(window), heldBack);

        // Space comes back: the next save keeps the whole copy first, then writes the session.
        full.lift();
        change(QStringLiteral("654"), QStringLiteral("tsla"));
        const QStringList copies = asideCopies(folder);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(TempHome::readFile(folder + QLatin1Char('/') + copies.first()), damaged);
        // The console names the file and its copy by their paths within the configuration folder.
        const QString copy = QFileInfo(file).path() == QLatin1String(".")
                                 ? copies.first()
                                 : QFileInfo(file).path() + QLatin1Char('/') + copies.first();
        const QString kept = window.eventConsole->toPlainText();
        QVERIFY2(
            kept.contains(QStringLiteral("%1 was kept at %2; the session's changes are now written to %1")
                              .arg(file, copy)),
            qPrintable(kept));
        QVERIFY2(!kept.contains(home.path()), qPrintable(kept));
        if (settingsFile) {
            QCOMPARE(readJson(path).value(QStringLiteral("alerts")).toArray().size(), 2);
        } else {
            QVERIFY(watchlistSymbols(path).contains(QStringLiteral("MSFT")));
            QVERIFY(watchlistSymbols(path).contains(QStringLiteral("TSLA")));
        }
        QCOMPARE(markText(window), QString());
        Questions none({});
        QVERIFY(window.close());
        QCOMPARE(none.seen.size(), 0);
        QCOMPARE(asideCopies(folder).size(), 1);
    }

    // The writer's own refusal (here, a folder made where the settings file stood) reads like the
    // system's: in the window's language and naming the file by its path within the configuration
    // folder, in the mark, the console and the close question. The whole home path shows nowhere but in
    // the mark's tooltip.
    void theWritersOwnRefusalIsToldInTheWindowsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("console");
        QTest::addColumn<QString>("question");
        QTest::newRow("english")
            << "en"
            << "Not saved: local.json (Filename refers to a directory)"
            << "Could not save local.json: Filename refers to a directory; the changes are "
               "kept and written by the next save that succeeds"
            << "local.json (Filename refers to a directory)";
        QTest::newRow("portuguese")
            << "pt_BR" << QString::fromUtf8("Não salvo: local.json (O nome do arquivo é o de uma pasta)")
            << QString::fromUtf8("Não foi possível salvar local.json: O nome do arquivo é o de uma pasta; as "
                                 "alterações são mantidas e gravadas no próximo salvamento que der certo")
            << QString::fromUtf8("local.json (O nome do arquivo é o de uma pasta)");
    }

    void theWritersOwnRefusalIsToldInTheWindowsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, mark);
        QFETCH(QString, console);
        QFETCH(QString, question);
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.setLanguage(language);
        window.saveLocalSettings();
        window.flushSaves();
        const QString path = window.localSettingsWritePath();
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("321")));

        QCOMPARE(markText(window), mark);
        const QString lines = window.eventConsole->toPlainText();
        QVERIFY2(lines.contains(console), qPrintable(lines));
        QVERIFY2(!lines.contains(home.path()), qPrintable(lines));
        Questions cancel({Answer{}});
        QVERIFY(!window.close());
        QCOMPARE(cancel.seen.size(), 1);
        QVERIFY2(cancel.seen.first().text.contains(question), qPrintable(cancel.seen.first().text));
        QVERIFY2(!cancel.seen.first().text.contains(home.path()), qPrintable(cancel.seen.first().text));

        // Once the folder is gone, the close saves the file and asks nothing.
        QVERIFY(QDir(path).removeRecursively());
        Questions none({});
        QVERIFY(window.close());
        QCOMPARE(none.seen.size(), 0);
        QCOMPARE(readJson(path).value(QStringLiteral("alerts")).toArray().size(), 1);
    }

    // The console says what becomes of a watchlist file the start could not use and could not keep
    // aside (its copy met a full disk, or the file could be neither opened nor moved out of a read-only
    // folder): it is left alone until it can be kept aside, then the session is written in its place.
    // In the window's language, and it comes true once the way is clear.
    void aHeldBackFileIsToldWhatWillHappen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("denial"); // "full disk" or "read-only folder"
        QTest::addColumn<QString>("told");   // after the file's path
        const QString englishCopy =
            QStringLiteral("; no copy could be kept, so it is left as it is until one can be kept; the "
                           "session's changes are then written to it");
        const QString portugueseCopy = QString::fromUtf8(
            "; não foi possível guardar uma cópia, então ele fica como está até que uma possa "
            "ser guardada; as alterações da sessão são então gravadas nele");
        const QString englishMove = QStringLiteral("; it is left as it is until it can be moved aside; the "
                                                   "session's changes are then written in its place");
        const QString portugueseMove =
            QString::fromUtf8("; ele fica como está até que possa ser movido; as alterações da sessão são "
                              "então gravadas no lugar dele");
        QTest::newRow("english, full disk") << "en"
                                            << "full disk" << englishCopy;
        QTest::newRow("portuguese, full disk") << "pt_BR"
                                               << "full disk" << portugueseCopy;
        QTest::newRow("english, read-only folder") << "en"
                                                   << "read-only folder" << englishMove;
        QTest::newRow("portuguese, read-only folder") << "pt_BR"
                                                      << "read-only folder" << portugueseMove;
    }

    void aHeldBackFileIsToldWhatWillHappen()
    {
        QFETCH(QString, language);
        QFETCH(QString, denial);
        QFETCH(QString, told);
        const bool portuguese = language == QLatin1String("pt_BR");
        const bool fullDisk = denial == QLatin1String("full disk");
        TempHome home;
        LoopbackServices services;
        {
            MainWindow first;
            first.setLanguage(language);
            first.close();
        }
        const QString folder = home.appConfigDir() + QStringLiteral("/watchlists");
        const QString path = folder + QStringLiteral("/default.json");
        const QByteArray damaged = "{\"symbols\": [" + QByteArray(9000, '[');
        home.writeFile(QDir(home.path()).relativeFilePath(path), damaged);
        PlainUser user(home.path());
        QVERIFY(user.isActive());
        std::optional<FileSizeLimit> full;
        const QFileDevice::Permissions folderMode = QFile::permissions(folder);
        const QFileDevice::Permissions fileMode = QFile::permissions(path);
        if (fullDisk) {
            full.emplace(4096);
            QVERIFY(full->isActive());
        } else {
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }

        MainWindow window;
        QVERIFY(window.protectWatchlistFile);
        const QString console = window.eventConsole->toPlainText();
        const QString lead =
            fullDisk
                ? (portuguese ? QString::fromUtf8("Não foi possível ler o arquivo da lista %1")
                              : QStringLiteral("Watchlist file %1 could not be read"))
                : (portuguese ? QString::fromUtf8("Não foi possível abrir nem mover o arquivo da lista %1")
                              : QStringLiteral("Watchlist file %1 could not be opened nor moved aside"));
        const QStringList lines = console.split(QLatin1Char('\n'));
        // Named as the mark and the close question name it: never by the home path.
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString &line) {
                                 return line.endsWith(lead.arg(QStringLiteral("watchlists/default.json")) +
                                                      told);
                             }),
                 qPrintable(console));
        QVERIFY2(!console.contains(home.path()), qPrintable(console));
        QVERIFY(!console.contains(QStringLiteral("during this run")));
        QVERIFY(!console.contains(QString::fromUtf8("nesta execução")));

        // The way clears: the next save keeps the file aside as it was and writes the session.
        if (fullDisk) {
            full.reset();
        } else {
            QVERIFY(QFile::setPermissions(folder, folderMode));
        }
        addThroughTheSymbolBox(window, QStringLiteral("msft"));
        window.flushSaves();
        QVERIFY(!window.protectWatchlistFile);
        const QStringList aside = asideCopies(folder);
        QCOMPARE(aside.size(), 1);
        const QString kept = folder + QLatin1Char('/') + aside.first();
        const QString keptLine =
            (portuguese
                 ? QString::fromUtf8("%1 foi mantido em %2; as alterações da sessão agora são gravadas em %1")
                 : QStringLiteral("%1 was kept at %2; the session's changes are now written to %1"))
                .arg(QStringLiteral("watchlists/default.json"),
                     QStringLiteral("watchlists/") + aside.first());
        const QString later = window.eventConsole->toPlainText();
        QVERIFY2(later.contains(keptLine), qPrintable(later));
        QVERIFY2(!later.contains(home.path()), qPrintable(later));
        QVERIFY(QFile::setPermissions(kept, fileMode | QFileDevice::ReadOwner));
        QCOMPARE(TempHome::readFile(kept), damaged);
        QVERIFY(watchlistSymbols(path).contains(QStringLiteral("MSFT")));
        QCOMPARE(markText(window), QString());
    }

    // Four files failing at once: the mark names them by their paths within the configuration folder,
    // in the window's language, and one save once space is back writes every one, the snapshot too.
    void theMarkNamesEveryFailingFileUntilEachIsSaved_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("mark");
        QTest::newRow("english") << "en"
                                 << "Not saved: local.json, watchlists/default.json and 2 more";
        QTest::newRow("portuguese") << "pt_BR"
                                    << QString::fromUtf8(
                                           "Não salvo: local.json, watchlists/default.json e mais 2");
    }

    void theMarkNamesEveryFailingFileUntilEachIsSaved()
    {
        QFETCH(QString, language);
        QFETCH(QString, mark);
        TempHome home;
        LoopbackServices services;
        // Every file larger than the limit below.
        QJsonArray symbols;
        for (int i = 0; i < 150; ++i)
            symbols.append(QJsonObject{{"symbol", QStringLiteral("T%1.SA").arg(i)},
                                       {"asset_class", "equity_br"},
                                       {"provider", "yahoo"}});
        home.writeFile(
            QDir(home.path())
                .relativeFilePath(home.appConfigDir() + QStringLiteral("/watchlists/default.json")),
            QJsonDocument(QJsonObject{{"name", "Default"}, {"symbols", symbols}}).toJson());
        MainWindow window;
        window.settings.language = language;
        window.loadAlerts(alerts(100));
        QJsonObject drawings;
        for (int i = 0; i < 100; ++i)
            drawings.insert(QStringLiteral("S%1|1m").arg(i), QJsonArray{QJsonObject{{"type", "hline"}}});
        window.chartDrawings = drawings;
        window.saveLocalSettings();
        FileSizeLimit full(4096);
        QVERIFY(full.isActive());

        window.saveLocalSettings();
        window.flushSaves();
        addThroughTheSymbolBox(window, QStringLiteral("msft"));
        window.flushSaves();
        window.setApiKey(QStringLiteral("finnhub_api_key"), QString(5000, QLatin1Char('k')));
        QVERIFY(!window.saveLocalApiKeys());
        {
            ModalScript boxes;
            window.saveWorkspaceSnapshot();
        }
        QCOMPARE(markText(window), mark);
        const QString tip = window.saveFailureLabel->toolTip();
        for (const QString file :
             {"local.json", "watchlists/default.json", "config.txt", "workspace.default.json"})
            QVERIFY2(tip.contains(QDir::toNativeSeparators(home.appConfigDir() + QLatin1Char('/') + file)),
                     qPrintable(tip));

        // One save with space back writes all four, and the mark goes.
        full.lift();
        window.setLanguage(language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en"));
        QCOMPARE(markText(window), QString());
        QCOMPARE(
            readJson(window.workspaceSnapshotWritePath()).value(QStringLiteral("drawings")).toObject().size(),
            100);
        QVERIFY(watchlistSymbols(window.watchlistWritePath()).contains(QStringLiteral("MSFT")));
        QVERIFY(TempHome::readFile(window.configFileWritePath()).contains(QByteArray(5000, 'k')));
        QCOMPARE(readJson(home.appConfigDir() + QStringLiteral("/local.json"))
                     .value(QStringLiteral("alerts"))
                     .toArray()
                     .size(),
                 100);
    }

    // One file saves while another still fails: the mark stays, naming only the file still failing.
    // The mark's tooltip lists the files with their reasons in the window's language, and a switch of
    // the language writes it again.
    void theMarkStaysWhileAnotherFileStillFails_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("both");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("reason");      // in the tooltip, after the whole path
        QTest::addColumn<QString>("otherReason"); // the same in the other language
        const QString english = tooLarge();
        const QString portuguese = QString::fromUtf8("Arquivo grande demais");
        QTest::newRow("english") << "en"
                                 << "Not saved: local.json and watchlists/default.json"
                                 << QStringLiteral("Not saved: local.json (%1)").arg(tooLarge()) << english
                                 << portuguese;
        QTest::newRow("portuguese") << "pt_BR"
                                    << QString::fromUtf8("Não salvo: local.json e watchlists/default.json")
                                    << QString::fromUtf8("Não salvo: local.json (Arquivo grande demais)")
                                    << portuguese << english;
    }

    void theMarkStaysWhileAnotherFileStillFails()
    {
        QFETCH(QString, language);
        QFETCH(QString, both);
        QFETCH(QString, one);
        QFETCH(QString, reason);
        QFETCH(QString, otherReason);
        TempHome home;
        LoopbackServices services;
        const QString path = home.appConfigDir() + QStringLiteral("/local.json");
        {
            MainWindow first;
            first.settings.language = language;
            first.loadAlerts(alerts(200));
            first.saveLocalSettings();
        }
        // As root the folder's permissions need a plain user's ids to hold.
        PlainUser user(home.path());
        QVERIFY2(user.isActive(), "cannot run as a plain user here");
        MainWindow window;
        const QString watchlists = home.appConfigDir() + QStringLiteral("/watchlists");
        const QFileDevice::Permissions mode = QFile::permissions(watchlists);
        // The settings file is too large for the disk; the watchlist's folder cannot be written.
        FileSizeLimit full(TempHome::readFile(path).size());
        QVERIFY(QFile::setPermissions(watchlists, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("321")));
        window.flushSaves();
        addThroughTheSymbolBox(window, QStringLiteral("msft"));
        QCOMPARE(markText(window), both);

        // The watchlist's folder is writable again: the list saves, the settings still do not.
        QVERIFY(QFile::setPermissions(watchlists, mode));
        addThroughTheSymbolBox(window, QStringLiteral("tsla"));
        QVERIFY(watchlistSymbols(window.watchlistWritePath()).contains(QStringLiteral("TSLA")));
        QCOMPARE(markText(window), one);
        QVERIFY(window.saveFailureLabel->toolTip().contains(QDir::toNativeSeparators(path)));
        const QString tip = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path));
        QCOMPARE(window.saveFailureLabel->toolTip(), tip.arg(reason));
        const QString other =
            language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en");
        window.setLanguage(other);
        QCOMPARE(window.saveFailureLabel->toolTip(), tip.arg(otherReason));
        window.setLanguage(language);
        QCOMPARE(window.saveFailureLabel->toolTip(), tip.arg(reason));

        full.lift();
        window.saveLocalSettings();
        QCOMPARE(markText(window), QString());
    }
};

MVX_TEST_MAIN(TestMainWindowUnsavedFiles)
#include "test_main_window_unsaved_files.moc"
