#include "alerts/alert_box_place.h"
#include "alerts/alert_boxes.h"
#include "shell/formats.h"
#include "shell/main_window.h"
#include "shell/quiet_raise.h"
#include "shell/widget_kit.h"
#include "watchlist/sorting_pause.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

qint64 MainWindow::alertNowMs() const
{
    return alertClock ? alertClock() : QDateTime::currentMSecsSinceEpoch();
}

void MainWindow::soundAlertBeep()
{
    if (alertBeep)
        alertBeep();
    else
        QApplication::beep();
}

void MainWindow::checkAlerts(const QString &symbol, double last)
{
    // Counted before any box opens, so that a quote meeting dozens of rules is known as one burst from
    // its first hit on. A repeating rule whose box stands open takes no new box.
    const qint64 firstMs = alertNowMs();
    const int boxHits = int(std::count_if(alerts.cbegin(), alerts.cend(), [&](const PriceAlert &alert) {
        return alertFires(alert, symbol, last, firstMs) && alertHitShowFor(alert).box != AlertHitBox::RuleBox;
    }));
    const bool soundOnce = alertHitsSoundOnce(boxHits, openAlertBoxes());
    bool sounded = false;
    // By index, checked each round: the steps below show boxes and write the console, and nothing they
    // do may leave this loop holding a reference into a list that changed.
    for (int i = 0; i < alerts.size(); ++i) {
        const qint64 nowMs = alertNowMs();
        if (!alertFires(alerts.at(i), symbol, last, nowMs))
            continue;
        PriceAlert &alert = alerts[i];
        alert.lastTriggerMs = nowMs;
        if (!alert.repeating)
            alert.triggered = true;
        const PriceAlert fired = alert;

        // A burst of hits sounds once: the hits that only join the gathering box make no sound, and a
        // quote that floods the boxes by itself sounds at its first hit alone.
        if (alertHitShowFor(fired).sounds && !(soundOnce && sounded)) {
            soundAlertBeep();
            sounded = true;
        }
        flashQuoteRow(symbol);
        showAlertPopup(fired, last);
        appendAlertHistory(fired, QStringLiteral("Triggered"), last, QStringLiteral("Hit"));
        // The file holds the whole history, so writing it on every hit grew with the history; hits are
        // written together shortly after, like other bursts of changes, and a close writes at once.
        if (!settingsSaveTimer.isActive())
            settingsSaveTimer.start();
        const QString suffix = fired.repeating
                                   ? localizedText(QStringLiteral(" repeat"), QStringLiteral(" repetido"))
                                   : QString();
        appendEventLog(
            localizedText(QStringLiteral("ALERT HIT: %1 last %2 target %3%4"),
                          QString::fromUtf8("ALERTA DISPARADO: %1 último %2 alvo %3%4"))
                .arg(fired.symbol, formatPriceFixed(last, 4), formatTypedPrice(fired.target, 4), suffix));
    }
}

namespace {

void paintRow(QTableWidget *table, int row, const QBrush &brush)
{
    SortingPause pause(table);
    for (int column = 0; column < table->columnCount(); ++column) {
        if (QTableWidgetItem *item = table->item(row, column))
            item->setBackground(brush);
    }
}

} // namespace

void MainWindow::flashQuoteRow(const QString &symbol)
{
    const int row = findSymbolRow(symbol);
    if (row < 0)
        return;
    paintRow(quoteTable, row, QBrush(QColor(QStringLiteral("#5a4808"))));
    QTimer::singleShot(rowFlashMs, this, [this, symbol]() { onClearRowFlash(symbol); });
}

void MainWindow::onClearRowFlash(const QString &symbol)
{
    // The row may have moved or gone since the flash began.
    const int row = findSymbolRow(symbol);
    if (row < 0)
        return;
    paintRow(quoteTable, row, QBrush(Qt::transparent));
}

namespace {

QMessageBox *newAlertBox(QWidget *parent, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    // A symbol can come from another machine's sync: it is shown as written, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(text);
    keepTitleWhole(box);
    // A hit can come while the user works in a modal dialog: the box is read and closed at once, beside
    // the dialog, not only once the dialog is gone.
    stayReachableBesideModalDialogs(box);
    return box;
}

// Brings `box` up in front without taking the keys from where the user is typing. A box not yet open
// opens where it hides neither a dialog the user may be typing in nor the title bar of another open box
// (`boxes`, the gathering box among them), over the part of the window on its screen. A box already
// open stays where it stands, moved by the user or not: only its stacking changes.
void bringUp(QDialog *box, QWidget *window, const QList<QPointer<QDialog>> &boxes)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!box->isVisible() && screen) {
        AlertBoxRoom room;
        room.window = window->frameGeometry();
        room.screen = screen->availableGeometry();
        for (const QPointer<QDialog> &other : boxes) {
            if (other && other != box && other->isVisible())
                room.boxes << other->frameGeometry();
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            const bool dialog = top->windowType() == Qt::Dialog || top->windowType() == Qt::Sheet;
            if (dialog && top != box && top != window && top->isVisible() &&
                !boxes.contains(QPointer<QDialog>(qobject_cast<QDialog *>(top))))
                room.dialogs << top->frameGeometry();
        }
        box->adjustSize();
        // The box's frame is not known before it is shown; the window's own stands for it.
        const QSize frame = box->size() + (window->frameGeometry().size() - window->geometry().size());
        box->move(alertBoxCorner(frame, room));
    }
    raiseWithoutTakingKeys(box);
}

