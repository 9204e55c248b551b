/*
 * Runs readLocalSettingsFile on a thread the constructor starts, handing it a callback that blocks
 * on a promise until giveSymbolRules, take or the destructor supplies the rules; the latter two
 * give defaults before joining, so the join cannot hang. m_read is read only after the join.
 */
#include "settings/local_settings_read_ahead.h"

#include <utility>

LocalSettingsReadAhead::LocalSettingsReadAhead(const QString &path, const QString &languageBefore)
{
    m_thread = std::thread([this, path, languageBefore, rules = m_rules.get_future()]() mutable {
        m_read = readLocalSettingsFile(path, languageBefore, [&rules]() { return rules.get(); });
    });
}

LocalSettingsReadAhead::~LocalSettingsReadAhead()
{
    giveSymbolRules(SymbolNormalization());
    if (m_thread.joinable())
        m_thread.join();
}

void LocalSettingsReadAhead::giveSymbolRules(const SymbolNormalization &rules)
{
    if (std::exchange(m_rulesGiven, true))
        return;
    m_rules.set_value(rules);
}

std::optional<LocalSettingsFileRead> LocalSettingsReadAhead::take()
{
    giveSymbolRules(SymbolNormalization());
    if (m_thread.joinable())
        m_thread.join();
    return std::exchange(m_read, std::nullopt);
}

void LocalSettingsReadAhead::letGo(LocalSettingsFileRead read)
{
    if (m_thread.joinable())
        m_thread.join();
    // m_thread is reused, so the reader is joined first; the destructor joins this freeing thread
    // too.
    m_thread = std::thread([doomed = std::move(read)]() mutable { doomed = LocalSettingsFileRead(); });
}
