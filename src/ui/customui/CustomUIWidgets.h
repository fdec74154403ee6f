#pragma once

#include "ui/customui/CustomUIWidget.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QPair>
#include <QTime>

class CheckListComboBox;
class ColorButton;
class MetaDataTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTimeEdit;
class WrappingTextEdit;
class YetAnotherSearchableTextEdit;

// The allowed values of a field as the combo-box kinds take them: (value text, picture).
using CustomUIAllowedValues = QList<QPair<QString, QImage>>;

class LineEditCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit LineEditCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    // Offers the values as completions; the labels are not used.
    void setDefaults(QStringList values, QStringList labels) override;
    int valueType() const override { return QMetaType::QString; }
    void setTrimming(bool trimming) override { m_trimming = trimming; }

private:
    QLineEdit *m_edit;
    bool m_trimming = true;
};

class WrappingEditCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit WrappingEditCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QString; }
    void setTrimming(bool trimming) override { m_trimming = trimming; }

private:
    WrappingTextEdit *m_edit;
    bool m_trimming = true;
};

class WrappingSearchableEditCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit WrappingSearchableEditCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QString; }
    void setTrimming(bool trimming) override { m_trimming = trimming; }

private:
    YetAnotherSearchableTextEdit *m_edit;
    bool m_trimming = true;
};

// Rows of subject and description, stored as the JSON text of [subject, description] pairs.
class MetaDataTableCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit MetaDataTableCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QString; }

private:
    MetaDataTable *m_table;
};

// Every change of the box's state is reported, also one set from code.
class CheckBoxCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit CheckBoxCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::Bool; }

private:
    QCheckBox *m_box;
};

class SpinBoxCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit SpinBoxCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::Int; }

private:
    QSpinBox *m_box;
};

class DoubleSpinBoxCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit DoubleSpinBoxCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::Double; }

private:
    QDoubleSpinBox *m_box;
};

// One of the allowed values; an unknown value leaves nothing chosen.
class ComboBoxCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit ComboBoxCustomUI(const CustomUIAllowedValues &values, QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void setDefaults(QStringList values, QStringList labels) override;
    QStringList defaults() const override;
    QVariant labelValue() const override;
    int valueType() const override { return QMetaType::QStringList; }

private:
    QComboBox *m_box;
};

// Several of the allowed values. A text field (value type 10) with one value checked gives that
// text; otherwise the list of checked values.
class CheckListComboBoxCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    CheckListComboBoxCustomUI(const CustomUIAllowedValues &values, int valueType, QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    // Refilling reports nothing.
    void setDefaults(QStringList values, QStringList labels) override;
    QVariant labelValue() const override;
    int valueType() const override { return QMetaType::QStringList; }

private:
    QVariant oneOrList(const QStringList &texts) const;

    CheckListComboBox *m_box;
    int m_valueType;
};

// The date and time kinds keep the edit's value as it changes; only the end of an edit is reported.
class DateTimeCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit DateTimeCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QDateTime; }

public slots:
    void onDateTimeChanged();

private:
    QDateTimeEdit *m_edit;
    QDateTime m_value;
};

class DateCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit DateCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QDate; }

public slots:
    void onDateChanged();

private:
    QDateEdit *m_edit;
    QDate m_value;
};

class TimeCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit TimeCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QTime; }

public slots:
    void onTimeChanged();

private:
    QTimeEdit *m_edit;
    QTime m_value;
};

class ColorCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit ColorCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    // The valid colours become the ones the button's popup offers.
    void setDefaults(QList<QVariant> defaults) override;
    int valueType() const override { return QMetaType::QColor; }

private:
    ColorButton *m_button;
};

// A period in days, months or years, carried as 1 January 1900 plus the period.
class RelativeDateCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit RelativeDateCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QDate; }

private:
    QSpinBox *m_count;
    QComboBox *m_unit;
};

// A period in hours, minutes or seconds, carried as midnight plus the period.
class RelativeDateTimeCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit RelativeDateTimeCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QDateTime; }

private:
    QSpinBox *m_count;
    QComboBox *m_unit;
};

// A size in bytes entered as a count of bytes, kilobytes, megabytes or gigabytes.
class FileSizeCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit FileSizeCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::Int; }

private:
    QSpinBox *m_count;
    QComboBox *m_unit;
};

// User names, typed separated by commas.
class UserListCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit UserListCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QStringList; }

private:
    QLineEdit *m_edit;
};
