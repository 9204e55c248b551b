#pragma once

#include <QLocale>
#include <QString>
#include <QTest>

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

// The texts with two decimal points ("1,2,3", "1.2,3"), which are no number, as rows of a table with the
// columns "locale" and "typed", in the C and the Brazilian locale.
inline void addTwoPointRows()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    for (const char *locale : {"C", "pt_BR"}) {
        const QString name = QString::fromLatin1(locale);
        QTest::newRow(qPrintable(name + ", two commas")) << name << "1,2,3";
        QTest::newRow(qPrintable(name + ", a point and a comma")) << name << "1.2,3";
    }
}
