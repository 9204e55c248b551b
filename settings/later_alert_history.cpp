/*
 * Reads the alert history's part of a settings file on a thread the constructor starts: the thread
 * parses the JSON value at the span, blocks on a promise until the symbol rules come, reads the
 * records by them, then publishes the result under m_mutex and runs the callback whenDone left, if
 * any. giveRules keeps the promise to one value; the destructor and take both give default rules
 * before joining, so a join never waits on rules that never come. take reads the text again when
 * the caller's rules differ from those the thread used.
 */
#include "settings/later_alert_history.h"

#include <QJsonArray>

#include <utility>

namespace {
AlertHistoryRead alertHistoryFromValue(const std::optional<QJsonValue> &value,
                                       const SymbolNormalizer &normalize)
{
    AlertHistoryRead read;
    // Unparsable text gives no value; that, or a value neither array nor null, is unreadable,
    // while null reads as an empty history.
    if (!value || (!value->isArray() && !value->isNull())) {
        read.readable = false;
        return read;
    }
    int wrongForm = 0;
    read.history = alertHistoryFromJson(value->toArray(), normalize, &wrongForm);
    read.wrongForm = wrongForm > 0;
    return read;
}
} // namespace

std::function<void()> LaterAlertHistory::beforeRead;

LaterAlertHistory::LaterAlertHistory(QByteArray content, JsonMemberSpan span)
    : m_content(std::move(content)), m_span(span)
{
    m_thread = std::thread([this, rules = m_rules.get_future(), hold = beforeRead]() mutable {
        if (hold)
            hold();
        AlertHistoryRead read;
        {
            // The parsed history is let go here, on this thread: tens of thousands of values.
            const std::optional<QJsonValue> value = parseJsonValue(text());
            m_readBy = rules.get();
            read = alertHistoryFromValue(value, m_readBy);
        }
        std::function<void()> notify;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_read = std::move(read);
            m_done = true;
            // Taken out under the lock but run after it is released, so the callback never runs
            // holding m_mutex.
            notify = std::exchange(m_notify, nullptr);
        }
        if (notify)
            notify();
    });
}

LaterAlertHistory::~LaterAlertHistory()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_notify = nullptr;
    }
    giveRules(SymbolNormalization());
    if (m_thread.joinable())
        m_thread.join();
}

void LaterAlertHistory::giveRules(const SymbolNormalization &rules)
{
    const std::lock_guard<std::mutex> lock(m_rulesMutex);
    if (std::exchange(m_rulesGiven, true))
        return;
    m_rules.set_value(rules);
}

void LaterAlertHistory::whenDone(std::function<void()> notify)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_done) {
            m_notify = std::move(notify);
            return;
        }
    }
    if (notify)
        notify();
}

AlertHistoryRead LaterAlertHistory::take(const SymbolNormalization &rules)
{
    giveRules(SymbolNormalization());
    if (m_thread.joinable())
        m_thread.join();
    if (m_readBy != rules)
        return alertHistoryFromValue(parseJsonValue(text()), rules);
    return std::exchange(m_read, AlertHistoryRead());
}

QByteArrayView LaterAlertHistory::text() const
{
    return QByteArrayView(m_content.constData() + m_span.begin, m_span.end - m_span.begin);
}
