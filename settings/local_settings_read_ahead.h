#pragma once

#include "settings/local_settings_file.h"
#include "watchlist/symbol_rules.h"

#include <QString>

#include <future>
#include <optional>
#include <thread>

// The settings file read on a thread of its own while the window is built: months of records make it
// megabytes of JSON, and parsing it is most of what a heavy user's start waits for. It starts as it is
// constructed, parses the file, then waits for the symbol rules (giveSymbolRules) to read the records as
// the loader takes them (readLocalSettingsFile). The destructor joins whatever still runs.
class LocalSettingsReadAhead
{
public:
    // `languageBefore`: the window's language before the file is applied.
    LocalSettingsReadAhead(const QString &path, const QString &languageBefore);
    ~LocalSettingsReadAhead();
    LocalSettingsReadAhead(const LocalSettingsReadAhead &) = delete;
    LocalSettingsReadAhead &operator=(const LocalSettingsReadAhead &) = delete;

    // Given once; a later call does nothing.
    void giveSymbolRules(const SymbolNormalization &rules);
    // Waits for the read and hands it over, once; nothing after that. Rules not yet given are given as
    // the defaults, so that this never waits for ever: the loader then sees that the records were read
    // by other rules than its own.
    std::optional<LocalSettingsFileRead> take();
    // Lets go of what was read (the parsed file is tens of megabytes in memory) on the reader's thread,
    // so that freeing it does not hold up the caller.
    void letGo(LocalSettingsFileRead read);

private:
    std::promise<SymbolNormalization> m_rules;
    bool m_rulesGiven = false;
    std::optional<LocalSettingsFileRead> m_read; // written by the thread until it is joined
    std::thread m_thread;
};
