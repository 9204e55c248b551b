#pragma once

#include "shell/main_window.h"
#include "shell/number_box.h"
#include "shell/price_box.h"

#include <QString>

// Opens one of the window's modal dialogs, named "keys", "shortcuts", "sources", "sync", "alert",
// "login", "number" or "price", and returns when it closes.
inline void openDialog(MainWindow &window, const QString &dialog)
{
    bool ok = false;
    if (dialog == QLatin1String("keys"))
        window.showApiKeysDialog();
    else if (dialog == QLatin1String("shortcuts"))
        window.showShortcutsDialog();
    else if (dialog == QLatin1String("sources"))
        window.showApiHealthDialog();
    else if (dialog == QLatin1String("sync"))
        window.showSyncStatusDialog();
    else if (dialog == QLatin1String("alert"))
        window.showCreateAlertDialog(QStringLiteral("AAPL"));
    else if (dialog == QLatin1String("login"))
        window.showLoginDialog();
    else if (dialog == QLatin1String("number"))
        askNumber(&window, QStringLiteral("Amount"), QStringLiteral("Amount"), 1.0, -10.0, 10.0, 2, &ok);
    else
        askPrice(&window, QStringLiteral("Price"), QStringLiteral("Price"), 1.0, 0.0, 10.0, 4, &ok);
}
