#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <functional>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

// File permissions do not hold for root, yet a test of a folder that cannot be written must see them
// hold. Run as root, this takes a plain user's effective ids until it goes, first giving that user the
// files below `home`: the process's checks on files are then made as that user's. Run as anyone else, it
// changes nothing and is active at once. The real ids stay root's, so the ids can be taken back.
class PlainUser
{
public:
    explicit PlainUser(const QString &home)
    {
        if (::geteuid() != 0) {
            m_active = true;
            return;
        }
        constexpr uid_t kNobody = 65534;
        if (!giveTree(home, kNobody))
            return;
        if (::setegid(kNobody) != 0)
            return;
        if (::seteuid(kNobody) != 0) {
            (void)::setegid(0);
            return;
        }
        m_switched = true;
        m_active = true;
    }
    ~PlainUser()
    {
        if (m_switched) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    PlainUser(const PlainUser &) = delete;
    PlainUser &operator=(const PlainUser &) = delete;

    bool isActive() const { return m_active; }

    // For a program started while this is active (QProcess::setChildProcessModifier): the child becomes
    // that user for good, real ids and groups too, as a program that user starts is (Qt refuses to run
    // with the real and effective ids apart). Run as anyone but root, the child is left as it is.
    std::function<void()> childModifier() const
    {
        if (!m_switched)
            return [] {};
        return [] {
            const uid_t user = ::geteuid();
            const gid_t group = ::getegid();
            if (::seteuid(0) != 0 || ::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
                ::setresuid(user, user, user) != 0)
                ::_exit(125);
        };
    }

private:
    static bool giveTree(const QString &root, uid_t user)
    {
        if (::chown(QFile::encodeName(root).constData(), user, user) != 0)
            return false;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (::lchown(QFile::encodeName(it.next()).constData(), user, user) != 0)
                return false;
        }
        return true;
    }

    bool m_active = false;
    bool m_switched = false;
};
