#pragma once

#include <QStringListModel>

#include <functional>

// The symbol box's suggestions: one completion entry (completionEntry) per universe symbol. A suggestion
// for a symbol the watchlist already lists shows a mark after its entry; the text a suggestion writes
// into the box, and the text typing is matched against, stay the plain entry, so picking it gives the
// symbol as before.
class SymbolCompletionModel : public QStringListModel
{
public:
    // `listedMark` gives the mark a symbol's suggestion shows, empty for a symbol not listed. It is asked
    // as a suggestion is drawn, so the marks follow the watchlist and the language without a rebuild.
    SymbolCompletionModel(std::function<QString(const QString &)> listedMark, QObject *parent);

    // The universe's symbols, in the order their entries are suggested.
    void setSymbols(const QStringList &symbols);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_symbols;
    std::function<QString(const QString &)> m_listedMark;
};
