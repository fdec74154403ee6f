/*
 * Records which user holds which source, on which channel and for which uses. The free functions
 * find the user by name in a list and hand over to SourceUser, which merges uses into an entry on
 * acquire and clears them on release. Uses are bit flags, not counts: acquiring the same use twice
 * is undone by one release.
 */
#include "records/ingestserver/SourceUser.h"

#include <algorithm>

namespace Ingest {

SourceUser::SourceUser(const QString &username)
    : m_username(username)
{
}

SourceUses SourceUser::sourceUses(const QUuid &id) const
{
    for (const AcquiredSource &source : m_sources) {
        if (source.id == id)
            return source.acquiredFor;
    }
    return SourceUses();
}

// Unlike sourceUses, which gives no uses both for an unknown source and for an entry without uses,
// this tells them apart when the entry has a real channel.
int SourceUser::sourceChannel(const QUuid &id) const
{
    for (const AcquiredSource &source : m_sources) {
        if (source.id == id)
            return source.channel;
    }
    return -1;
}

QSet<QUuid> SourceUser::usedSources() const
{
    QSet<QUuid> ids;
    for (const AcquiredSource &source : m_sources)
        ids.insert(source.id);
    return ids;
}

QSet<QUuid> SourceUser::usedSources(SourceUse use) const
{
    QSet<QUuid> ids;
    for (const AcquiredSource &source : m_sources) {
        // Zero needs its own test because (x & 0) == 0 holds for any entry. For a use with bits 1
        // and 2, an entry holding only 1 gives 1, not 3, and is left out.
        const bool held
            = use == SourceUseNone ? source.acquiredFor == SourceUses() : (source.acquiredFor & use) == SourceUses(use);
        if (held)
            ids.insert(source.id);
    }
    return ids;
}

void SourceUser::acquire(const QUuid &id, int channel, SourceUses uses)
{
    for (AcquiredSource &source : m_sources) {
        if (source.id == id && source.channel == channel) {
            source.acquiredFor |= uses;
            return;
        }
    }
    m_sources.append(AcquiredSource(m_username, channel, id, uses));
}

void SourceUser::release(const QUuid &id, int channel, SourceUses uses)
{
    for (int i = 0; i < m_sources.size(); ++i) {
        AcquiredSource &source = m_sources[i];
        if (source.id != id || (channel != -1 && source.channel != channel))
            continue;
        source.acquiredFor &= ~uses;
        if (source.acquiredFor == SourceUses())
            m_sources.removeAt(i);
        // Returning at once matters after removeAt: the reference is no longer valid and later
        // entries have moved down by one.
        return;
    }
}

bool acquireSource(QList<SourceUser> &users, const QString &username, int channel, const QUuid &id, SourceUse use)
{
    auto holder = std::find_if(
        users.begin(), users.end(), [&username](const SourceUser &user) { return user.username() == username; });
    if (holder == users.end()) {
        users.append(SourceUser(username));
        // Appending may move the list's storage, so the old iterator is replaced by one to the new
        // last element.
        holder = users.end() - 1;
    }
    holder->acquire(id, channel, use);
    return true;
}

bool releaseSource(QList<SourceUser> &users, const QString &username, int channel, const QUuid &id, SourceUse use)
{
    bool released = false;
    for (SourceUser &user : users) {
        // Uses are tested before the release, since release may remove the entry that proves them.
        if (user.username() == username && user.sourceUses(id) != SourceUses()) {
            user.release(id, channel, use);
            released = true;
        }
    }
    return released;
}

} // namespace Ingest
