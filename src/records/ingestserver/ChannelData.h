#pragma once

#include "records/ingest/ChannelData.h"

#include <QDebug>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Ingest {

// A recording channel as the ingest server describes it: the record's id, server and name,
// plus the channel groups it belongs to and its inputs and outputs. Its JSON form is the
// ingest server's, not the record base's.
class ChannelData : public Qorm::ChannelData
{
public:
    ChannelData() = default;
    ChannelData(const ChannelData &) = default;
    ChannelData &operator=(const ChannelData &) = default;
    ~ChannelData() override;

    QList<int> channelGroups() const { return m_channelGroups; }
    void setChannelGroups(const QList<int> &groups) { m_channelGroups = groups; }
    QList<QUuid> inputs() const { return m_inputs; }
    void setInputs(const QList<QUuid> &inputs) { m_inputs = inputs; }
    QList<QString> outputs() const { return m_outputs; }
    void setOutputs(const QList<QString> &outputs) { m_outputs = outputs; }

    // A channel needs its id on the server and the server's UUID.
    bool isValid() const override;
    QVariant toJSON() const override;
    bool fromJSON(const QVariant &value) override;

private:
    QList<int> m_channelGroups;
    QList<QUuid> m_inputs;
    QList<QString> m_outputs;
};

// Writes nothing: channels are not logged.
QDebug operator<<(QDebug debug, const ChannelData &channel);

} // namespace Ingest
