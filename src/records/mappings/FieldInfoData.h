#pragma once

#include "records/base/SystemData.h"

#include <QList>
#include <QMap>
#include <QString>

class QDebug;

namespace Qorm {

// A record base whose records carry findings about their own fields (validation errors and
// warnings with texts for the user) in one field of their JSON, so the findings travel
// wherever the record goes. The base knows nothing of the deriving record's fields: it is
// given the number of the field that holds the findings and the record's two token
// functions, and keys the findings by field number.
class FieldInfoData : public SystemData
{
public:
    // The values are the order of the kinds in JSON; an unknown kind text reads as Unknown.
    enum InfoType { Unknown = 0, Error = 1, Warning = 2 };

    using FieldToString = QString (*)(int);
    using FieldFromString = int (*)(const QString &);

    FieldInfoData(int infoField, FieldToString fieldToString, FieldFromString fieldFromString);
    FieldInfoData(const FieldInfoData &) = default;
    FieldInfoData &operator=(const FieldInfoData &) = default;
    ~FieldInfoData() override;

    // Replaces an earlier text of the field and kind; marks the info field even when the
    // text is the same.
    void setFieldInfo(int field, InfoType type, const QString &text);
    QString fieldInfo(int field, InfoType type) const;
    // Ascending field numbers.
    QList<int> getFieldsWithInfo(InfoType type) const;
    // Removes one kind; the field's entry stays, possibly empty. Marks only when the field
    // has an entry.
    void clearFieldInfo(int field, InfoType type);
    // Removes the field's entry; always marks.
    void clearFieldInfo(int field);
    // Removes every finding and clears the info field's mark: validation starts here, so a
    // record without findings does not send an empty update.
    void clearFieldInfo();

    // {info token: {field token: {kind text: text}}}; the entry is written even when empty.
    // In the dirty-only form it is written only when the info field is marked.
    QVariant toJSON(int flags) const override;
    // Replaces the findings; false when the map has no findings key.
    bool fromJSON(const QVariant &value) override;

    static QString typeToString(InfoType type);
    static InfoType typeFromString(const QString &text);

protected:
    int infoField() const { return m_infoField; }

private:
    int m_infoField;
    FieldToString m_fieldToString;
    FieldFromString m_fieldFromString;
    QMap<int, QMap<InfoType, QString>> m_fieldInfo;
};

// The record's complete JSON form as an indented document.
QDebug &operator<<(QDebug &debug, const FieldInfoData &data);

} // namespace Qorm
