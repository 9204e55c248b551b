/*
 * Keeps the main window's pacing state. Each provider key has a minimum spacing and an optional
 * cooldown, and each host has a wait taken from replies that ask the client to back off.
 * getFromHost sends a request only while its host is not waiting, and notes any new wait from the
 * reply before handing it on. Alpha Vantage replies are cached with any echoed key redacted, read
 * back only while fresh, and applied to the quote row as a delayed sample.
 */
#include "providers/provider_limits.h"
#include "providers/quote.h"
#include "providers/reply_cache.h"
#include "shell/main_window.h"

#include <QDateTime>
#include <QDeadlineTimer>

bool MainWindow::allowProviderRequest(const QString &key)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A missing entry reads as 0, so a key never used before and never cooled down is judged only
    // by the gate's rules against time zero.
    if (!providerGateAllows(now, providerLastRequestMs.value(key, 0), providerCooldownUntilMs.value(key, 0)))
        return false;
    // Stamped only when the call is allowed, so a refused call does not push the next allowed time
    // further out.
    providerLastRequestMs.insert(key, now);
    return true;
}

void MainWindow::setProviderCooldown(const QString &key, int seconds)
{
    providerCooldownUntilMs.insert(key, providerCooldownUntil(QDateTime::currentMSecsSinceEpoch(), seconds));
}

void MainWindow::clearProviderCooldown(const QString &key)
{
    providerCooldownUntilMs.remove(key);
}

void MainWindow::noteHostWait(Endpoint host, const ReplyAnswer &answer)
{
    const int seconds = hostWaitSeconds(answer.status, answer.headers, QDateTime::currentDateTimeUtc());
    // Zero or less means the reply asked for no wait, and any running wait is left as it is.
    if (seconds <= 0)
        return;
    // Read before hold: a reply that extends a running wait renews the deadline but is not logged
    // again.
    const bool waiting = hostWaitRemainingMs(host) > 0;
    hostWaits.hold(host, QDeadlineTimer::current().deadline(), seconds);
    // A wait is news once, when it starts; what each request held back by it meets is not.
    if (waiting)
        return;
    // A new wait clears the symbols already reported for this host, so each symbol's failure can
    // be logged once per wait.
    hostWaitNamedSymbols.remove(int(host));
    appendEventLog(localizedText(QStringLiteral("%1 asked to wait %2 s; nothing is sent to it until then"),
                                 QString::fromUtf8("%1 pediu para aguardar %2 s; nada é enviado até lá"))
                       .arg(hostDisplayName(host))
                       .arg(seconds));
}

qint64 MainWindow::hostWaitRemainingMs(Endpoint host) const
{
    return hostWaits.remainingMs(host, QDeadlineTimer::current().deadline());
}

QNetworkReply *MainWindow::getFromHost(Endpoint host, const QNetworkRequest &request, int limitMs,
                                       std::function<void(const ReplyAnswer &)> done)
{
    if (hostWaitRemainingMs(host) > 0) {
        // Never at once: a caller that falls back to its next request must have finished with this one.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(ReplyAnswer()); }, Qt::QueuedConnection);
        // Null tells the caller no reply is in flight to track or abort; the answer arrives later
        // through done.
        return nullptr;
    }
    QNetworkReply *reply = networkManager.get(request);
    awaitReply(reply, this, limitMs, [this, host, done = std::move(done)](const ReplyAnswer &answer) {
        noteHostWait(host, answer);
        done(answer);
    });
    return reply;
}

QString MainWindow::hostWaitText(qint64 remainingMs) const
{
    return localizedText(QStringLiteral("waiting %1 s"), QStringLiteral("aguardando %1 s"))
        .arg(waitSecondsLeft(remainingMs));
}

QString MainWindow::alphaVantageCacheWritePath(const QString &symbol) const
{
    return cacheDir() + QStringLiteral("/alpha_vantage/") + alphaVantageCacheFileName(symbol);
}

QString MainWindow::alphaVantageCacheReadPath(const QString &symbol) const
{
    return resolveSettingsPath(QStringLiteral("data/cache/alpha_vantage/") +
                                   alphaVantageCacheFileName(symbol),
                               alphaVantageCacheWritePath(symbol));
}

void MainWindow::writeAlphaVantageCache(const QString &symbol, const QByteArray &body)
{
    // Kept byte for byte, unless the provider echoed a key in it: no key is stored outside the key file.
    const QString text = QString::fromUtf8(body);
    const QString redacted = redactedText(text);
    // A cache that cannot be written only means the next throttled attempt finds nothing fresh.
    writeReplyCacheFile(alphaVantageCacheWritePath(symbol), redacted == text ? body : redacted.toUtf8());
}

bool MainWindow::readCachedReply(const QString &symbol)
{
    const std::optional<QByteArray> body = readFreshReplyCacheFile(
        alphaVantageCacheReadPath(symbol), QDateTime::currentDateTime(), kAlphaVantageCacheFreshSeconds);
    // A missing, stale or unreadable cache returns false, and the Alpha Vantage attempt then fails
    // as a local throttle.
    return body && applyAlphaVantageQuote(symbol, *body);
}

bool MainWindow::applyAlphaVantageQuote(const QString &symbol, const QByteArray &body)
{
    const std::optional<CachedAlphaVantageQuote> quote = readAlphaVantageCachedQuote(body);
    if (!quote)
        return false;
    Quote sample;
    sample.open = quote->open;
    sample.high = quote->high;
    sample.low = quote->low;
    sample.price = quote->price;
    sample.volume = quote->volume;
    sample.volumeSent = quote->volumeSent;
    sample.marketTime = quote->tradingDay;
    // Set only when the cache carried a trading day, which then stands as the sample's market
    // time.
    sample.marketDayOnly = quote->tradingDay.has_value();
    recordPolledQuote(symbol, sample);
    refreshRowFromCandles(symbol);
    updateQuoteRow(symbol, quote->price, quote->changePercent, QStringLiteral("Alpha Cache"),
                   QStringLiteral("cache"), QStringLiteral("cached/delayed"));
    return true;
}
