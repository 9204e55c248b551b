/*
 * Builds the completion list from the universe's symbols and appends the caller's listed-mark to a
 * suggestion's displayed text only, leaving every other role as the plain entry.
 */
#include "watchlist/completion_model.h"
#include "watchlist/symbol_universe.h"

SymbolCompletionModel::SymbolCompletionModel(std::function<QString(const QString &)> listedMark,
                                             QObject *parent)
    : QStringListModel(parent), m_listedMark(std::move(listedMark))
{
}

void SymbolCompletionModel::setSymbols(const QStringList &symbols)
{
    QStringList entries;
    entries.reserve(symbols.size());
    for (const QString &symbol : symbols)
        entries.append(completionEntry(symbol));
    // m_symbols stays row-aligned with the entries, so data() can find the symbol behind a row.
    m_symbols = symbols;
    setStringList(entries);
}

QVariant SymbolCompletionModel::data(const QModelIndex &index, int role) const
{
    const QVariant entry = QStringListModel::data(index, role);
    // Only DisplayRole is marked; other roles, rows past m_symbols, and a missing callback return
    // the plain entry.
    if (role != Qt::DisplayRole || !m_listedMark || !index.isValid() || index.row() >= m_symbols.size())
        return entry;
    const QString mark = m_listedMark(m_symbols.at(index.row()));
    return mark.isEmpty() ? entry : QVariant(entry.toString() + mark);
}
