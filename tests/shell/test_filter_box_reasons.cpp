#include "shell/main_window.h"
#include "tests/support/default_locale.h"
#include "tests/support/loopback_services.h"
#include "tests/support/price_typing.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_main.h"

#include "chart/price_chart.h"
#include "tests/support/modal_script.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>

#include <cmath>
#include <limits>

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

// Makes every tab page that holds `widget` the current one, so that a click reaches it.
void bringIntoView(QWidget *widget)
{
    for (QWidget *at = widget; at; at = at->parentWidget()) {
        if (auto *tabs =
                qobject_cast<QTabWidget *>(at->parentWidget() ? at->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(at);
    }
}

// The window in a fresh home, shown in `language`.
struct FilterWindow
{
    LoopbackServices services;
    TempHome home;
    MainWindow window;

    explicit FilterWindow(const QString &language)
    {
        window.setLanguage(language);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was never exposed");
    }

    // Clicks into the box, types `typed` key by key and ends the edit `way`, or steps it up once with the
    // arrow key when nothing is typed.
    bool enter(QDoubleSpinBox *box, const QString &typed, Leaving way = Leaving::Return)
    {
        bringIntoView(box);
        if (!clickIntoBox(box))
            return false;
        if (typed.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Up);
            return true;
        }
        typeIntoBox(box, typed);
        leaveBox(box, way);
        return true;
    }
};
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
            {"a change past the range", "screener", "1500", "Out of range: -1000 to 1000",
             "Fora do intervalo: -1000 a 1000"},
            {"a size past the range", "tape", "2000000000", "Out of range: 0 to 1000000000",
             "Fora do intervalo: 0 a 1000000000"},
            {"a number is taken", "tape", "0,5", "", ""},
            {"the top of the least size is taken", "tape", "1000000000", "", ""},
            {"the bottom of the least change is taken", "screener", "-1000", "", ""},
            {"thousands for the least volume", "volume", "25.000", "", ""},
            // Read two ways, neither of which fits: 1.255 keeps a decimal too many and 1255 is past the top.
            {"neither reading for the least change", "screener", "1,255", "At most 2 decimals",
             "No máximo 2 casas decimais"},
            {"neither reading with a point for the least change", "screener", "1.255", "At most 2 decimals",
             "No máximo 2 casas decimais"},
            {"one reading for the least change", "screener", "1.500", "", ""},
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

    // Esc during an edit puts the last value back, as its text, and leaving the box afterwards, however
    // it is left, takes nothing: the filter stays as it was.
    void escPutsTheLastValueBack_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaving");
        const QList<QPair<const char *, const char *>> boxes = {
            {"tape", "0,9"}, {"volume", "150"}, {"turnover", "2.500"}, {"screener", "-3"}, {"step", "0,5"}};
        for (const char *language : {"en", "pt_BR"}) {
            for (const auto &[box, typed] : boxes) {
                for (Leaving way : {Leaving::Tab, Leaving::Click, Leaving::OtherWindow, Leaving::Return})
                    QTest::addRow("%s, %s, %s, %s", language, box, typed, leavingName(way))
                        << QString::fromLatin1(language) << QString::fromLatin1(box)
                        << QString::fromUtf8(typed) << int(way);
            }
        }
    }

    void escPutsTheLastValueBack()
    {
        QFETCH(QString, language);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        FilterWindow f(language);
        MainWindow &window = f.window;
        QDoubleSpinBox *spin = filterBox(window, box);
        QVERIFY(spin);
        const double before = spin->value();
        const QString beforeText = shownBoxText(spin);
        QSignalSpy changed(spin, &QDoubleSpinBox::valueChanged);
        bringIntoView(spin);
        QVERIFY(clickIntoBox(spin));
        typeIntoBox(spin, typed);
        QVERIFY(shownBoxText(spin).contains(typed));
        QTest::keyClick(spin, Qt::Key_Escape);
        QCOMPARE(shownBoxText(spin), beforeText);
        QCOMPARE(spin->value(), before);
        const std::unique_ptr<QWidget> otherWindow = leaveBox(spin, Leaving(leaving), window.symbolInput);
        QCOMPARE(shownBoxText(spin), beforeText);
        QCOMPARE(spin->value(), before);
        QCOMPARE(changed.count(), 0);
        if (box == QLatin1String("tape")) {
            // The tape still shows the trades the typed size would have left out.
            const int rows = window.tapeTable->rowCount();
            window.insertTapeRow(QStringLiteral("10:00:00"), 104250.5, 0.5, QStringLiteral("Buy"),
                                 QColor(Qt::green));
            QCOMPARE(window.tapeTable->rowCount(), rows + 1);
        }
    }

    // A reason said in the status bar goes once a later entry is taken, in the same box or another, typed
    // (and left with Return or Tab) or stepped; a message someone else put there after it stays.
    void aReasonGoesWhenALaterEntryIsTaken_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("leaving"); // how the later entry is left
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("thrownBack");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("taken"); // empty: stepped up with the arrow key
        QTest::addColumn<bool>("othersMessage");
        for (const char *language : {"en", "pt_BR"}) {
            QTest::addRow("%s, the same box, stepped", language)
                << QString::fromLatin1(language) << int(Leaving::Return) << "tape"
                << "0,1234567"
                << "At most 6 decimals"
                << "No máximo 6 casas decimais"
                << "tape" << QString() << false;
        }
        for (const char *language : {"en", "pt_BR"}) {
            for (Leaving way : {Leaving::Return, Leaving::Tab}) {
                const auto row = [language, way](const char *name) -> QTestData & {
                    return QTest::addRow("%s, %s, %s", language, name, leavingName(way))
                           << QString::fromLatin1(language) << int(way);
                };
                // 25000 is past the least change's top, so "25.000" would be 25: "1,000" fits both ways.
                row("the same box, typed") << "screener"
                                           << "1,000"
                                           << "1000 or 1?"
                                           << "1000 ou 1?"
                                           << "screener"
                                           << "-3" << false;
                row("another box") << "tape"
                                   << "2000000000"
                                   << "Out of range: 0 to 1000000000"
                                   << "Fora do intervalo: 0 a 1000000000"
                                   << "volume"
                                   << "150" << false;
                row("another's message after it") << "volume"
                                                  << "7,5"
                                                  << "Whole numbers only"
                                                  << "Só números inteiros"
                                                  << "screener"
                                                  << "-3" << true;
            }
        }
    }

    void aReasonGoesWhenALaterEntryIsTaken()
    {
        QFETCH(QString, language);
        QFETCH(int, leaving);
        QFETCH(QString, first);
        QFETCH(QString, thrownBack);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        QFETCH(QString, later);
        QFETCH(QString, taken);
        QFETCH(bool, othersMessage);
        FilterWindow f(language);
        MainWindow &window = f.window;
        QStatusBar *bar = window.statusBar();
        QVERIFY(f.enter(filterBox(window, first), thrownBack));
        QCOMPARE(bar->currentMessage(), language == QLatin1String("en") ? english : portuguese);
        const QString others = QStringLiteral("Quotes refreshed");
        if (othersMessage)
            window.appendEventLog(others);
        QDoubleSpinBox *laterBox = filterBox(window, later);
        const double before = laterBox->value();
        QVERIFY(f.enter(laterBox, taken, Leaving(leaving)));
        QVERIFY(laterBox->value() != before);
        QCOMPARE(bar->currentMessage(), othersMessage ? others : QString());
    }

    // The least change holds -1000 to 1000 with two decimals: a text read two ways one of which is past
    // the top is the other, taken as a plain number is, whichever key ends the edit, with no question
    // said; but not where that reading takes the separator against the window's language: in English,
    // "1,500" is 1500, past the top, and never 1.5 unasked. Where both fit, the question is said. Either
    // way, the value stays where none is taken.
    void aChangeReadTwoWaysTakesTheReadingThatFits_data()
    {
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaving");
        QTest::addColumn<double>("value"); // NaN: none taken, and the question or reason is said
        QTest::addColumn<QString>("question");
        for (const char *language : {"en", "pt_BR"}) {
            const bool english = QLatin1String(language) == QLatin1String("en");
            for (Leaving way : {Leaving::Return, Leaving::Tab}) {
                const auto row = [&](const char *typed) -> QTestData & {
                    return QTest::addRow("%s, %s, %s", language, typed, leavingName(way))
                           << QString::fromLatin1(language) << QString::fromLatin1(typed) << int(way);
                };
                const QString fifteenHundred =
                    english ? QStringLiteral("1500 or 1.5?") : QStringLiteral("1500 ou 1,5?");
                row("1.500") << 1.5 << fifteenHundred;
                if (english)
                    row("1,500") << none << QStringLiteral("Out of range: -1000 to 1000");
                else
                    row("1,500") << 1.5 << fifteenHundred;
                row("-1,250") << (english ? none : -1.25)
                              << (english ? QStringLiteral("Out of range: -1000 to 1000")
                                          : QStringLiteral("-1250 ou -1,25?"));
                row("-1.250") << -1.25
                              << (english ? QStringLiteral("-1250 or -1.25?")
                                          : QStringLiteral("-1250 ou -1,25?"));
                row("1,000") << none
                             << (english ? QStringLiteral("1000 or 1?") : QStringLiteral("1000 ou 1?"));
            }
        }
    }

    void aChangeReadTwoWaysTakesTheReadingThatFits()
    {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(int, leaving);
        QFETCH(double, value);
        QFETCH(QString, question);
        FilterWindow f(language);
        QDoubleSpinBox *spin = f.window.screenerMinChangeSpin;
        QSignalSpy said(f.window.statusBar(), &QStatusBar::messageChanged);
        QSignalSpy changed(spin, &QDoubleSpinBox::valueChanged);
        QVERIFY(f.enter(spin, typed, Leaving(leaving)));
        const auto saidIt = [&]() {
            for (const QList<QVariant> &message : std::as_const(said)) {
                if (message.at(0).toString() == question)
                    return true;
            }
            return false;
        };
        if (std::isnan(value)) {
            QCOMPARE(spin->value(), 0.0);
            QVERIFY(saidIt());
            QCOMPARE(changed.count(), 0);
            return;
        }
        QCOMPARE(spin->value(), value);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!saidIt());
        QVERIFY(spin->toolTip() != question);
    }

    // The SMA period of the window's chart: a period read as thousands is out of range, and the reason
    // beside the box says the range in the window's language.
    void thePeriodSaysItsRange_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("en") << "en"
                            << "Out of range: 1 to 400";
        QTest::newRow("pt_BR") << "pt_BR"
                               << "Fora do intervalo: 1 a 400";
    }

    void thePeriodSaysItsRange()
    {
        QFETCH(QString, language);
        QFETCH(QString, reason);
        FilterWindow f(language);
        QString beside;
        bool open = false;
        NextWidget<QDialog> dialog([&](QDialog *d) {
            if (QAbstractSpinBox *box = numberDialogBox(d)) {
                typeIntoBox(box, QStringLiteral("25.000"));
                QTest::keyClick(box, Qt::Key_Return);
                open = d->isVisible();
                beside = reasonBeside(box);
            }
            d->reject();
        });
        int period = 20;
        f.window.priceChart->askIndicatorPeriod(QStringLiteral("SMA period"), period);
        QVERIFY(dialog.seen);
        QVERIFY(open);
        QCOMPARE(beside, reason);
        QCOMPARE(period, 20);
    }
};

MVX_TEST_MAIN(TestFilterBoxReasons)
#include "test_filter_box_reasons.moc"
