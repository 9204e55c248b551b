#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QTest>

// The configured offscreen screen of that name, or none.
inline QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// A row for each way a user may meet the window: each theme, language and system locale.
inline void addThemeLanguageLocaleRows()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    for (const char *theme : {"coffee_dark", "mvx_light"})
        for (const char *language : {"en", "pt_BR"})
            for (const char *locale : {"C", "pt_BR"})
                QTest::addRow("%s %s, %s locale", theme, language, locale) << theme << language << locale;
}
