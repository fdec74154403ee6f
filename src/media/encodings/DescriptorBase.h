#pragma once

#include <QString>
#include <QVariant>

namespace Media {

// The container-level metadata of a stream: the MXF essence descriptor in JSON form and the
// ids of the packages that hold the stream.
class DescriptorBase
{
public:
    DescriptorBase() = default;
    DescriptorBase(const DescriptorBase &) = default;
    DescriptorBase &operator=(const DescriptorBase &) = default;
    virtual ~DescriptorBase();

    // A map with "mxf_descriptor_data" and, when any id is set, "mob_ids".
    virtual QVariant toJSON() const;

    // True once MXF data has been set.
    bool isValid() const { return !m_mxfData.isNull(); }

    QVariant mxfData() const { return m_mxfData; }
    QString masterMobId() const { return m_masterMobId; }
    QString fileMobId() const { return m_fileMobId; }
    QString sourceMobId() const { return m_sourceMobId; }

    void setMxfData(const QVariant &data) { m_mxfData = data; }
    void setMasterMobId(const QString &id) { m_masterMobId = id; }
    void setFileMobId(const QString &id) { m_fileMobId = id; }
    void setSourceMobId(const QString &id) { m_sourceMobId = id; }

    // Records where the essence starts as "dataOffset", unless the data already holds one.
    void setEssenceStart(qint64 offset);

private:
    QVariant m_mxfData;
    QString m_masterMobId;
    QString m_fileMobId;
    QString m_sourceMobId;
};

} // namespace Media
