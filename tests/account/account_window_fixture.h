/*
 * A test fixture that builds a MainWindow in a temporary home beside a fake account service
 * holding one account. The browser opener is replaced, so every URL the window asks to open is
 * recorded and reported as opened. Tests can sign the window in by placing a token straight into
 * its settings. They can read the event console with each line's bracketed prefix removed. They
 * can also read back the saved settings, or every other file under the home, after the window's
 * pending saves have finished.
 */
#pragma once

#include "shell/main_window.h"
#include "tests/support/fake_account_service.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QUrlQuery>

// A window in a private home beside a fake account service that knows one account, with short waits
// for the browser sign-in and every browser URL caught.
struct AccountWindow
{
    FakeAccountService service;
    TempHome home;
    // Declared after the service and the home, so it is built once both exist and destroyed before
    // them.
    MainWindow window;
    QList<QUrl> opened;

    static constexpr const char *kEmail = "ann@example.com";
    // The blanks at both ends are part of the password, so the account is stored with them kept.
    static constexpr const char *kPassword = " pass word ";

    AccountWindow()
    {
        service.addAccount(kEmail, kPassword, "Ann");
        // A 20 ms poll keeps browser sign-in tests quick, and the 10 s limit bounds a sign-in that
        // never completes.
        window.googlePollIntervalMs = 20;
        window.googleLoginLimitMs = 10000;
        window.browserOpener = [this](const QUrl &url) {
            opened << url;
            // Returning true tells the window that a browser opened, so the sign-in goes on to
            // polling without one.
            return true;
        };
    }

    void signIn()
    {
        // Signs in through settings alone: the service issues the token directly, and no sign-in
        // request is made.
        window.settings.authToken = service.issueToken(kEmail);
        window.settings.authEmail = kEmail;
    }

    QStringList console() const
    {
        QStringList lines;
        const QString text = window.eventConsole->toPlainText();
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << line.mid(line.indexOf(QLatin1String("] ")) + 2);
        return lines;
    }

    QJsonObject savedSettings() const
    {
        // Waits first, so a save the window has queued is on disk before the file is read.
        waitForWindowSaves();
        QFile file(home.appConfigDir() + QStringLiteral("/local.json"));
        // A missing file gives an empty object, and so does text that does not parse to a JSON
        // object.
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Every file under the home, path and contents, but the settings file.
    QByteArray everyFileButSettings() const
    {
        waitForWindowSaves();
        QByteArray all;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Any settings file, at any depth under the home, is skipped.
            if (path.endsWith(QLatin1String("/local.json")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                all += path.toUtf8() + '\n' + file.readAll() + '\n';
        }
        return all;
    }
};
