#include "tests/support/shown_window.h"
#include "tests/support/splitter_drag.h"
#include "tests/support/test_main.h"
#include "tests/support/window_replies.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QWheelEvent>

// The event console as the user reads it at its end: long lines (a walk whose every provider failed)
// that wrap again whenever the console's width changes. Left at its end, the newest line stays in view
// whatever changes its size or its wrapping; scrolled up by the user, it keeps the line they read until
// they come back to the end.
namespace {
// What the user does to the window while the console stands where it is.
const QStringList kChanges = {
    QStringLiteral("window narrowed"),       QStringLiteral("window made shorter"),
    QStringLiteral("pane splitter dragged"), QStringLiteral("chart made taller"),
    QStringLiteral("layout preset chosen"),  QStringLiteral("tape tab clicked"),
    QStringLiteral("language switched"),     QStringLiteral("lines come behind the history tab"),
};

void fillConsole(MainWindow &window, int lines, const QString &first)
{
    for (int i = 0; i < lines; ++i)
        window.appendEventLog(
            QStringLiteral("%1 %2: yahoo_us: http 404 Not Found | finnhub: invalid response [rate limited] | "
                           "twelve_data: no free data | alpha_vantage: http 500 Internal Server Error")
                .arg(first)
                .arg(i));
}

// The window laid out and painted until the console's scroll bar stands still: a plain text view wraps
// its lines as it paints them, and each paint may give it a new range.
void settle(ShownWindow &shown)
{
    const QScrollBar *bar = shown.window.eventConsole->verticalScrollBar();
    std::pair<int, int> seen{-1, -1};
    for (int pass = 0; pass < 40; ++pass) {
        shown.settle();
        shown.window.grab();
        const std::pair<int, int> now{bar->value(), bar->maximum()};
        if (now == seen)
            return;
        seen = now;
    }
    qWarning("the console's scroll bar never stood still");
}

// Empty when the console stands at its end with its last line whole in view; else where it stands.
QString whereTheEndStands(const QPlainTextEdit *console)
{
    const QScrollBar *bar = console->verticalScrollBar();
    QTextCursor lineStart(console->document()->lastBlock());
    QTextCursor lineEnd(lineStart);
    lineEnd.movePosition(QTextCursor::EndOfBlock);
    const QRect view = console->viewport()->rect();
    const QRect top = console->cursorRect(lineStart);
    const QRect bottom = console->cursorRect(lineEnd);
    if (bar->value() == bar->maximum() && top.top() >= view.top() && bottom.bottom() <= view.bottom())
        return QString();
    return QStringLiteral("bar at %1 of %2; the last line from y %3 to %4 in a view %5 high")
        .arg(bar->value())
        .arg(bar->maximum())
        .arg(top.top())
        .arg(bottom.bottom())
        .arg(view.height());
}

QString firstLineShown(const QPlainTextEdit *console)
{
    return console->cursorForPosition(QPoint(1, 1)).block().text();
}

void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QTRY_COMPARE(tabs->currentIndex(), index);
}

void change(ShownWindow &shown, const QString &what)
{
    MainWindow &window = shown.window;
    if (what == QLatin1String("window narrowed")) {
        window.resize(window.width() - 400, window.height());
    } else if (what == QLatin1String("window made shorter")) {
        window.resize(window.width(), window.height() - 200);
    } else if (what == QLatin1String("pane splitter dragged")) {
        dragSplitterHandle(window.workspaceSplitter, 1, QPoint(-250, 0));
    } else if (what == QLatin1String("chart made taller")) {
        dragSplitterHandle(window.leftSplitter, 2, QPoint(0, 40));
    } else if (what == QLatin1String("layout preset chosen")) {
        window.layoutOrderFlowAction->trigger();
    } else if (what == QLatin1String("tape tab clicked")) {
        clickTab(window.rightTabs, 1);
    } else if (what == QLatin1String("language switched")) {
        (window.isPortuguese() ? window.languageEnglishAction : window.languagePortugueseAction)->trigger();
    } else if (what == QLatin1String("lines come behind the history tab")) {
        clickTab(window.bottomTabs, 1);
        settle(shown);
        fillConsole(window, 12, QStringLiteral("Unseen"));
        settle(shown);
        clickTab(window.bottomTabs, 0);
    } else {
        QFAIL(qPrintable(QStringLiteral("no such change: ") + what));
    }
}

