#pragma once

#include "records/ingestserver/AcquiredSource.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace Ingest {

// One user and every source that user holds, at most one entry per source and channel.
class SourceUser
{
public:
    explicit SourceUser(const QString &username);

    QString username() const { return m_username; }
    QList<AcquiredSource> sources() const { return m_sources; }

    // The first entry of the source, whatever its channel: its uses, its channel (-1 without).
    SourceUses sourceUses(const QUuid &id) const;
    int sourceChannel(const QUuid &id) const;
    QSet<QUuid> usedSources() const;
    // The entries holding every bit of the use; for 0 those with no uses.
    QSet<QUuid> usedSources(SourceUse use) const;

    // Adds the uses to the entry of that source and channel, or makes one.
    void acquire(const QUuid &id, int channel, SourceUses uses);
    // Clears the uses of the first entry of that source and channel (-1: any channel); an entry
    // left without uses goes.
    void release(const QUuid &id, int channel, SourceUses uses);

    // By name alone.
    bool operator==(const SourceUser &other) const { return m_username == other.m_username; }
    bool operator!=(const SourceUser &other) const { return !(*this == other); }

private:
    QString m_username;
    QList<AcquiredSource> m_sources;
};

// Acquires for the first holder of that name, added when there is none. Always true.
bool acquireSource(QList<SourceUser> &users, const QString &username, int channel, const QUuid &id, SourceUse use);
// Releases for every holder of that name that uses the source; whether any did.
bool releaseSource(QList<SourceUser> &users, const QString &username, int channel, const QUuid &id, SourceUse use);

} // namespace Ingest
