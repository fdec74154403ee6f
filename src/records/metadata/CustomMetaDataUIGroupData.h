#pragma once

#include "records/base/SystemData.h"

#include <QDebug>
#include <QString>

namespace Qorm {

// A named group of a template's panel, with its cell and inner spans. Setters refuse changes
// while the group has no id, and values out of range.
class CustomMetaDataUIGroupData : public SystemData
{
public:
    // Dirty marks; the column span is 4 and the row span 5.
    enum Field { Name = 1, Row = 2, Column = 3, ColumnSpan = 4, RowSpan = 5 };

    CustomMetaDataUIGroupData() = default;
    ~CustomMetaDataUIGroupData() override;

    bool isValid() const { return m_id != -1; }
    // By id alone.
    bool operator==(const CustomMetaDataUIGroupData &other) const { return m_id == other.m_id; }
    bool operator!=(const CustomMetaDataUIGroupData &other) const { return !(*this == other); }

    int id() const { return m_id; }
    void setGroupID(int id) { m_id = id; }
    QString name() const { return m_name; }
    bool setName(const QString &name);
    int row() const { return m_row; }
    bool setRow(int row);
    int column() const { return m_column; }
    bool setColumn(int column);
    int rowSpan() const { return m_rowSpan; }
    bool setRowSpan(int span);
    int columnSpan() const { return m_columnSpan; }
    bool setColumnSpan(int span);

    // The dirty-only form holds the id alone.
    QVariant toJSON(int flags) const override;
    // Reads every key, bypassing the setters' refusals; marks nothing.
    bool fromJSON(const QVariant &value) override;

private:
    bool setChecked(int &member, int value, int minimum, int field);

    int m_id = -1;
    QString m_name;
    int m_row = 0;
    int m_column = 0;
    int m_rowSpan = 1;
    int m_columnSpan = 1;
};

QDebug operator<<(QDebug debug, const CustomMetaDataUIGroupData &group);

} // namespace Qorm
