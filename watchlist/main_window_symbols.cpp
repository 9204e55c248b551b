/*
 * MainWindow's symbol methods forward to free functions of the same names. normalizeSymbol and
 * symbolNormalization also hand over the window's cryptoBaseAssets and b3BaseSymbols, so their
 * results follow whatever those two sets hold when called.
 */
#include "shell/main_window.h"

#include "watchlist/builtin_universe.h"
#include "watchlist/symbol_rules.h"

QString MainWindow::normalizeSymbol(const QString &text) const
{
    // The leading "::" is required: unqualified lookup inside a member finds this member first,
    // and that overload takes one argument.
    return ::normalizeSymbol(text, cryptoBaseAssets, b3BaseSymbols);
}

SymbolNormalization MainWindow::symbolNormalization() const
{
    return SymbolNormalization{cryptoBaseAssets, b3BaseSymbols};
}

QString MainWindow::parseForexPair(const QString &text) const
{
    return ::parseForexPair(text);
}

bool MainWindow::isKnownCurrency(const QString &code) const
{
    return ::isKnownCurrency(code);
}

QString MainWindow::classifySymbol(const QString &symbol) const
{
    return ::classifySymbol(symbol);
}

QString MainWindow::assetClassKey(const QString &symbol) const
{
    return ::assetClassKey(symbol);
}

QString MainWindow::marketLabelForSymbol(const QString &symbol) const
{
    return ::marketLabelForSymbol(symbol);
}

QString MainWindow::forexDisplayName(const QString &symbol) const
{
    return ::forexDisplayName(symbol);
}

QStringList MainWindow::defaultSymbolUniverse() const
{
    return builtinSymbolUniverse();
}
