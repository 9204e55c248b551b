#pragma once

#include <QLocale>
#include <QString>

// Makes `name` ("C", "pt_BR") the default locale, as a user's system locale makes it, for the life of
// the object; the one before comes back after. Widgets take the default locale when they are built, so
// build them after this.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QString &name) : m_before(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~DefaultLocale() { QLocale::setDefault(m_before); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_before;
};
