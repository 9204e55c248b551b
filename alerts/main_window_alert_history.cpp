#include "alerts/alert_history_model.h"
#include "shell/main_window.h"

#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>

void MainWindow::appendAlertHistory(const PriceAlert &alert, const QString &event, double price,
                                    const QString &status)
{
    takeInAlertHistory();
    alertHistory.append(
        makeAlertHistoryEntry(alert, event, price, status,
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    appendAlertHistoryRow(isUsersOwnAlertEvent(event));
}

void MainWindow::refreshAlertHistoryTable()
{
    if (!alertHistoryTable || !alertHistoryModel)
        return;
    alertHistoryModel->reload();
    showAlertHistoryRow(alertHistoryModel->rowOfEntry(int(alertHistory.size()) - 1));
}

// The newest event is the one a user looks for after an arm, a hit or a removal. Where it lands depends
// on the sort: at the top under the header's first sort (time, newest first), at the bottom unsorted.
void MainWindow::showAlertHistoryRow(int row)
{
    if (!alertHistoryTable || !alertHistoryModel || row < 0)
        return;
    // Only rows scroll: the columns the user scrolled to stay in view.
    QScrollBar *sideways = alertHistoryTable->horizontalScrollBar();
    const int column = sideways->value();
    // The view lays new rows out later; until then its scroll range ends before them.
    alertHistoryTable->doItemsLayout();
    alertHistoryTable->scrollTo(alertHistoryModel->index(row, 0));
    sideways->setValue(column);
}

bool MainWindow::isAlertHistoryRowInView(int row) const
{
    if (!alertHistoryTable || !alertHistoryModel || row < 0)
        return false;
    const int top = alertHistoryTable->rowViewportPosition(row);
    return top + alertHistoryTable->rowHeight(row) > 0 && top < alertHistoryTable->viewport()->height();
}

// One row in. The view follows it like a log's end: when the event is the user's own (they look for
// its row), or while the newest row was in view, the user reading at the newest end. Otherwise the user
// is reading older rows and the view keeps them where they were, also when the new row lands above
// them (newest first).
void MainWindow::appendAlertHistoryRow(bool usersOwnEvent)
{
    if (!alertHistoryTable || !alertHistoryModel)
        return;
    const int newest = int(alertHistory.size()) - 1;
    const int previousRow = newest > 0 ? alertHistoryModel->rowOfEntry(newest - 1) : -1;
    const bool follow = usersOwnEvent || previousRow < 0 || isAlertHistoryRowInView(previousRow);
    QScrollBar *upDown = alertHistoryTable->verticalScrollBar();
    QScrollBar *sideways = alertHistoryTable->horizontalScrollBar();
    const int topRow = follow ? -1 : alertHistoryTable->rowAt(0);
    const int topOffset = topRow >= 0 ? alertHistoryTable->rowViewportPosition(topRow) : 0;
    const int shownFrom = upDown->value();

    const int row = alertHistoryModel->appendNewest();
    if (follow) {
        showAlertHistoryRow(row);
        return;
    }
    alertHistoryTable->doItemsLayout();
    if (topRow < 0 || row > topRow) {
        // Rows below the first one in view do not move it.
        upDown->setValue(shownFrom);
        return;
    }
    // The row landed above the first one in view and pushed it down by one: bring it back to where it
    // stood, to the pixel.
    const int column = sideways->value();
    alertHistoryTable->scrollTo(alertHistoryModel->index(topRow + 1, 0), QAbstractItemView::PositionAtTop);
    if (alertHistoryTable->verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        upDown->setValue(upDown->value() - topOffset);
    sideways->setValue(column);
}

void MainWindow::onAlertHistoryContextMenu(const QPoint &pos)
{
    showAlertHistoryMenu(pos);
}

void MainWindow::showAlertHistoryMenu(const QPoint &pos)
{
    if (!alertHistoryTable)
        return;
    const int row = alertHistoryTable->rowAt(pos.y());
    if (row >= 0)
        alertHistoryTable->selectRow(row);
    // The menu runs its own event loop: a hit meanwhile rebuilds and re-sorts the table, so the clicked
    // row is read now and matched against the alerts only after the menu closes.
    const std::optional<AlertRowKey> key = alertKeyForHistoryRow(row);

    QMenu menu(this);
    QAction *rearm =
        menu.addAction(localizedText(QStringLiteral("Rearm alert"), QStringLiteral("Rearmar alerta")));
    QAction *remove =
        menu.addAction(localizedText(QStringLiteral("Remove alert"), QStringLiteral("Remover alerta")));
    menu.addSeparator();
    QAction *clear =
        menu.addAction(localizedText(QStringLiteral("Clear history"), QString::fromUtf8("Limpar histórico")));
    QAction *chosen = menu.exec(alertHistoryTable->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == clear) {
        clearAlertHistory();
        return;
    }
    if (chosen != rearm && chosen != remove)
        return;
    const int index = key ? findMatchingAlert(alerts, *key) : -1;
    if (index < 0) {
        statusBar()->showMessage(localizedText(
            QStringLiteral("No matching saved alert found for selected history row."),
            QStringLiteral("Nenhum alerta salvo correspondente foi encontrado para a linha selecionada.")));
        return;
    }
    if (chosen == remove)
        removeAlert(index);
    else
        rearmAlert(index);
}

void MainWindow::clearAlertHistory()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("Clear alert history"),
        QStringLiteral("Remove all alert history rows? Active alerts will remain armed."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    // Taken in first, or the file's history would come back once read.
    takeInAlertHistory();
    alertHistory.clear();
    refreshAlertHistoryTable();
    saveLocalSettings();
    appendEventLog(localizedText(QStringLiteral("Alert history cleared"),
                                 QString::fromUtf8("Histórico de alertas limpo")));
}

void MainWindow::removeAlert(int index)
{
    if (index < 0 || index >= alerts.size())
        return;
    const PriceAlert removed = alerts.takeAt(index);
    appendAlertHistory(removed, QStringLiteral("Removed"), lastPriceForSymbol(removed.symbol),
                       QStringLiteral("Inactive"));
    saveLocalSettings();
    appendEventLog(localizedText(QStringLiteral("Alert removed: %1"), QStringLiteral("Alerta removido: %1"))
                       .arg(removed.symbol));
}

void MainWindow::rearmAlert(int index)
{
    if (index < 0 || index >= alerts.size())
        return;
    alerts[index].triggered = false;
    alerts[index].lastTriggerMs = 0;
    const PriceAlert rearmed = alerts.at(index);
    appendAlertHistory(rearmed, QStringLiteral("Rearmed"), lastPriceForSymbol(rearmed.symbol),
                       QStringLiteral("Active"));
    saveLocalSettings();
    appendEventLog(localizedText(QStringLiteral("Alert rearmed: %1"), QStringLiteral("Alerta rearmado: %1"))
                       .arg(rearmed.symbol));
}

std::optional<AlertRowKey> MainWindow::alertKeyForHistoryRow(int row) const
{
    if (!alertHistoryTable || !alertHistoryModel || row < 0)
        return std::nullopt;
    const int entry = alertHistoryModel->entryAt(row);
    if (entry < 0)
        return std::nullopt;
    const AlertHistoryEntry &shown = alertHistory.at(entry);
    return alertRowKey(shown.symbol, shown.condition, shown.target,
                       [this](const QString &text) { return normalizeSymbol(text); });
}

int MainWindow::findAlertForHistoryRow(int row) const
{
    const std::optional<AlertRowKey> key = alertKeyForHistoryRow(row);
    return key ? findMatchingAlert(alerts, *key) : -1;
}

void MainWindow::loadAlertHistory(const QJsonArray &array)
{
    takeInAlertHistory();
    alertHistory = alertHistoryFromJson(
        array, [this](const QString &text) { return normalizeSymbol(text); }, nullptr);
}

QJsonArray MainWindow::alertHistoryToJsonArray()
{
    takeInAlertHistory();
    return alertHistoryToJson(alertHistory);
}

QJsonObject MainWindow::alertsJson()
{
    takeInAlertHistory();
    return alertsPayload(alerts, alertHistory);
}

bool MainWindow::applyAlertsJson(const QJsonValue &payload)
{
    const std::optional<AlertsPayload> read =
        readAlertsPayload(payload, [this](const QString &text) { return normalizeSymbol(text); });
    if (!read)
        return false;
    takeInAlertHistory();
    alerts = read->alerts;
    alertHistory = read->history;
    refreshAlertHistoryTable();
    reportLeftOutSyncRecords(QStringLiteral("alerts"), read->leftOut);
    return true;
}
