#pragma once

#include "records/ingestserver/ChannelData.h"

#include <QColor>
#include <QDebug>
#include <QList>
#include <QString>
#include <QVariant>

namespace Ingest {

// A named, coloured group of channels with a clip-name template for its recordings.
class ChannelGroupData
{
public:
    ChannelGroupData() = default;
    ChannelGroupData(const QString &label, const QColor &color, const QString &clipNameTemplate);

    int databaseID() const { return m_databaseID; }
    void setDatabaseID(int id) { m_databaseID = id; }
    QString label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    // Handed to and from the server as it is.
    QString clipNameTemplate() const { return m_clipNameTemplate; }
    void setClipNameTemplate(const QString &text) { m_clipNameTemplate = text; }
    QList<ChannelData> channelList() const { return m_channelList; }
    void setChannelList(const QList<ChannelData> &channels) { m_channelList = channels; }

    bool isValid() const { return m_databaseID > 0; }
    QVariant toJSON() const;
    // Channels read are appended to those the group already holds.
    bool fromJSON(const QVariant &value);

private:
    int m_databaseID = -1;
    QString m_label;
    QColor m_color;
    QString m_clipNameTemplate;
    QList<ChannelData> m_channelList;
};

// One channel's clip name in the server's answer for a channel group.
class ChannelGroupClipData
{
public:
    quint32 channelID() const { return m_channelID; }
    void setChannelID(quint32 id) { m_channelID = id; }
    QString clipName() const { return m_clipName; }
    void setClipName(const QString &name) { m_clipName = name; }

    // The default id (all bits set) passes; only 0 is no channel.
    bool isValid() const { return m_channelID != 0 && !m_clipName.isEmpty(); }
    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);

private:
    quint32 m_channelID = quint32(-1);
    QString m_clipName;
};

// Both write nothing: groups are not logged.
QDebug operator<<(QDebug debug, const ChannelGroupData &group);
QDebug operator<<(QDebug debug, const ChannelGroupClipData &clip);

} // namespace Ingest
