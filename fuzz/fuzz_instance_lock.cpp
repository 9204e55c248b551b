// Feeds arbitrary bytes as the configuration folder's terminal.lock, which a killed run, another
// machine or a damaged disk may have left in any state, through the check of whether its holder still
// runs and through the start's attempt to take it. Checks what a start relies on: only a lock that names
// a process can count as alive, and a lock taken is this process's own.
#include "app/single_instance.h"
#include "fuzz_check.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString path = instanceLockPath(folder.path());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(fuzzcheck::inputBytes(data, size));
    }

    const QLockFile named(path);
    const bool alive = instanceLockHolderAlive(named);
    qint64 pid = 0;
    QString host;
    QString application;
    const bool read = named.getLockInfo(&pid, &host, &application);
    require(!alive || (read && pid > 0));

    QLockFile lock(path);
    if (takeInstanceLock(lock)) {
        require(lock.getLockInfo(&pid, &host, &application) && pid == QCoreApplication::applicationPid());
        lock.unlock();
    } else {
        require(lock.error() != QLockFile::NoError);
    }
    QFile::remove(path);
    return 0;
}
