#pragma once

#include "records/base/SystemData.h"
#include "records/metadata/CustomMetaDataFieldValuesData.h"

#include <QDebug>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Qorm {

// One user-defined metadata field of a template: its identity and database key, name, value
// type, the kind of item it extends, its editor, its place in the template's grid and its
// allowed values. Also owns how incoming values are made to suit a field's type.
class CustomMetaDataFieldData : public SystemData
{
public:
    enum Extends : int { Assets = 0, Logs = 1, Markers = 2 };
    enum CustomUI : int { Normal = 0, Icons = 1, Buttons = 2 };
    enum Attributes : int { Editable = 0, ReadOnly = 1, WriteOnce = 2 };
    // Dirty marks; the custom-field tables map them to columns, so they never change.
    enum Field {
        Key = 1,
        Name = 2,
        Type = 3,
        ExtendsField = 4,
        CustomUIField = 5,
        MultipleSelection = 6,
        Required = 7,
        UIGroup = 8,
        UIGroupRow = 9,
        UIGroupColumn = 10,
        UIGroupShowLabel = 11,
        AllowedValues = 12,
        AttributesField = 13
    };

    CustomMetaDataFieldData() = default;
    ~CustomMetaDataFieldData() override;

    int customFieldID() const { return m_customFieldID; }
    void setCustomFieldID(int id) { m_customFieldID = id; }
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    QString key() const { return m_key; }
    void setDatabaseColumnName(const QString &key) { m_key = key; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QVariant::Type type() const { return m_type; }
    void setType(QVariant::Type type);
    Extends extends() const { return m_extends; }
    void setExtends(Extends extends);
    CustomUI customUI() const { return m_customUI; }
    void setCustomUI(CustomUI ui);
    bool isMultipleSelection() const { return m_multipleSelection; }
    void setMultipleSelection(bool multiple);
    bool isRequiredField() const { return m_required; }
    void setRequiredField(bool required);
    Attributes attributes() const { return m_attributes; }
    void setAttributes(Attributes attributes);
    int uiGroup() const { return m_uiGroup; }
    void setUIGroup(int group) { m_uiGroup = group; }
    int uiGroupRow() const { return m_uiGroupRow; }
    void setUIGroupRow(int row) { m_uiGroupRow = row; }
    int uiGroupColumn() const { return m_uiGroupColumn; }
    void setUIGroupColumn(int column) { m_uiGroupColumn = column; }
    bool uiGroupShowLabel() const { return m_uiGroupShowLabel; }
    void setUIGroupShowLabel(bool show) { m_uiGroupShowLabel = show; }
    CustomMetaDataFieldValuesData allowedValues() const { return m_allowedValues; }
    CustomMetaDataFieldValuesData &allowedValuesRef() { return m_allowedValues; }
    void setAllowedValues(const CustomMetaDataFieldValuesData &values);
    // Only feeds "custom_field_in_configuration_id".
    void setConfigurationID(int id) { m_configurationID = id; }

    // Back to the defaults; the dirty marks stay.
    void clear();
    bool isValid() const { return m_customFieldID > 0; }
    // By database id alone.
    bool operator==(const CustomMetaDataFieldData &other) const { return m_customFieldID == other.m_customFieldID; }
    bool operator!=(const CustomMetaDataFieldData &other) const { return !(*this == other); }

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

    // Whether the value counts as given for a required field of this type.
    bool isValidValueForRequiredField(const QVariant &value) const;
    // The value as plain text for people; empty, with a warning, for types without one.
    QString toSimpleString(const QVariant &value) const;
    // Converts the value in place to suit a field of the type (map fields hold JSON text).
    // False, with the value unchanged, when it cannot.
    static bool conformValueToType(QVariant &value, QVariant::Type type);

private:
    int m_customFieldID = -1;
    QUuid m_uuid;
    QString m_key;
    QString m_name;
    QVariant::Type m_type = QVariant::Invalid;
    Extends m_extends = Logs;
    CustomUI m_customUI = Normal;
    Attributes m_attributes = Editable;
    bool m_multipleSelection = true;
    bool m_required = false;
    int m_uiGroup = -1;
    int m_uiGroupRow = -1;
    int m_uiGroupColumn = -1;
    bool m_uiGroupShowLabel = true;
    CustomMetaDataFieldValuesData m_allowedValues;
    int m_configurationID = -1;
};

QString extendsToString(CustomMetaDataFieldData::Extends extends);
QString uiToString(CustomMetaDataFieldData::CustomUI ui);
QString attributesToString(CustomMetaDataFieldData::Attributes attributes);
CustomMetaDataFieldData::Extends stringToExtends(const QString &text);
CustomMetaDataFieldData::CustomUI stringToUI(const QString &text);
CustomMetaDataFieldData::Attributes stringToAttributes(const QString &text);

// Grid order: row, then column, then name; the group takes no part.
bool customFieldSortLessThanByUIOrder(const CustomMetaDataFieldData &a, const CustomMetaDataFieldData &b);
void customFieldSortByUIOrder(QList<CustomMetaDataFieldData> &fields);

QDebug operator<<(QDebug debug, const CustomMetaDataFieldData &field);

} // namespace Qorm
