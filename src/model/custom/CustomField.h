#pragma once

#include "records/metadata/CustomMetaDataFieldData.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDebug;

namespace Qorm {

// The handle of one custom metadata field definition. Changes made through it are written to
// the metadata service as they are made; the service keeps the master copy, and nothing tells
// an existing handle of changes made elsewhere. Every write, fetch and upload blocks the
// calling thread; the database queries run on the calling thread's connection.
class CustomField
{
public:
    CustomField();
    // Fetched from the service; invalid when the fetch fails.
    explicit CustomField(int id);
    explicit CustomField(const CustomMetaDataFieldData &data);
    virtual ~CustomField();

    CustomField(const CustomField &) = default;
    CustomField &operator=(const CustomField &) = default;

    // By custom field id alone.
    bool operator==(const CustomField &other) const;
    bool operator!=(const CustomField &other) const { return !(*this == other); }

    int id() const;
    bool isValid() const;
    QString key() const;
    QString name() const;
    QVariant::Type type() const;
    CustomMetaDataFieldData::Extends extends() const;
    // 0 or false for an invalid field.
    CustomMetaDataFieldData::CustomUI customUI() const;
    CustomMetaDataFieldData::Attributes attributes() const;
    bool isMultipleSelection() const;
    bool isRequiredField() const;
    int uiGroup() const;
    int uiGroupRow() const;
    int uiGroupColumn() const;
    bool uiGroupShowLabel() const;
    QList<CustomMetaDataFieldValuesDataValue> allowedValues() const;
    const CustomMetaDataFieldData &data() const;

    // Each answers whether its write succeeded (false for an invalid field); after a failed
    // write the local record keeps the change, still dirty. rename writes when the name
    // changed (an empty name is refused), setCustomUI always, the others when anything is dirty.
    bool rename(const QString &name);
    bool setCustomUI(CustomMetaDataFieldData::CustomUI ui);
    bool setAttributes(CustomMetaDataFieldData::Attributes attributes);
    bool setMultipleSelection(bool multiple);
    bool setRequiredField(bool required);
    // Local only.
    void setUIGroup(int group);
    void setUIGroupRow(int row);
    void setUIGroupColumn(int column);
    void setUIGroupShowLabel(bool show);

    // The allowed values are written at once; after a successful write the field is read
    // back, so new values carry their service ids. Each answers whether the write (and
    // upload) succeeded; after a failed one the local record keeps the change, still dirty.
    bool setAllowedValues(const QList<CustomMetaDataFieldValuesDataValue> &values);
    bool setAllowedValues(const QStringList &values);
    // Sorts the value group in the database, locale-aware, and reads the field back.
    bool sort();
    // False for an index out of range or a text another value already has (case-sensitive).
    bool updateAllowedValueAtIndex(int index, const QString &value);
    // Uploads the picture (scaled to fit 130 × 90) as the value's thumbnail; the field itself
    // is not written again. A null picture changes nothing and answers true.
    bool updateAllowedValueAtIndex(int index, QImage &image);
    bool addAllowedValue(const QString &value, QImage &image);
    bool removeAllowedValueAtIndex(int index);

    // How many assets, log entries or markers hold a value for the field; -1 when unknown.
    int usedBy() const;
    static QStringList names(CustomMetaDataFieldData::Extends extends);
    // The stored values by field key; an asset's missing values read as their types' defaults.
    static QMap<QString, QVariant> assetValues(int assetId, const QList<CustomMetaDataFieldData> &fields);
    static QMap<QString, QVariant> logValues(int logEntryId, const QList<CustomMetaDataFieldData> &fields);
    static QList<CustomField> all();
    static QList<CustomField> all(CustomMetaDataFieldData::Extends extends);

    // Texts for people.
    static QString typeDescription(const QVariant::Type &type);
    static QString fieldDescription(const CustomMetaDataFieldData &field);

    // The largest picture an allowed value keeps.
    static constexpr int MaxPictureWidth = 130;
    static constexpr int MaxPictureHeight = 90;

private:
    // Writes the dirty fields; after a successful write reads the field back. The answer is
    // that of the write, true when nothing was dirty.
    bool writeAllowedValues(const QList<CustomMetaDataFieldValuesDataValue> &values);
    bool writeDirty();
    // Replaces the record with the service's, unless the read fails.
    void reload();

    CustomMetaDataFieldData m_data;
};

QDebug operator<<(QDebug debug, const CustomField &field);

} // namespace Qorm
