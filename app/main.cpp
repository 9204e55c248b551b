#include "app/app_identity.h"
#include "app/single_instance.h"
#include "settings/config_paths.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    keepFileSizeLimitFromEndingTheProcess();
    QApplication app(argc, argv);
    applyApplicationIdentity(app);

    const QString configDir = configDirectoryPath();
    QLockFile lock(instanceLockPath(configDir));
    const bool locked = takeInstanceLock(lock);
    const bool holderAlive = !locked && instanceLockHolderAlive(lock);
    const QString serverName = instanceServerName(configDir);
    // The running terminal, found under the socket name, is asked to come to the front; this start then
    // goes away without a window, and without touching a file, whether or not it was answered.
    const auto handOver = [&]() {
        if (askRunningInstanceToRaise(serverName, 10000))
            return 0;
        std::fprintf(stderr, "Murvex Terminal is already running on %s but did not answer\n",
                     qPrintable(configDir));
        return 1;
    };

    // Listening before the window is built: a start made meanwhile waits for the window instead of
    // finding nobody.
    InstanceServer instances;
    const StartAction action = startActionFor(locked, lock.error(), holderAlive);
    if (action == StartAction::AskRunning)
        return handOver();
    // Without the lock the socket name alone keeps one terminal per directory; with it, a terminal
    // that runs without it (started while the directory could not be written) is still the one.
    switch (instances.claim(serverName)) {
    case InstanceServer::Claim::HeldByAnother:
        return handOver();
    case InstanceServer::Claim::Unavailable:
        std::fprintf(stderr, "Murvex Terminal could not listen for later starts\n");
        break;
    case InstanceServer::Claim::Listening:
        break;
    }
    if (action == StartAction::RunUnlocked)
        std::fprintf(stderr, "Murvex Terminal could not lock %s; running without the lock\n",
                     qPrintable(instanceLockPath(configDir)));

    int exitCode = 0;
    {
        MainWindow window;
        window.setWindowIcon(QIcon(QString::fromLatin1(kWindowIconResource)));
        window.show();
        instances.setWindow(&window);
        exitCode = app.exec();
        instances.setWindow(nullptr);
    } // the window goes before the application object, and before the lock is let go
    return exitCode;
}