// A box the user just closed is hidden and waits for deletion: that one is gone.
bool standsOpen(const QPointer<QDialog> &box)
{
    return box && box->isVisible();
}

} // namespace

int MainWindow::openAlertBoxes() const
{
    return int(std::count_if(alertHitBoxes.cbegin(), alertHitBoxes.cend(), standsOpen));
}

std::optional<qint64> MainWindow::alertGatheredLastMs() const
{
    return standsOpen(alertGatherBox) ? std::optional<qint64>(alertGatheredLast) : std::nullopt;
}

AlertHitShow MainWindow::alertHitShowFor(const PriceAlert &alert) const
{
    const bool ruleBoxOpen = alert.repeating && standsOpen(repeatingAlertBoxes.value(alertPopupKey(alert)));
    return alertHitShow(ruleBoxOpen, openAlertBoxes(), alertGatheredLastMs(), alertNowMs());
}

void MainWindow::showAlertPopup(const PriceAlert &alert, double last)
{
    const AlertHitShow show = alertHitShowFor(alert);
    if (show.box == AlertHitBox::Gathered) {
        gatherAlertHit(show.sounds);
        return;
    }

    QString text = localizedText(QStringLiteral("%1 alert triggered.\n\nLast: %2\nCondition: %3 %4"),
                                 QString::fromUtf8("Alerta de %1 disparado.\n\nÚltimo: %2\nCondição: %3 %4"))
                       .arg(alert.symbol, formatPriceFixed(last, 4), alertConditionSign(alert.above),
                            formatTypedPrice(alert.target, 4));
    if (alert.repeating)
        text += QStringLiteral("\nMode: Repeat");

    // A repeating rule fires every minute for as long as the price stays beyond it: one box per rule,
    // brought up again with the latest hit, instead of a new box a minute.
    if (show.box == AlertHitBox::RuleBox) {
        auto *box = qobject_cast<QMessageBox *>(repeatingAlertBoxes.value(alertPopupKey(alert)).data());
        box->setText(text);
        bringUp(box, this, alertHitBoxes + QList<QPointer<QDialog>>{alertGatherBox});
        return;
    }

    QMessageBox *box = newAlertBox(
        this,
        localizedText(QStringLiteral("Price Alert - %1"), QString::fromUtf8("Alerta de preço - %1"))
            .arg(alert.symbol),
        text);
    if (alert.repeating)
        repeatingAlertBoxes.insert(alertPopupKey(alert), box);
    alertHitBoxes.removeAll(QPointer<QDialog>());
    alertHitBoxes.append(box);
    bringUp(box, this, alertHitBoxes + QList<QPointer<QDialog>>{alertGatherBox});
}

void MainWindow::gatherAlertHit(bool /*burstStarts: the box comes forward at every hit alike*/)
{
    auto *box = qobject_cast<QMessageBox *>(alertGatherBox.data());
    const bool open = box && box->isVisible();
    alertGatheredHits = open ? alertGatheredHits + 1 : 1;
    alertGatheredLast = alertNowMs();
    const QString title =
        localizedText(QStringLiteral("Price Alerts"), QString::fromUtf8("Alertas de preço"));
    const QString text =
        localizedText(
            QStringLiteral("%1 more alert(s) triggered.\n\nEvery hit is listed in the History tab."),
            QString::fromUtf8("Mais %1 alerta(s) disparado(s).\n\nTodos os disparos estão na aba "
                              "Histórico."))
            .arg(alertGatheredHits);
    if (!open) {
        box = newAlertBox(this, title, text);
        box->setObjectName(QStringLiteral("alertGatherBox"));
        alertGatherBox = box;
        bringUp(box, this, alertHitBoxes + QList<QPointer<QDialog>>{alertGatherBox});
        return;
    }
    box->setWindowTitle(title);
    box->setText(text);
    // Each hit brings the count forward, and none takes the keys: a flood of hits would otherwise take
    // them from the user hundreds of times over.
    bringUp(box, this, alertHitBoxes + QList<QPointer<QDialog>>{alertGatherBox});
}

void MainWindow::loadAlerts(const QJsonArray &array)
{
    alerts = alertsFromJson(
        array, [this](const QString &text) { return normalizeSymbol(text); }, nullptr);
}

QJsonArray MainWindow::alertsToJsonArray() const
{
    return alertsToJson(alerts);
}
