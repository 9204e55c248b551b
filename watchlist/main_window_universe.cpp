#include "app/endpoints.h"
#include "providers/reply_deadline.h"
#include "providers/reply_drop.h"
#include "settings/config_paths.h"
#include "shell/main_window.h"
#include "watchlist/completion_model.h"
#include "watchlist/symbol_rules.h"
#include "watchlist/symbol_universe.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkReply>
#include <QStringListModel>

namespace {
// The direct requests outside the fetchers introduce themselves with their own agent.
const QByteArray kDirectUserAgent = QByteArrayLiteral("MURVEX_TERMINAL/0.1 Qt");

// Enter on a suggestion reached with the arrows. Left to the completer, the box's Return adds the symbol
// and empties the box, and only then does the completer write the suggestion back into it: the box kept
// "AMZN  (US)" and a second Enter did nothing. Here the suggestion is taken first and the box's own
// Return then adds it, so an added symbol leaves the box empty as a typed one does.
class TakeSuggestionOnEnter : public QObject
{
public:
    TakeSuggestionOnEnter(QCompleter *completer, QLineEdit *box)
        : QObject(completer), m_completer(completer), m_box(box)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_completer->popup() || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        const QModelIndex taken = m_completer->popup()->currentIndex();
        if (!taken.isValid())
            return false; // nothing highlighted: the typed text is what Enter adds
        m_box->setText(taken.data(m_completer->completionRole()).toString());
        m_completer->popup()->hide();
        QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(m_box, &press);
        return true;
    }

private:
    QCompleter *m_completer;
    QLineEdit *m_box; // the completer is the box's child, so the box outlives this filter
};
} // namespace

void MainWindow::setupCompleter()
{
    symbolUniverse.clear();
    symbolUniverseMembers.clear();
    appendNewUniverseSymbols(symbolUniverse, symbolUniverseMembers, defaultSymbolUniverse());
    appendNewUniverseSymbols(symbolUniverse, symbolUniverseMembers, loadUniverseSymbols());
    sortUniverse(symbolUniverse);
    b3BaseSymbols = b3BaseSymbolsFrom(symbolUniverse);

    if (!symbolInput)
        return;
    completerModel = new SymbolCompletionModel(
        [this](const QString &symbol) {
            return findSymbolRow(symbol) >= 0 ? localizedText(QString::fromUtf8("  · already listed"),
                                                              QString::fromUtf8("  · já na lista"))
                                              : QString();
        },
        symbolInput);
    refreshCompleterModel();
    auto *completer = new QCompleter(completerModel, symbolInput);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->popup()->setObjectName(QStringLiteral("symbolSuggestions"));
    symbolInput->setCompleter(completer);
    completer->popup()->installEventFilter(new TakeSuggestionOnEnter(completer, symbolInput));
}

QStringList MainWindow::universeSearchDirs() const
{
    // Taken where relative legacy paths are: the program's own directory, never the working directory.
    return universeDirectoriesFor(legacyBaseDirectory());
}

QStringList MainWindow::loadUniverseSymbols() const
{
    return readUniverseFiles(universeSearchDirs());
}

void MainWindow::loadSymbolClassifications()
{
    const QMap<QString, QString> sectors =
        readClassificationFile(findClassificationFile(universeSearchDirs()));
    for (auto it = sectors.constBegin(); it != sectors.constEnd(); ++it)
        sectorBySymbol.insert(it.key(), it.value());
}

void MainWindow::mergeIntoUniverse(const QStringList &symbols)
{
    if (appendNewUniverseSymbols(symbolUniverse, symbolUniverseMembers, symbols) == 0)
        return;
    sortUniverse(symbolUniverse);
    refreshCompleterModel();
}

void MainWindow::refreshCompleterModel()
{
    if (!completerModel)
        return;
    completerModel->setSymbols(symbolUniverse);
}

void MainWindow::requestCryptoUniverse()
{
    QNetworkRequest request(endpointUrl(Endpoint::BinanceRest, QStringLiteral("/api/v3/exchangeInfo")));
    // A stalled list must end like a stalled quote: it holds a connection to the exchange's host.
    request.setTransferTimeout(quoteTransferLimitMs);
    getFromHost(Endpoint::BinanceRest, request, replyDeadlines.symbolListMs,
                [this](const ReplyAnswer &answer) { onCryptoUniverseReply(answer); });
}

void MainWindow::onCryptoUniverseReply(const ReplyAnswer &answer)
{
    if (answer.failed)
        return;
    const CryptoExchangeList list = parseCryptoExchangeList(answer.body);
    // One malformed or empty reply must not replace a good list: normalisation would lose every base.
    if (list.wellFormed && !list.pairs.isEmpty()) {
        cryptoBaseAssets = list.bases;
        mergeIntoUniverse(list.pairs);
    }
    appendEventLog(localizedText(QStringLiteral("Crypto universe loaded: %1 Binance USDT pairs"),
                                 QStringLiteral("Universo crypto carregado: %1 pares USDT Binance"))
                       .arg(list.pairs.size()));
}

void MainWindow::requestSymbolSearch(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 2)
        return;
    const QString guess = guessedB3Symbol(trimmed);
    if (!guess.isEmpty())
        mergeIntoUniverse({guess});
    // The search shares its host with the Yahoo quotes and charts, and that host has only a few
    // connections: searches left pending while the user types would hold them all and starve the
    // quotes. Only the newest text matters, so the previous search ends here, and a stalled one ends at
    // the fetchers' transfer limit.
    abortSymbolSearch();
    QNetworkRequest request(symbolSearchUrl(endpointBase(Endpoint::Yahoo), trimmed));
    request.setHeader(QNetworkRequest::UserAgentHeader, kDirectUserAgent);
    request.setTransferTimeout(quoteTransferLimitMs);
    // A search its host's wait held back sends nothing, and its failed answer must not forget a newer
    // search in flight by then: only the search's own reply is forgotten.
    const auto sent = std::make_shared<QPointer<QNetworkReply>>();
    *sent = getFromHost(Endpoint::Yahoo, request, replyDeadlines.quoteMs,
                        [this, sent](const ReplyAnswer &answer) {
                            if (symbolSearchReply == *sent)
                                symbolSearchReply = nullptr;
                            onSymbolSearchReply(answer);
                        });
    symbolSearchReply = *sent;
}

void MainWindow::abortSymbolSearch()
{
    QNetworkReply *reply = symbolSearchReply;
    symbolSearchReply = nullptr;
    if (!reply)
        return;
    // An ended search has nothing to merge. Its handler has not begun (it clears this pointer first),
    // so the reply can be dropped like any other request nobody waits for.
    dropReply(reply, this);
}

void MainWindow::onSymbolSearchReply(const ReplyAnswer &answer)
{
    // Only the newest search is ever in flight: any earlier one was dropped when this one left.
    if (answer.failed)
        return;
    mergeIntoUniverse(parseSymbolSearchReply(answer.body));
}
