#pragma once

#include "records/ingestserver/OutputFormat.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"

#include <QList>

class QDebug;

namespace Qorm {

class MediaSpaceData;

// A metadata template as the program reads it: the custom fields a user works with, their UI
// groups and required flags, and the output formats and media spaces it is restricted to. A
// snapshot of the service at the time of the fetch; whoever follows the current template
// builds a new one when it changes. No locking: used on the thread that built it.
class CustomConfiguration
{
public:
    CustomConfiguration();
    // Fetched with its fields sorted; invalid when the fetch fails.
    explicit CustomConfiguration(int id);
    explicit CustomConfiguration(const CustomMetaDataConfigurationData &data);
    virtual ~CustomConfiguration();

    CustomConfiguration(const CustomConfiguration &) = default;
    CustomConfiguration &operator=(const CustomConfiguration &) = default;

    // By configuration id alone.
    bool operator==(const CustomConfiguration &other) const;
    bool operator!=(const CustomConfiguration &other) const { return !(*this == other); }

    bool isValid() const;
    int id() const;
    QString name() const;
    const CustomMetaDataConfigurationData &data() const;
    // In template order.
    QList<CustomMetaDataFieldData> fields() const;
    QList<CustomMetaDataFieldData> fields(CustomMetaDataFieldData::Extends extends) const;
    QList<CustomMetaDataFieldData> requiredFields(CustomMetaDataFieldData::Extends extends) const;
    // Local only: nothing is written.
    void setFields(const QList<CustomMetaDataFieldData> &fields);
    // The template's field with the same custom field id; an invalid record when none.
    CustomMetaDataFieldData matchingField(const CustomMetaDataFieldData &field) const;
    const QList<CustomMetaDataUIGroupData> &groups() const;
    QList<CustomMetaDataUIGroupData> &groups();

    // Without a restriction everything is enabled. A format is enabled by a listed codec of
    // the same wrapper and the same name as the format's user-visible name.
    bool isFormatEnabled(Qorm::Wrapper wrapper, const QString &username) const;
    bool isFormatEnabled(const Ingest::OutputFormat &format) const
    {
        return isFormatEnabled(format.wrapper(), format.username());
    }
    // By the space's UUID alone.
    bool isMediaSpaceEnabled(const MediaSpaceData &space) const;

private:
    CustomMetaDataConfigurationData m_data;
};

QDebug operator<<(QDebug debug, const CustomConfiguration &configuration);

} // namespace Qorm
