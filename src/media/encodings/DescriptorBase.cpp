/*
 * Builds the JSON view of a stream's MXF descriptor and package ids, and adds the essence offset
 * to that descriptor.
 */
#include "media/encodings/DescriptorBase.h"

#include <QVariantMap>

namespace Media {

DescriptorBase::~DescriptorBase() = default;

QVariant DescriptorBase::toJSON() const
{
    QVariantMap json;
    // Inserted even when no data is set, so the key then holds a null value.
    json.insert(QStringLiteral("mxf_descriptor_data"), m_mxfData);
    QVariantMap ids;
    if (!m_masterMobId.isNull())
        ids.insert(QStringLiteral("master_mob_id"), m_masterMobId);
    if (!m_fileMobId.isNull())
        ids.insert(QStringLiteral("file_mob_id"), m_fileMobId);
    if (!m_sourceMobId.isNull())
        ids.insert(QStringLiteral("source_mob_id"), m_sourceMobId);
    if (!ids.isEmpty())
        json.insert(QStringLiteral("mob_ids"), ids);
    return json;
}

void DescriptorBase::setEssenceStart(qint64 offset)
{
    if (!isValid())
        return;
    QVariantMap map = m_mxfData.toMap();
    if (map.contains(QStringLiteral("dataOffset")))
        return;
    map.insert(QStringLiteral("dataOffset"), offset);
    // toMap() returned a copy, so the edited map has to be stored back.
    m_mxfData = map;
}

} // namespace Media
