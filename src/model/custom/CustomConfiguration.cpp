/*
 * Answers questions about one metadata template from a record held in memory. The constructor that
 * takes an id fills the record through QormAPI, the others copy a given record or start with a
 * default one, and the queries read it without another QormAPI call. Changes made through
 * setFields or the writable groups() go into this object's record.
 */
#include "model/custom/CustomConfiguration.h"

#include "records/mediaspaces/MediaSpaceData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QDebug>

namespace Qorm {

CustomConfiguration::CustomConfiguration() = default;

CustomConfiguration::CustomConfiguration(int id)
    : m_data(QormAPI::getCustomMetaDataConfiguration(id, true))
{
}

CustomConfiguration::CustomConfiguration(const CustomMetaDataConfigurationData &data)
    : m_data(data)
{
}

CustomConfiguration::~CustomConfiguration() = default;

bool CustomConfiguration::operator==(const CustomConfiguration &other) const
{
    // Two snapshots of one template are equal even when their fields differ.
    return id() == other.id();
}

bool CustomConfiguration::isValid() const
{
    return m_data.isValid();
}

int CustomConfiguration::id() const
{
    return m_data.id();
}

QString CustomConfiguration::name() const
{
    return m_data.name();
}

const CustomMetaDataConfigurationData &CustomConfiguration::data() const
{
    return m_data;
}

QList<CustomMetaDataFieldData> CustomConfiguration::fields() const
{
    return m_data.fields();
}

QList<CustomMetaDataFieldData> CustomConfiguration::fields(CustomMetaDataFieldData::Extends extends) const
{
    return m_data.fieldsThatExtend(extends);
}

QList<CustomMetaDataFieldData> CustomConfiguration::requiredFields(CustomMetaDataFieldData::Extends extends) const
{
    QList<CustomMetaDataFieldData> required;
    for (const CustomMetaDataFieldData &field : m_data.fieldsThatExtend(extends)) {
        if (field.isRequiredField())
            required << field;
    }
    return required;
}

void CustomConfiguration::setFields(const QList<CustomMetaDataFieldData> &fields)
{
    m_data.setFields(fields);
}

CustomMetaDataFieldData CustomConfiguration::matchingField(const CustomMetaDataFieldData &field) const
{
    for (const CustomMetaDataFieldData &own : m_data.fields()) {
        // Ids decide, so a record with an outdated name still finds its field; the first match is
        // returned.
        if (own.customFieldID() == field.customFieldID())
            return own;
    }
    return CustomMetaDataFieldData();
}

const QList<CustomMetaDataUIGroupData> &CustomConfiguration::groups() const
{
    return m_data.uiGrouping();
}

QList<CustomMetaDataUIGroupData> &CustomConfiguration::groups()
{
    // A reference into m_data: what the caller changes here is changed in the record that data()
    // returns.
    return m_data.uiGrouping();
}

bool CustomConfiguration::isFormatEnabled(Qorm::Wrapper wrapper, const QString &username) const
{
    // No list means no restriction, but a list that is set and empty enables no format, since the
    // loop then finds nothing.
    if (!m_data.codecs())
        return true;
    for (const Ingest::Codec &codec : m_data.codecs().value()) {
        if (codec.wrapper() == wrapper && codec.name() == username)
            return true;
    }
    return false;
}

bool CustomConfiguration::isMediaSpaceEnabled(const MediaSpaceData &space) const
{
    if (!m_data.spaces())
        return true;
    // Here too, a list that is set but empty enables nothing.
    return m_data.spaces().value().contains(space.mediaSpaceUUID());
}

QDebug operator<<(QDebug debug, const CustomConfiguration &configuration)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "CustomConfiguration(" << static_cast<const void *>(&configuration) << ", "
                    << configuration.name() << ", " << configuration.id() << ')';
    return debug;
}

} // namespace Qorm
