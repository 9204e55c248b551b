/*
 * Gives each test its own home. The constructor saves the working directory and, for each of the
 * four home variables, whether it was set and its value. It then creates the config, cache, data,
 * work and app folders inside a fresh temporary directory, points the variables and the legacy
 * base directory at them, and moves into work. The destructor puts all of this back. Reads and
 * writes through TempHome first flush any open main windows' saves, and the free functions set or
 * clear the service endpoint variables.
 */
#include "tests/support/temp_home.h"

#include "app/endpoints.h"
#include "settings/config_paths.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace {
const QList<QByteArray> kIsolatedVariables = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};

}

void waitForWindowSaves()
{
    // Returns without an application or off the GUI thread, since top-level widgets may only be
    // touched from the thread that owns qApp.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        // Only MainWindow top-levels are flushed; other windows are skipped.
        if (auto *window = dynamic_cast<MainWindow *>(widget))
            window->flushSaves();
    }
}

TempHome::TempHome()
{
    m_savedCwd = QDir::currentPath();
    for (const QByteArray &name : kIsolatedVariables) {
        // Whether the variable is set is kept apart from its value, because qgetenv returns an
        // empty array both when it is unset and when it is set to empty. The destructor needs this
        // to choose between restoring and unsetting.
        m_hadEnv[name] = qEnvironmentVariableIsSet(name.constData());
        m_savedEnv[name] = qgetenv(name.constData());
    }
    const QString root = m_dir.path();
    QDir().mkpath(root + QStringLiteral("/.config"));
    QDir().mkpath(root + QStringLiteral("/.cache"));
    QDir().mkpath(root + QStringLiteral("/.local/share"));
    QDir().mkpath(root + QStringLiteral("/work"));
    QDir().mkpath(root + QStringLiteral("/app"));
    setLegacyBaseDirectory(root + QStringLiteral("/app"));
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/.cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/.local/share")));
    // Done last, once the work folder exists.
    QDir::setCurrent(root + QStringLiteral("/work"));
}

TempHome::~TempHome()
{
    QDir::setCurrent(m_savedCwd);
    setLegacyBaseDirectory(QString());
    for (const QByteArray &name : kIsolatedVariables) {
        if (m_hadEnv.value(name))
            qputenv(name.constData(), m_savedEnv.value(name));
        else
            qunsetenv(name.constData());
    }
}

QString TempHome::workingDirectory() const
{
    return m_dir.path() + QStringLiteral("/work");
}

QString TempHome::applicationDirectory() const
{
    return m_dir.path() + QStringLiteral("/app");
}

QString TempHome::appConfigDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString TempHome::appCacheDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString TempHome::writeFile(const QString &relativePath, const QByteArray &contents) const
{
    waitForWindowSaves();
    // An absolute relativePath passes through QDir::absoluteFilePath unchanged.
    const QString full = QDir(m_dir.path()).absoluteFilePath(relativePath);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // If the file cannot be opened, nothing is written but the path is still returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    return full;
}

QByteArray TempHome::readFile(const QString &absolutePath)
{
    waitForWindowSaves();
    QFile file(absolutePath);
    // A missing or unreadable file reads as empty, just like an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void clearMurvexEnvironment()
{
    const QStringList keys = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &key : keys) {
        // MVX_REALDATA_DIR is kept so that realDataDirectory still finds the recorded replies.
        if (key.startsWith(QLatin1String("MVX_")) && key != QLatin1String("MVX_REALDATA_DIR"))
            qunsetenv(key.toLocal8Bit().constData());
    }
    pointServicesAtNothing();
}

void pointServicesAtNothing()
{
    for (const EndpointInfo &info : endpointTable()) {
        // The maker's service already defaults to an address that is never sent to.
        if (info.endpoint == Endpoint::Service)
            continue;
        // A default URL starting with "ws" gets a loopback websocket address; every other default
        // gets an http one. Both use port 1.
        const bool stream = QByteArray(info.defaultUrl).startsWith("ws");
        qputenv(info.envVar, stream ? "ws://127.0.0.1:1" : "http://127.0.0.1:1");
    }
}

void useDefaultEndpoints()
{
    for (const EndpointInfo &info : endpointTable())
        qunsetenv(info.envVar);
}

QString realDataDirectory()
{
    const QString configured = qEnvironmentVariable("MVX_REALDATA_DIR");
    // A set path that is not an existing folder yields empty, as if it were unset.
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return QFileInfo(configured).absoluteFilePath();
    return {};
}
