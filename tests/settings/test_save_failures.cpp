#include "settings/save_failures.h"
#include "tests/support/test_main.h"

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
        QTest::addColumn<QStringList>("failingAtEnd");
        QTest::addColumn<QString>("latest");
        QTest::newRow("one failure") << QStringList{"f:a"} << QStringList{"a"} << QStringList{"a"} << "a";
        QTest::newRow("a run is told once")
            << QStringList{"f:a", "f:a", "f:a"} << QStringList{"a"} << QStringList{"a"} << "a";
        QTest::newRow("a success ends the run, the next failure is told again")
            << QStringList{"f:a", "f:a", "s:a", "f:a"} << QStringList{"a", "a"} << QStringList{"a"} << "a";
        QTest::newRow("files are apart") << QStringList{"f:a", "f:b", "f:a", "s:b", "f:b"}
                                         << QStringList{"a", "b", "b"} << QStringList{"a", "b"} << "b";
        QTest::newRow("a repeated failure is the newest")
            << QStringList{"f:a", "f:b", "f:a"} << QStringList{"a", "b"} << QStringList{"a", "b"} << "a";
        QTest::newRow("the older failure shows once the newer is saved")
            << QStringList{"f:a", "f:b", "s:b"} << QStringList{"a", "b"} << QStringList{"a"} << "a";
        QTest::newRow("success alone tells nothing")
            << QStringList{"s:a", "s:a"} << QStringList{} << QStringList{} << "";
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
            const QString key = step.mid(2);
            if (step.startsWith(QLatin1String("f:"))) {
                if (latch.recordFailure(key, {QStringLiteral("/cfg/") + key, QStringLiteral("full"), true}))
                    toldNow << key;
            } else {
                latch.recordSuccess(key);
            }
        }
        QCOMPARE(toldNow, told);
        for (const QString &key : {QStringLiteral("a"), QStringLiteral("b")})
            QCOMPARE(latch.isFailing(key), failingAtEnd.contains(key));
        const std::optional<SaveFailure> shown = latch.latest();
        QCOMPARE(shown ? shown->path : QString(),
                 latest.isEmpty() ? QString() : QStringLiteral("/cfg/") + latest);
    }
};

MVX_TEST_MAIN(TestSaveFailures)
#include "test_save_failures.moc"
