// A process that dies in the middle of rewriting a file, as one killed or crashed does: it writes
// `<size>` bytes to `<path>` through the program's writer under a file size cap of `<cap>` bytes, with
// SIGXFSZ left to its default action, so the kernel kills it at the first write past the cap. What the
// writer had made by then stays on disk. Exits 0 only when the write was not cut short.
#include "settings/atomic_file.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit cap{};
    if (getrlimit(RLIMIT_FSIZE, &cap) != 0)
        return 3;
    cap.rlim_cur = static_cast<rlim_t>(std::atoll(argv[3]));
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0)
        return 3;
    const QByteArray bytes(std::atoi(argv[2]), 'k');
    return writeFileAtomically(QString::fromLocal8Bit(argv[1]), bytes, false) ? 0 : 1;
}
