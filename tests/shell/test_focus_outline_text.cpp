#include "shell/main_window.h"
#include "tests/support/focused_cell.h"
#include "tests/support/screens.h"
#include "tests/support/shown_window.h"
#include "tests/support/test_main.h"

#include <QNetworkReply>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QWindow>

#include <algorithm>

namespace {
// The laptops a user meets the window on, side by side: 1280 x 720, 1366 x 768, 1366 x 728 (a task bar
// taken off) at 100 %, and 1920 x 1080 at 150 %.
const char *const kLaptopScreens = R"({"screens":[
    {"name":"720","x":0,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
    {"name":"768","x":1280,"y":0,"width":1366,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
    {"name":"728","x":2646,"y":0,"width":1366,"height":728,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
    {"name":"150","x":4012,"y":0,"width":1920,"height":1080,"logicalDpi":144,"logicalBaseDpi":96,"dpr":1}]})";

// Fills two of the tables whose cells carry a date and time: the alert history and the transactions.
void fillDatedTables(MainWindow &window)
{
    PriceAlert alert;
    alert.symbol = QStringLiteral("PETR4.SA");
    alert.target = 0.14523;
    alert.above = false;
    window.appendAlertHistory(alert, QStringLiteral("Armed"), 0.2, QStringLiteral("Active"));
    window.appendAlertHistory(alert, QStringLiteral("Triggered"), 0.1, QStringLiteral("Hit"));

    PortfolioTransaction dividend;
    dividend.timestamp = QStringLiteral("2026-12-12T10:11:12");
    dividend.type = QStringLiteral("dividend");
    dividend.symbol = QStringLiteral("ITUB4.SA");
    dividend.amount = 1234.56;
    dividend.currency = QStringLiteral("BRL");
    dividend.note = QStringLiteral("JCP");
    window.portfolioTransactions[window.activePortfolio] = {dividend};
    window.refreshPortfolioTransactions();
}

// Whether every request the window sent has its reply.
bool allRepliesIn(MainWindow &window)
{
    const auto replies = window.networkManager.findChildren<QNetworkReply *>();
    return std::all_of(replies.cbegin(), replies.cend(), [](const QNetworkReply *reply) { return reply->isFinished(); });
}

// A headline as the feed gives one; shown once the refresh the news page starts when it shows is over,
// so that its reply cannot replace it.
void fillNews(MainWindow &window)
{
    NewsItem news;
    news.title = QStringLiteral("Ibovespa closes higher");
    news.source = QStringLiteral("Valor");
    news.publishedAt = QStringLiteral("2026-12-12T10:11:12Z");
    news.url = QStringLiteral("https://example.invalid/a");
    news.region = QStringLiteral("br");
    window.refreshNewsTable({news}, QStringLiteral("Site"));
}

} // namespace

class TestFocusOutlineText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The focused current cell of each dated table shows its whole text inside its outline, in every
    // column but the last (which stretches) and the headline (held to half the table, its tooltip telling
    // the rest): on each laptop, in both themes and both languages.
    void theOutlineCutsNoText_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        for (const char *screen : {"720", "768", "728", "150"}) {
            for (const char *theme : {"coffee_dark", "mvx_light"}) {
                for (const char *language : {"en", "pt_BR"})
                    QTest::addRow("%s, %s, %s", screen, theme, language) << screen << theme << language;
            }
        }
    }

    void theOutlineCutsNoText()
    {
        QFETCH(QString, screen);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QScreen *on = screenNamed(screen);
        QVERIFY(on);
        ShownWindow shown(theme, language);
        MainWindow &window = shown.window;
        window.setGeometry(on->availableGeometry());
        shown.settle();
        QTRY_COMPARE(window.screen(), on);
        fillDatedTables(window);
        QStringList cut;
        const std::pair<const char *, QTableView *> tables[] = {{"alert history", window.alertHistoryTable},
                                                                {"transactions", window.transactionsTable},
                                                                {"news", window.newsTable}};
        for (const auto &[name, view] : tables) {
            // Each page the table sits on is brought to the front, as a click on its tab does.
            for (QWidget *page = view; page; page = page->parentWidget()) {
                QWidget *stack = page->parentWidget();
                if (auto *tabs = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr))
                    tabs->setCurrentWidget(page);
            }
            shown.settle();
            if (view == window.newsTable) {
                QTRY_VERIFY(allRepliesIn(window));
                fillNews(window);
                shown.settle();
            }
            QVERIFY2(view->isVisible(), name);
            QVERIFY2(view->model()->rowCount() > 0, name);
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            view->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(view->hasFocus());
            const int headline = view == window.newsTable ? 3 : -1;
            for (int column = 0; column < view->model()->columnCount() - 1; ++column) {
                if (view->isColumnHidden(column) || column == headline)
                    continue;
                view->setCurrentIndex(view->model()->index(0, column));
                shown.settle();
                const QString fault = cutFocusedCell(view);
                if (!fault.isEmpty())
                    cut << QLatin1String(name) + QLatin1Char(' ') + fault;
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

MVX_TEST_MAIN_ON_SCREENS(TestFocusOutlineText, kLaptopScreens)
#include "test_focus_outline_text.moc"
