/*
 * Builds the screener panel. A header grid holds the scope selector, the asset selector, a symbol
 * filter, a minimum-change box and a Refresh button, above an eight-column table. Companion
 * methods fill the table's column labels and the two keyed selectors in the current language, so
 * they can be called again when the language changes. Each populate method writes into a combo
 * member, so that combo must exist before it is called. retranslateScreenerHeaders does nothing
 * until the table exists.
 */
#include "app/startup_log.h"
#include "shell/main_window.h"
#include "shell/number_box.h"
#include "shell/widget_kit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

QWidget *MainWindow::buildScreenerPage(QWidget *root)
{
    // makePanelPage returns the page, its vertical layout, the header widget and the grid inside
    // the header, unpacked here in that order.
    auto [page, pageLayout, header, grid] = makePanelPage(root);
    screenerTitleLabel =
        new QLabel(localizedText(QStringLiteral("SCREENER"), QStringLiteral("RASTREADOR")), header);
    screenerTitleLabel->setObjectName(QStringLiteral("panelTitle"));
    screenerScopeCombo = new QComboBox(header);
    // The combo is filled right after it is created because refillKeyedCombo works on the member.
    // "watchlist" is the key passed as the one to show first.
    populateScreenerScopeCombo(QStringLiteral("watchlist"));
    screenerAssetCombo = new QComboBox(header);
    populateScreenerAssetCombo(QStringLiteral("all"));
    screenerFilterEdit = new QLineEdit(header);
    screenerFilterEdit->setClearButtonEnabled(true);
    screenerFilterEdit->setPlaceholderText(
        localizedText(QStringLiteral("Filter symbol"), QString::fromUtf8("Filtrar símbolo")));
    screenerMinChangeSpin = new NumberBox(header);
    // The box accepts -1000 to 1000 with two decimals. Each arrow step moves it by a quarter of a
    // percent.
    screenerMinChangeSpin->setRange(-1000.0, 1000.0);
    screenerMinChangeSpin->setDecimals(2);
    screenerMinChangeSpin->setSingleStep(0.25);
    screenerMinChangeSpin->setValue(0.0);
    // A typed minimum applies when editing finishes, not once per keystroke (each one saves the settings).
    screenerMinChangeSpin->setKeyboardTracking(false);
    screenerMinChangeSpin->setSuffix(QStringLiteral("%"));
    screenerMinChangeSpin->setPrefix(
        localizedText(QStringLiteral("Min Change "), QString::fromUtf8("Variação min ")));
    screenerRefreshButton =
        new QPushButton(localizedText(QStringLiteral("Refresh"), QStringLiteral("Atualizar")), header);
    grid->addWidget(screenerTitleLabel, 0, 0);
    grid->addWidget(screenerScopeCombo, 0, 1);
    grid->addWidget(screenerAssetCombo, 0, 2);
    grid->addWidget(screenerFilterEdit, 0, 3);
    // Row 1 puts the minimum change across columns 0 to 2 and Refresh in column 3. Column 3 also
    // holds the filter edit, and it alone takes the spare width.
    grid->addWidget(screenerMinChangeSpin, 1, 0, 1, 3);
    grid->addWidget(screenerRefreshButton, 1, 3);
    grid->setColumnStretch(3, 1);

    // The eight columns must match the eight labels in retranslateScreenerHeaders, so a column
    // added here needs a label there.
    screenerTable = new QTableWidget(0, 8, page);
    // Rows come in symbol order, case aside; the header's own default would sort every rebuild by the
    // symbol's raw text, descending, until the user picks a column.
    screenerTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    applyStandardTableSettings(screenerTable, TableTexts::Short);
    // Labels are set after the standard table settings, and the same call is used again on a
    // language change.
    retranslateScreenerHeaders();

    pageLayout->addWidget(header, 0);
    pageLayout->addWidget(screenerTable, 1);
    writeStartupLog(QStringLiteral("MainWindow ctor: screener panel created"));
    return page;
}

void MainWindow::retranslateScreenerHeaders()
{
    // Called before buildScreenerPage has made the table, there is nothing to label.
    if (!screenerTable)
        return;
    // "Volume" is the same word in both languages, so it is not passed through localizedText.
    screenerTable->setHorizontalHeaderLabels(
        {localizedText(QStringLiteral("Symbol"), QString::fromUtf8("Símbolo")),
         localizedText(QStringLiteral("Asset"), QStringLiteral("Ativo")),
         localizedText(QStringLiteral("Last"), QString::fromUtf8("Último")),
         localizedText(QStringLiteral("Change"), QString::fromUtf8("Variação")), QStringLiteral("Volume"),
         localizedText(QStringLiteral("Market"), QStringLiteral("Mercado")),
         localizedText(QStringLiteral("Source"), QStringLiteral("Fonte")),
         localizedText(QStringLiteral("Signal"), QStringLiteral("Sinal"))});
}

void MainWindow::populateScreenerAssetCombo(const QString &preferredKey)
{
    // The keys stay fixed while only the shown labels follow the language. preferredKey is the key
    // handed on to be shown.
    refillKeyedCombo(
        screenerAssetCombo,
        {{QStringLiteral("all"),
          localizedText(QStringLiteral("All assets"), QStringLiteral("Todos os ativos"))},
         {QStringLiteral("br"), localizedText(QStringLiteral("Brazil"), QStringLiteral("Brasil"))},
         {QStringLiteral("us"), localizedText(QStringLiteral("US"), QStringLiteral("EUA"))},
         {QStringLiteral("crypto"), QStringLiteral("Crypto")},
         {QStringLiteral("forex"), QStringLiteral("Forex")}},
        preferredKey);
}

void MainWindow::populateScreenerScopeCombo(const QString &preferredKey)
{
    refillKeyedCombo(
        screenerScopeCombo,
        {{QStringLiteral("watchlist"), localizedText(QStringLiteral("Watchlist"), QStringLiteral("Lista"))},
         {QStringLiteral("universe"),
          localizedText(QStringLiteral("Full universe"), QStringLiteral("Universo completo"))}},
        preferredKey);
}
