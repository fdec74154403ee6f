#pragma once

#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

class QDataStream;

namespace Ingest {

// What a user holds a source for; the client acquires and releases with no uses at all.
enum SourceUse : qint32 {
    SourceUseNone = 0,
    SourceUseClient = 1,
    SourceUseServer = 2,
};
Q_DECLARE_FLAGS(SourceUses, SourceUse)
using SourceUseList = QList<SourceUse>;

// One holding of one source (by its input-module id) by one user on one channel.
struct AcquiredSource
{
    AcquiredSource() = default;
    AcquiredSource(const QString &user, int channel, const QUuid &id, SourceUses acquiredFor);

    QString user;
    int channel = -1;
    QUuid id;
    SourceUses acquiredFor;

    // "user", "channel", "id" (without braces) and "acquired_for".
    QVariant toJSON() const;
    // The server names the id "input_id" (not "id"); missing keys give what an empty value
    // converts to (channel 0).
    static AcquiredSource fromJSON(const QVariant &value);

    bool operator==(const AcquiredSource &other) const
    {
        return user == other.user && channel == other.channel && id == other.id && acquiredFor == other.acquiredFor;
    }
    bool operator!=(const AcquiredSource &other) const { return !(*this == other); }
};

using AcquiredSourceList = QList<AcquiredSource>;

QDataStream &operator<<(QDataStream &stream, const SourceUse &use);
QDataStream &operator>>(QDataStream &stream, SourceUse &use);
QDataStream &operator<<(QDataStream &stream, const SourceUses &uses);
QDataStream &operator>>(QDataStream &stream, SourceUses &uses);
// Qt's list form; a count the bytes left cannot hold is refused before anything is read.
QDataStream &operator<<(QDataStream &stream, const SourceUseList &uses);
QDataStream &operator>>(QDataStream &stream, SourceUseList &uses);
// The user, the channel, the id and the uses.
QDataStream &operator<<(QDataStream &stream, const AcquiredSource &source);
QDataStream &operator>>(QDataStream &stream, AcquiredSource &source);
// A signed count, then the records. A read appends to the list; a count of 0 or less reads
// nothing, one the bytes left cannot hold nothing either (and is corrupt data).
QDataStream &operator<<(QDataStream &stream, const AcquiredSourceList &sources);
QDataStream &operator>>(QDataStream &stream, AcquiredSourceList &sources);

} // namespace Ingest

Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::SourceUses)
Q_DECLARE_METATYPE(Ingest::SourceUse)
Q_DECLARE_METATYPE(Ingest::AcquiredSource)
