#pragma once

#include "records/ingestjobs/JobSourceData.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

class QDebug;

namespace Ingest {

// One channel of one ingest server that a job occupies, with the sources that feed it.
class JobChannelData
{
public:
    JobChannelData() = default;

    int databaseID() const { return m_databaseID; }
    void setDatabaseID(int id) { m_databaseID = id; }
    // Absent until set: position 0 is a position.
    Maybe<unsigned int> channelPosition() const { return m_channelPosition; }
    void setChannelPosition(unsigned int position) { m_channelPosition.set(position); }
    QUuid serverID() const { return m_serverID; }
    void setServerID(const QUuid &id) { m_serverID = id; }
    QString channelName() const { return m_channelName; }
    void setChannelName(const QString &name) { m_channelName = name; }
    QString customName() const { return m_customName; }
    void setCustomName(const QString &name) { m_customName = name; }
    const QList<JobSourceData> &sources() const { return m_sources; }
    QList<JobSourceData> &sources() { return m_sources; }
    void setSources(const QList<JobSourceData> &sources) { m_sources = sources; }
    void addSource(const JobSourceData &source) { m_sources << source; }

    // A server.
    bool isValid() const { return !m_serverID.isNull(); }

    // The position travels only for a channel the server does not know yet (no database id).
    QVariant toJSON() const;
    // Not reset first: keys read only when there leave their members alone. Always true.
    bool fromJSON(const QVariant &value);

private:
    int m_databaseID = -1;
    Maybe<unsigned int> m_channelPosition;
    QUuid m_serverID;
    QString m_channelName;
    QString m_customName;
    QList<JobSourceData> m_sources;
};

// Writes nothing: the channel's JSON is long, and the job's debug output has no use for it.
QDebug &operator<<(QDebug &debug, const JobChannelData &channel);

} // namespace Ingest
