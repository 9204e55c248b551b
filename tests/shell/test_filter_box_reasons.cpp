#include "shell/main_window.h"
#include "tests/support/default_locale.h"
#include "tests/support/loopback_services.h"
#include "tests/support/price_typing.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QStatusBar>

namespace {
QDoubleSpinBox *filterBox(MainWindow &window, const QString &name)
{
    if (name == QLatin1String("tape"))
        return window.tapeMinSizeSpin;
    if (name == QLatin1String("volume"))
        return window.moversMinVolumeSpin;
    if (name == QLatin1String("turnover"))
        return window.moversMinTurnoverSpin;
    if (name == QLatin1String("screener"))
        return window.screenerMinChangeSpin;
    if (name == QLatin1String("step"))
        return window.bookStepSpin;
    return nullptr;
}

QString other(const QString &language)
{
    return language == QLatin1String("en") ? QStringLiteral("pt_BR") : QStringLiteral("en");
}
} // namespace

// The window's filter boxes have no OK to wait beside: a text they cannot take goes back to the last
// value, and the box says why, in the status bar and as its tooltip until the next edit.
class TestFilterBoxReasons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTextThrownBackSaysWhy_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaving");
        QTest::addColumn<QString>("english"); // empty: a number, taken, and nothing said
        QTest::addColumn<QString>("portuguese");
        struct Case
        {
            const char *name;
            const char *box;
            const char *typed;
            const char *english;
            const char *portuguese;
        };
        const Case cases[] = {
            {"a decimal too many for the tape", "tape", "0,1234567", "At most 6 decimals",
             "No máximo 6 casas decimais"},
            {"an exponent for the least volume", "volume", "1e5", "Not a number", "Não é um número"},
            {"a decimal for the least volume", "volume", "7,5", "Whole numbers only", "Só números inteiros"},
            {"a minus for the least turnover", "turnover", "-5", "No negatives", "Sem negativos"},
            {"a thousand or one for the least change", "screener", "1,000", "1000 or 1?", "1000 ou 1?"},
            {"two kinds mixed for the book step", "step", "1.23,56", "Not a number", "Não é um número"},
            {"a number is taken", "tape", "0,5", "", ""},
            {"thousands for the least volume", "volume", "25.000", "", ""},
        };
        for (const char *locale : {"C", "pt_BR"}) {
            for (const char *language : {"en", "pt_BR"}) {
                for (const Case &c : cases) {
                    for (Leaving way : {Leaving::Return, Leaving::Tab})
                        QTest::addRow("%s locale, %s, %s, %s", locale, language, c.name, leavingName(way))
                            << QString::fromLatin1(locale) << QString::fromLatin1(language)
                            << QString::fromLatin1(c.box) << QString::fromUtf8(c.typed) << int(way)
                            << QString::fromUtf8(c.english) << QString::fromUtf8(c.portuguese);
                }
            }
        }
    }

    void aTextThrownBackSaysWhy()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        DefaultLocale system(locale);
        LoopbackServices services;
        TempHome home;
        MainWindow window;
        window.setLanguage(language);
        QDoubleSpinBox *spin = filterBox(window, box);
        QVERIFY(spin);
        const QString ownTip = spin->toolTip();
        const double before = spin->value();
        const QString beforeText = shownBoxText(spin);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The box in view, on its page and tab.
        for (QWidget *at = spin; at; at = at->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(
                    at->parentWidget() ? at->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(at);
        }
        QVERIFY(clickIntoBox(spin));
        QSignalSpy said(window.statusBar(), &QStatusBar::messageChanged);
        typeIntoBox(spin, typed);
        leaveBox(spin, Leaving(leaving));
        const QString reason = language == QLatin1String("en") ? english : portuguese;
        if (reason.isEmpty()) {
            QVERIFY(spin->value() != before);
            QCOMPARE(spin->toolTip(), ownTip);
            return;
        }
        // The last value is back, and the box says why.
        QCOMPARE(spin->value(), before);
        QCOMPARE(shownBoxText(spin), beforeText);
        bool seen = false;
        for (const QList<QVariant> &message : std::as_const(said))
            seen = seen || message.at(0).toString() == reason;
        QVERIFY2(seen, qPrintable(reason));
        QCOMPARE(spin->toolTip(), reason);
        // In the window's language, also after a switch.
        window.setLanguage(other(language));
        QCOMPARE(spin->toolTip(), language == QLatin1String("en") ? portuguese : english);
        // Until the next edit, which gives the box its own tooltip back.
        QVERIFY(clickIntoBox(spin));
        QTest::keyClick(spin, Qt::Key_End);
        QTest::keyClicks(spin, QStringLiteral("1"));
        QCOMPARE(spin->toolTip(), ownTip);
    }
};

MVX_TEST_MAIN(TestFilterBoxReasons)
#include "test_filter_box_reasons.moc"
