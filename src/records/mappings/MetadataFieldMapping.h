#pragma once

#include "records/mappings/FieldInfoData.h"
#include "records/mappings/ImportExportFormat.h"
#include "records/searchfields/SearchVocabulary.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class QDebug;

namespace Qorm {

class CustomMetaDataFieldData;

// Field numbers are dirty marks and the tokens JSON keys; both are stored, so they never change.
enum MetadataFieldMappingFields {
    MetadataFieldMappingID = 0,
    MetadataFieldMappingUuid = 1,
    MetadataFieldMappingMatch = 2,
    MetadataFieldMappingFixedField = 3,
    MetadataFieldMappingCustomField = 4,
    MetadataFieldMappingAllowedValuesRule = 5,
    MetadataFieldMappingValueFormat = 6,
    MetadataFieldMappingParentMappingID = 7,
    MetadataFieldMappingDisplayIndex = 8,
    MetadataFieldMappingSampleValue = 9,
    MetadataFieldMappingOverwriteBehaviour = 10,
    MetadataFieldMappingType = 11,
    MetadataFieldMappingInfo = 12
};

// One field of a metadata import mapping: what to look for in a source (the match), which
// field of the asset receives the value found (a fixed field or a custom field by name), how
// the value is read and merged, and a sample value from an example file. The sample may be a
// list of texts, which is never written to JSON and, while held, hides the sample text. The
// findings of the last validation travel in the record's "info" field.
class MetadataFieldMapping : public FieldInfoData
{
public:
    enum AllowedValuesRule { AddToAllowedValues = 0, KeepAllowedValues = 1 };
    enum OverwriteBehaviour { Append = 0, Overwrite = 1, Ignore = 2 };

    // The state a mapping passes to each of its field mappings' validation in turn.
    struct ValidationData
    {
        AssetIO::ImportExportFormat format = AssetIO::ImportExportInvalid;
        QStringList customFieldNames;
        // Fixed fields by their key string, custom fields by name.
        QSet<QString> usedNames;
    };

    MetadataFieldMapping();
    MetadataFieldMapping(const QString &match, Search::Field fixedField, AllowedValuesRule rule, const QString &format);
    MetadataFieldMapping(
        const QString &match, const QString &customField, AllowedValuesRule rule, const QString &format);
    ~MetadataFieldMapping() override;

    static QString fieldToString(int field);
    static int fieldFromString(const QString &token);
    static QList<MetadataFieldMappingFields> getAllFieldTokens();
    // The translated "[Ambiguous]" that importers store when a match finds several values.
    static QString ambiguousSampleValueText();

    void setMetadataFieldMappingID(int id) { m_id = id; }
    int metadataFieldMappingID() const { return m_id; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    QUuid uuid() const { return m_uuid; }
    bool isValid() const { return m_id != -1 && !m_uuid.isNull(); }

    void setParentMappingID(int id) { setField(m_parentMappingID, id, MetadataFieldMappingParentMappingID); }
    int parentMappingID() const { return m_parentMappingID; }
    void setMatch(const QString &match) { setField(m_match, match, MetadataFieldMappingMatch); }
    QString match() const { return m_match; }

    // Clears the custom field (unmarked) for a real field; the type follows the field.
    void setFixedField(Search::Field field);
    Search::Field fixedField() const { return m_fixedField; }
    // A new non-empty name clears the fixed field (unmarked); the type becomes 0.
    void setCustomField(const QString &name);
    // By the field's name; the type becomes the field's type even for an unchanged name.
    void setCustomField(const CustomMetaDataFieldData &field);
    QString customField() const { return m_customField; }
    bool hasMapping() const { return m_fixedField != Search::NO_FIELD || !m_customField.isEmpty(); }

    void setAllowedValuesRule(AllowedValuesRule rule)
    {
        setField(m_allowedValuesRule, rule, MetadataFieldMappingAllowedValuesRule);
    }
    AllowedValuesRule allowedValuesRule() const { return m_allowedValuesRule; }
    // Three names for the one value format: a date-time format or a string template.
    void setValueFormat(const QString &format) { setField(m_valueFormat, format, MetadataFieldMappingValueFormat); }
    void setDateTimeFormat(const QString &format) { setValueFormat(format); }
    void setStringFormat(const QString &format) { setValueFormat(format); }
    QString valueFormat() const { return m_valueFormat; }
    QString dateTimeFormat() const { return m_valueFormat; }
    QString stringFormat() const { return m_valueFormat; }
    void setDisplayIndex(int index) { setField(m_displayIndex, index, MetadataFieldMappingDisplayIndex); }
    int displayIndex() const { return m_displayIndex; }
    void setOverwriteBehaviour(OverwriteBehaviour behaviour)
    {
        setField(m_overwriteBehaviour, behaviour, MetadataFieldMappingOverwriteBehaviour);
    }
    OverwriteBehaviour overwriteBehaviour() const { return m_overwriteBehaviour; }
    // A meta-type id; 0 without a target.
    int type() const { return m_type; }

    // With check set and a typed target, a text that does not convert is refused.
    void setSampleValueAsString(const QString &text, bool check);
    QString sampleValueAsString() const;
    void setSampleValueAsVariant(const QVariant &value, bool check);
    QVariant sampleValueAsVariant() const;
    void clearSampleValue();

    void setFieldValue(MetadataFieldMappingFields field, const QVariant &value, bool check);
    QVariant fieldValue(MetadataFieldMappingFields field) const;

    // The kind of value the sample text looks like, as a meta-type id.
    int intrinsicType() const;
    // Replaces the findings with those of the checks; adds the target to the used names.
    void validate(ValidationData &data);
    void validateType();
    void validateSampleValue();
    void validateFormat();
    void validateFixedField(ValidationData &data);
    void validateCustomField(ValidationData &data);
    void validateMatch(ValidationData &data);
    void validateOverwriteBehaviour();

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

    bool operator==(const MetadataFieldMapping &other) const;
    bool operator!=(const MetadataFieldMapping &other) const { return !(*this == other); }

private:
    bool sampleConverts(int type) const;

    int m_id = -1;
    QUuid m_uuid;
    int m_parentMappingID = -1;
    QString m_match;
    Search::Field m_fixedField = Search::NO_FIELD;
    QString m_customField;
    AllowedValuesRule m_allowedValuesRule = KeepAllowedValues;
    QString m_valueFormat;
    int m_displayIndex = 1;
    QString m_sampleValue;
    Maybe<QStringList> m_sampleList;
    OverwriteBehaviour m_overwriteBehaviour = Overwrite;
    int m_type = 0;
};

QDebug &operator<<(QDebug &debug, const MetadataFieldMapping &mapping);

} // namespace Qorm
