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
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class FileSizeEdit;
class RelativeDateEdit;
class RelativeDateTimeEdit;
class UsersModel;
class WideSpinBox;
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

// UInt, LongLong and ULongLong over their whole range: QSpinBox's int would clamp them.
class WideSpinBoxCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit WideSpinBoxCustomUI(int type, QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override;

private:
    WideSpinBox *m_box;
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

// The date and time kinds keep the edit's value as it changes; only the end of an edit is
// reported. An invalid value is kept as null and the edit shows nothing, until the user picks one.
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
    QVariant m_loaded;
    bool m_picked = false;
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
    QVariant m_loaded;
    bool m_picked = false;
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
    QVariant m_loaded;
    bool m_picked = false;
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

// A period in days, months or years (RelativeDateEdit), carried as 1 January 1900 plus the period.
// A stored value no period gives exactly comes back unchanged until the user edits it.
class RelativeDateCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit RelativeDateCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QDate; }

private:
    RelativeDateEdit *m_edit;
    QVariant m_loaded;
};

// A period in hours, minutes or seconds (RelativeDateTimeEdit), carried as midnight plus the
// period. Made for date-time criteria, so it reports that type, though its value is a QTime.
class RelativeDateTimeCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit RelativeDateTimeCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QDateTime; }

private:
    RelativeDateTimeEdit *m_edit;
    QVariant m_loaded;
};

// A size in bytes (FileSizeEdit), given as an unsigned 64-bit count. Reports Int, the type the
// size criteria are compared as.
class FileSizeCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    explicit FileSizeCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::Int; }

private:
    FileSizeEdit *m_edit;
    QVariant m_loaded;
};

// Names of users, or everyone ("_public_" alone). The users are fetched from the metadata
// service on a worker; until they arrive the list shows it is loading.
class UserListCustomUI : public CustomUIWidget
{
    Q_OBJECT

public:
    static const QString publicMarker;

    explicit UserListCustomUI(QObject *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    int valueType() const override { return QMetaType::QStringList; }

    UsersModel *usersModel() const { return m_users; }
    // True once the fetch of the users has ended, however it ended.
    bool isLoaded() const { return m_loaded; }

signals:
    void usersLoaded(int count);

public slots:
    void onIsPublicClicked();
    void onEditUsersClicked();

private:
    void refreshView();

    QCheckBox *m_public;
    QListView *m_view;
    QPushButton *m_edit;
    UsersModel *m_users;
    QSortFilterProxyModel *m_sorter;
    QStringList m_stored;
    bool m_loaded = false;
};
