#include "shell/main_window.h"
#include "tests/alerts/alert_window_fixture.h"
#include "tests/support/loopback_services.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QThread>

namespace {
// Read straight from the disk, without waiting for the window's writes in flight as TempHome does.
QJsonArray alertsOnDisk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("alerts")).toArray();
}
} // namespace

class TestMainWindowBackgroundSaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Arming an alert saves the settings: the window is back to the user while the file is still being
    // written elsewhere, and what it wrote is the armed alert.
    void aSaveLeavesTheGuiThreadWhileItsWriteRuns()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        window.flushSaves();
        const QString path = window.localSettingsWritePath();
        QSemaphore entered;
        QSemaphore release;
        QAtomicPointer<QThread> writer;
        window.saveWriter.beforeWrite = [&](const QString &written) {
            if (written != path)
                return;
            writer.storeRelease(QThread::currentThread());
            entered.release();
            // Ten seconds at most, so that a write held on the GUI thread fails the test, not hangs it.
            release.tryAcquire(1, 10000);
        };
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("321")));
        QCOMPARE(window.alerts.size(), 1);
        QVERIFY(entered.tryAcquire(1, 10000));
        QVERIFY(window.saveWriter.busy());
        QCOMPARE(alertsOnDisk(path).size(), 0);
        release.release(100);
        window.flushSaves();
        QCOMPARE(alertsOnDisk(path).size(), 1);
        QVERIFY(writer.loadAcquire() != nullptr);
        QVERIFY(writer.loadAcquire() != QThread::currentThread());
        window.saveWriter.beforeWrite = {};
    }

    // A slow disk: the close returns only once the last change is on it.
    void aCloseWaitsForTheWriteInFlight()
    {
        TempHome home;
        LoopbackServices services;
        MainWindow window;
        const QString path = window.localSettingsWritePath();
        window.saveWriter.beforeWrite = [&](const QString &written) {
            if (written == path)
                QThread::msleep(200);
        };
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("321")));
        QVERIFY(armTypedTarget(window, QStringLiteral("AAPL"), QStringLiteral("654")));
        QVERIFY(window.close());
        QCOMPARE(alertsOnDisk(path).size(), 2);
    }

    // The window goes (as the program ends) with a write asked for: it still reaches the disk.
    void theWindowGoingFinishesItsWrites()
    {
        TempHome home;
        LoopbackServices services;
        QString path;
        {
            MainWindow window;
            path = window.localSettingsWritePath();
            window.saveWriter.beforeWrite = [&](const QString &written) {
                if (written == path)
                    QThread::msleep(100);
            };
            window.loadAlerts(QJsonArray{QJsonObject{{"symbol", "AAPL"}, {"target", 10.0}, {"above", true}}});
            window.saveLocalSettings();
        }
        QCOMPARE(alertsOnDisk(path).size(), 1);
    }
};

MVX_TEST_MAIN(TestMainWindowBackgroundSaves)
#include "test_main_window_background_saves.moc"