// A window whose console holds a long afternoon's lines, shown at its default size once its own start
// has written what it writes.
struct ConsoleWindow
{
    explicit ConsoleWindow(const QString &language) : shown(QStringLiteral("dark"), language)
    {
        // Room to narrow it and to make it shorter above its least size.
        window.resize(1300, 960);
        QTRY_VERIFY(window.marketDataStarted);
        QVERIFY(waitForWindowReplies(window));
        // The user gave the console more room than its least height, so that it can also be made shorter.
        dragSplitterHandle(window.leftSplitter, 2, QPoint(0, -120));
        fillConsole(window, 80,
                    window.localizedText(QStringLiteral("All providers failed for"),
                                         QStringLiteral("Todos os provedores falharam para")));
        settle(shown);
    }

    ShownWindow shown;
    MainWindow &window = shown.window;
    QPlainTextEdit *console = window.eventConsole;
};

void wheel(QPlainTextEdit *console, int notches)
{
    QWidget *viewport = console->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}
} // namespace

class TestEventConsole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anEndLeftThereStaysInView_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("what");
        for (const char *language : {"en", "pt_BR"})
            for (const QString &what : kChanges)
                QTest::addRow("%s, %s", language, qPrintable(what)) << QString::fromLatin1(language) << what;
    }

    // The user never scrolled: after each change the bar is at its end and the last line whole in view,
    // the line of a language switch included.
    void anEndLeftThereStaysInView()
    {
        QFETCH(QString, language);
        QFETCH(QString, what);
        ConsoleWindow f(language);
        QVERIFY2(whereTheEndStands(f.console).isEmpty(), qPrintable(whereTheEndStands(f.console)));
        const QSize before = f.console->size();

        change(f.shown, what);
        settle(f.shown);
        if (what != QLatin1String("language switched") && what != QLatin1String("tape tab clicked") &&
            what != QLatin1String("lines come behind the history tab"))
            QVERIFY(f.console->size() != before); // the change is one the console meets
        QVERIFY2(whereTheEndStands(f.console).isEmpty(), qPrintable(whereTheEndStands(f.console)));
        if (what == QLatin1String("language switched")) {
            const QString said = language == QLatin1String("en") ? QStringLiteral("Idioma alterado")
                                                                 : QStringLiteral("Language changed");
            QVERIFY(f.console->document()->lastBlock().text().endsWith(said));
        }

        // And it goes on following: a line written now is in view too.
        f.window.appendEventLog(QStringLiteral("Workspace saved"));
        settle(f.shown);
        QVERIFY2(whereTheEndStands(f.console).isEmpty(), qPrintable(whereTheEndStands(f.console)));
    }

    void aConsoleScrolledUpStaysUntilTheUserComesBack_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("byKeys"); // Page Up and End on the console, or the mouse wheel
        for (const QString &what : kChanges) {
            QTest::addRow("keys, %s", qPrintable(what)) << "en" << what << true;
            QTest::addRow("wheel, %s", qPrintable(what)) << "pt_BR" << what << false;
        }
    }

    // The user scrolled up to read: the same line stays first in view through the change, and the new
    // lines do not pull the view down. Once the user is back at the end it follows again.
    void aConsoleScrolledUpStaysUntilTheUserComesBack()
    {
        QFETCH(QString, language);
        QFETCH(QString, what);
        QFETCH(bool, byKeys);
        ConsoleWindow f(language);
        QScrollBar *bar = f.console->verticalScrollBar();
        f.console->setFocus(Qt::MouseFocusReason);
        if (byKeys) {
            QTest::keyClick(f.console, Qt::Key_PageUp);
            QTest::keyClick(f.console, Qt::Key_PageUp);
        } else {
            wheel(f.console, 3);
        }
        settle(f.shown);
        QVERIFY(bar->value() < bar->maximum());
        const QString reading = firstLineShown(f.console);
        QVERIFY(!reading.isEmpty());

        change(f.shown, what);
        settle(f.shown);
        QCOMPARE(firstLineShown(f.console), reading);
        // (Where the last line stands is not asked here: measuring a line lays it out, which a view
        // that has not painted it yet counts only at its next change.)
        QVERIFY(bar->value() < bar->maximum());

        // Back at the end, by the user's hand: the view follows again through the next change.
        if (byKeys) {
            QTest::keyClick(f.console, Qt::Key_End);
        } else {
            for (int turn = 0; turn < 200 && bar->value() < bar->maximum(); ++turn)
                wheel(f.console, -3);
        }
        settle(f.shown);
        QVERIFY2(whereTheEndStands(f.console).isEmpty(), qPrintable(whereTheEndStands(f.console)));
        f.window.resize(f.window.minimumWidth(), f.window.height());
        f.window.appendEventLog(QStringLiteral("Workspace saved"));
        settle(f.shown);
        QVERIFY2(whereTheEndStands(f.console).isEmpty(), qPrintable(whereTheEndStands(f.console)));
    }
};

MVX_TEST_MAIN(TestEventConsole)
#include "test_event_console.moc"
