#include "app/app_identity.h"
#include "app/single_instance.h"
#include "settings/config_paths.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    applyApplicationIdentity(app);

    const QString configDir = configDirectoryPath();
    QLockFile lock(instanceLockPath(configDir));
    const bool locked = takeInstanceLock(lock);
    const QString serverName = instanceServerName(configDir);
    switch (startActionFor(locked, lock.error())) {
    case StartAction::AskRunning:
        if (askRunningInstanceToRaise(serverName, 10000))
            return 0;
        std::fprintf(stderr, "Murvex Terminal is already running on %s but did not answer\n",
                     qPrintable(configDir));
        return 1;
    case StartAction::RunUnlocked:
        std::fprintf(stderr, "Murvex Terminal could not lock %s; running without the lock\n",
                     qPrintable(instanceLockPath(configDir)));
        break;
    case StartAction::RunLocked:
        break;
    }

    // Listening before the window is built: a start made meanwhile waits for the window instead of
    // finding nobody.
    InstanceServer instances;
    if (locked && !instances.listen(serverName))
        std::fprintf(stderr, "Murvex Terminal could not listen for later starts\n");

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
