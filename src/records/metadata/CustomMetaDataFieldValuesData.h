#pragma once

#include "records/base/SystemData.h"

#include <QDebug>
#include <QImage>
#include <QList>
#include <QString>

namespace Qorm {

// One allowed value of a custom metadata field: its id, its text and an optional thumbnail
// picture (kept by file name in the images store; the picture itself never goes to JSON).
class CustomMetaDataFieldValuesDataValue : public SystemData
{
public:
    enum Field { Value = 1, ThumbnailID = 2 };

    CustomMetaDataFieldValuesDataValue() = default;
    CustomMetaDataFieldValuesDataValue(int id, const QString &value, const QImage &image);
    CustomMetaDataFieldValuesDataValue(int id, const QString &value, const QString &thumbnailID);
    ~CustomMetaDataFieldValuesDataValue() override;

    int id() const { return m_id; }
    void setID(int id) { m_id = id; }
    QString value() const { return m_value; }
    void setValue(const QString &value);
    QString thumbnailID() const { return m_thumbnailID; }
    void setThumbnailID(const QString &thumbnailID);
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    // Back to the defaults; the dirty marks stay.
    void clear();
    bool isValid() const { return m_id != -1; }
    // By the full JSON forms: the image takes no part.
    bool operator==(const CustomMetaDataFieldValuesDataValue &other) const;
    bool operator!=(const CustomMetaDataFieldValuesDataValue &other) const { return !(*this == other); }

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

private:
    int m_id = -1;
    QString m_value;
    QString m_thumbnailID;
    QImage m_image;
};

// A named list of allowed values, kept once by the database and shared by the fields that
// use it.
class CustomMetaDataFieldValuesData : public SystemData
{
public:
    enum Field { Name = 1, Values = 2 };

    CustomMetaDataFieldValuesData() = default;
    ~CustomMetaDataFieldValuesData() override;

    int id() const { return m_id; }
    void setID(int id) { m_id = id; }
    QString name() const { return m_name; }
    // An empty name is ignored.
    void setName(const QString &name);
    QList<CustomMetaDataFieldValuesDataValue> values() const { return m_values; }
    void setValues(const QList<CustomMetaDataFieldValuesDataValue> &values);

    bool containsValue(const QString &value) const;
    // The id of the first entry with that text; -1 when none has it.
    int valueId(const QString &value) const;
    // Gives the entry of that id its picture, counted as already stored; false when no entry
    // has the id.
    bool updateValueThumbnail(int valueID, const QString &thumbnailID, const QImage &image);

    void clear();
    bool isValid() const { return m_id != -1; }
    bool isEmpty() const { return m_values.isEmpty(); }
    bool operator==(const CustomMetaDataFieldValuesData &other) const;
    bool operator!=(const CustomMetaDataFieldValuesData &other) const { return !(*this == other); }

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

private:
    int m_id = -1;
    QString m_name;
    QList<CustomMetaDataFieldValuesDataValue> m_values;
};

// Whether the texts or thumbnails differ, position by position; ids and images do not count.
bool haveDifferentValues(
    const QList<CustomMetaDataFieldValuesDataValue> &a, const QList<CustomMetaDataFieldValuesDataValue> &b);

QDebug operator<<(QDebug debug, const CustomMetaDataFieldValuesData &values);

} // namespace Qorm
