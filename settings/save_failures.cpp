#include "settings/save_failures.h"

bool SaveFailureLatch::recordFailure(const QString &key, const SaveFailure &failure)
{
    const bool starts = !m_failing.contains(key);
    m_failing.insert(key, failure);
    m_order.removeOne(key);
    m_order.append(key);
    return starts;
}

void SaveFailureLatch::recordSuccess(const QString &key)
{
    m_failing.remove(key);
    m_order.removeOne(key);
}

bool SaveFailureLatch::isFailing(const QString &key) const
{
    return m_failing.contains(key);
}

std::optional<SaveFailure> SaveFailureLatch::latest() const
{
    if (m_order.isEmpty())
        return std::nullopt;
    return m_failing.value(m_order.constLast());
}
