#include "settings/atomic_file.h"
#include "settings/json_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace {
// Qt keeps up to 16 KiB of a write in its own buffer: a smaller file meets a full disk only when the
// buffer is flushed at the end, a larger one while it is being written.
constexpr int kBelowQtBuffer = 9000;
constexpr int kAboveQtBuffer = 100000;
constexpr int kLimit = 4096;

QByteArray filled(int size, char letter)
{
    return QByteArray(size, letter);
}

QString tooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}
} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWriteCutShortLeavesTheOldFileAndSaysWhy_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ownerOnly");
        QTest::newRow("fails at the last flush") << kBelowQtBuffer << false;
        QTest::newRow("fails at the last flush, owner only") << kBelowQtBuffer << true;
        QTest::newRow("fails in the middle") << kAboveQtBuffer << false;
        QTest::newRow("fails one byte past the limit") << kLimit + 1 << false;
    }

    void aWriteCutShortLeavesTheOldFileAndSaysWhy()
    {
        QFETCH(int, size);
        QFETCH(bool, ownerOnly);
        TempHome home;
        const QByteArray old = "{\n    \"old\": true\n}\n";
        const QString path = home.writeFile(QStringLiteral("cfg/local.json"), old);
        QString error;
        bool written = true;
        {
            FileSizeLimit limit(kLimit);
            QVERIFY(limit.isActive());
            written = writeFileAtomically(path, filled(size, 'n'), ownerOnly, &error);
        }
        QVERIFY(!written);
        QCOMPARE(TempHome::readFile(path), old);
        QCOMPARE(error, tooLarge());
        // Nothing of the failed write stays beside the file.
        QCOMPARE(QDir(home.path() + QStringLiteral("/cfg")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("local.json")});
    }

    void aWriteWithinTheLimitIsWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 100;
        QTest::newRow("exactly the limit") << kLimit;
    }

    void aWriteWithinTheLimitIsWhole()
    {
        QFETCH(int, size);
        TempHome home;
        const QString path = home.writeFile(QStringLiteral("cfg/local.json"), "old");
        QString error = QStringLiteral("untouched");
        bool written = false;
        {
            FileSizeLimit limit(kLimit);
            written = writeFileAtomically(path, filled(size, 'w'), false, &error);
        }
        QVERIFY(written);
        QCOMPARE(TempHome::readFile(path), filled(size, 'w'));
        QCOMPARE(error, QStringLiteral("untouched"));
    }

    void aCopyAsideIsNamedOnlyWhenWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("fits") << 2000 << true;
        QTest::newRow("fails at the last flush") << kBelowQtBuffer << false;
        QTest::newRow("fails in the middle") << kAboveQtBuffer << false;
    }

    void aCopyAsideIsNamedOnlyWhenWhole()
    {
        QFETCH(int, size);
        QFETCH(bool, kept);
        TempHome home;
        const QByteArray content = filled(size, '{');
        const QString path = home.writeFile(QStringLiteral("cfg/local.json"), content);
        QString copy;
        {
            FileSizeLimit limit(kLimit);
            copy = preserveUnreadableFile(path, content, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), true);
        }
        QCOMPARE(!copy.isEmpty(), kept);
        const QStringList beside =
            QDir(home.path() + QStringLiteral("/cfg")).entryList(QDir::Files | QDir::Hidden);
        if (kept) {
            QCOMPARE(TempHome::readFile(copy), content);
            QCOMPARE(beside.size(), 2);
        } else {
            QCOMPARE(beside, QStringList{QStringLiteral("local.json")});
        }
        QCOMPARE(TempHome::readFile(path), content);
    }
};

MVX_TEST_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
