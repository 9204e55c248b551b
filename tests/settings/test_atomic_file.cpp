/*
 * Tests the writer that replaces a file atomically, the check that tells its leftover temporaries
 * from a user's files, and the copy kept aside of an unreadable file. The write tests run
 * `writeFileAtomically` inside a `FileSizeLimit` scope so that writes past `kLimit` fail. They
 * then check three things: whether the call reports success, what bytes the target holds, and
 * which files remain in its directory. Data-driven slots take their rows from the matching `_data`
 * slot through named QTest columns. Each test works inside its own `TempHome`.
 */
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
// The size cap every limited scope sets. Each failing row is larger than it, and the passing rows
// are at most equal to it.
constexpr int kLimit = 4096;

QByteArray filled(int size, char letter)
{
    return QByteArray(size, letter);
}

// The error text the tests expect from a write cut short by the size limit: the C library's
// message for `EFBIG`, decoded from the local 8-bit encoding.
QString tooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

// Masks `QFile::permissions` down to the nine owner, group and other bits. Qt also reports
// per-user bits, which would otherwise make the comparison with a plain mode fail.
constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;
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
        // 4097 bytes, so exactly one byte over the cap fails.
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
            // The limit lives only in this block, so it is lifted before the checks below read
            // files back.
            FileSizeLimit limit(kLimit);
            // Stops the test if the limit could not be set, instead of letting it pass without
            // one.
            QVERIFY(limit.isActive());
            written = writeFileAtomically(path, filled(size, 'n'), ownerOnly, &error);
        }
        QVERIFY(!written);
        // The old content must survive byte for byte, whichever stage the write failed at.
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
        // 4096 bytes, equal to the cap, must still be written whole.
        QTest::newRow("exactly the limit") << kLimit;
    }

    void aWriteWithinTheLimitIsWhole()
    {
        QFETCH(int, size);
        TempHome home;
        const QString path = home.writeFile(QStringLiteral("cfg/local.json"), "old");
        // Starts with a marker so the test can show that a successful write leaves `error` as it
        // was.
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

    // The file the user keeps elsewhere and links to is the one rewritten, the link stays a link, and
    // the file keeps the permissions the user gave it.
    void aRewriteKeepsTheLinkAndThePermissions()
    {
        TempHome home;
        const QString real = home.writeFile(QStringLiteral("dotfiles/local.json"), "old");
        // Mode 0640. The rewrite must not widen it to the writer's defaults.
        const QFileDevice::Permissions mode =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(real, mode));
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/cfg")));
        const QString link = home.path() + QStringLiteral("/cfg/local.json");
        QVERIFY(QFile::link(real, link));
        QString error;
        // Writes through the link path, not through the real file.
        QVERIFY2(writeFileAtomically(link, "new", false, &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(TempHome::readFile(real), QByteArray("new"));
        QCOMPARE(QFile::permissions(real) & kModeBits, mode);
        // The directory checked is the real file's, because that is where a temporary would be
        // made beside it.
        QCOMPARE(QDir(home.path() + QStringLiteral("/dotfiles")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("local.json")});
    }

    // Only a name the writer itself gives is taken for a temporary a killed write left: a user's own copy
    // beside a file, whatever its letters, never is.
    void onlyTheWritersOwnNamesAreItsTemporaries_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("ours");
        // A name made by the writer's own naming function, with an eight-character suffix, must be
        // recognised.
        QTest::newRow("the writer's name")
            << unfinishedWriteName(QStringLiteral("local.json"), "k3XbQ9a1") << true;
        // Eight digits also count. Together with the seven- and nine-character rows, this shows
        // the suffix length is exactly eight.
        QTest::newRow("digits") << QStringLiteral("local.json.murvex-unfinished-01234567") << true;
        QTest::newRow("a copy in capitals") << QStringLiteral("local.json.BACKUP") << false;
        QTest::newRow("a copy with one capital") << QStringLiteral("local.json.Backup") << false;
        QTest::newRow("an older version's temporary") << QStringLiteral("local.json.kXqWbZ") << false;
        QTest::newRow("seven letters") << QStringLiteral("local.json.murvex-unfinished-k3XbQ9a") << false;
        QTest::newRow("nine letters") << QStringLiteral("local.json.murvex-unfinished-k3XbQ9a12") << false;
        // A blank or a non-ASCII character in the suffix is enough to reject the name.
        QTest::newRow("a blank") << QStringLiteral("local.json.murvex-unfinished-k3XbQ9 1") << false;
        QTest::newRow("a letter beyond ASCII")
            << QStringLiteral("local.json.murvex-unfinished-k3XbQ9a") + QChar(0xE9) << false;
        // A temporary of another file is rejected, so the base name must match too.
        QTest::newRow("another file's")
            << unfinishedWriteName(QStringLiteral("config.txt"), "k3XbQ9a1") << false;
        QTest::newRow("the file itself") << QStringLiteral("local.json") << false;
    }

    void onlyTheWritersOwnNamesAreItsTemporaries()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, ours);
        QCOMPARE(isLeftoverTemporaryOf(fileName, QStringLiteral("local.json")), ours);
    }

    void aCopyAsideIsNamedOnlyWhenWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kept");
        // 2000 bytes fits under the 4096-byte cap, so the copy can be written whole.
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
            // A fixed timestamp keeps the copy's name predictable from run to run.
            copy = preserveUnreadableFile(path, content, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), true);
        }
        // An empty path means no copy was kept.
        QCOMPARE(!copy.isEmpty(), kept);
        const QStringList beside =
            QDir(home.path() + QStringLiteral("/cfg")).entryList(QDir::Files | QDir::Hidden);
        if (kept) {
            QCOMPARE(TempHome::readFile(copy), content);
            // The original plus its one copy.
            QCOMPARE(beside.size(), 2);
        } else {
            QCOMPARE(beside, QStringList{QStringLiteral("local.json")});
        }
        // Keeping a copy, or failing to, never changes the original.
        QCOMPARE(TempHome::readFile(path), content);
    }
};

MVX_TEST_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
