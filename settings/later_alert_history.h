#pragma once

#include "alerts/price_alert.h"
#include "settings/json_file.h"
#include "watchlist/symbol_rules.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <future>
#include <mutex>
#include <thread>

// The alert history of a heavy user's settings file, read on a thread of its own after the rest of the
// file: months of history are most of the file, and the window is shown without waiting for them.
struct AlertHistoryRead
{
    bool readable = true;   // JSON, and an array or null (null holds nothing)
    bool wrongForm = false; // a record in the wrong form was left out
    QList<AlertHistoryEntry> history;
};
// Parses the history as it is constructed, then waits for the symbol rules (giveRules) to read its
// records. The destructor joins the thread and tells nobody.
class LaterAlertHistory
{
public:
    // `content` holds the whole file (kept for a copy if the history proves unreadable), `span` where
    // the history's value lies in it.
    LaterAlertHistory(QByteArray content, JsonMemberSpan span);
    ~LaterAlertHistory();
    LaterAlertHistory(const LaterAlertHistory &) = delete;
    LaterAlertHistory &operator=(const LaterAlertHistory &) = delete;

    // Given once; a later call does nothing.
    void giveRules(const SymbolNormalization &rules);
    // `notify` runs once the read is done: on the reader's thread, or at once on the caller's when it
    // is done already.
    void whenDone(std::function<void()> notify);
    // Waits for the read and hands it over, its records read by `rules`: read again from the text where
    // the reader had others (rules not given yet are given as the defaults, so that this never waits for
    // ever). Once.
    AlertHistoryRead take(const SymbolNormalization &rules);

    const QByteArray &content() const { return m_content; }

    // Runs on each reader's thread before it parses: tests hold a read here.
    static std::function<void()> beforeRead;

private:
    QByteArrayView text() const;

    QByteArray m_content;
    JsonMemberSpan m_span;
    std::mutex m_rulesMutex; // the rules may be given by the file's reader and taken by the window
    std::promise<SymbolNormalization> m_rules;
    bool m_rulesGiven = false;
    SymbolNormalization m_readBy;
    AlertHistoryRead m_read; // written by the thread until it is done
    std::mutex m_mutex;
    bool m_done = false;
    std::function<void()> m_notify;
    std::thread m_thread;
};
