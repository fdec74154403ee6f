#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace Qorm {
class CustomField;
}

// The editor of one custom-field value (or search criterion): it owns one Qt editor widget and
// translates between it and a QVariant. Callers place widget() in their own layouts and talk to
// the editor only through this base. The two die together: deleting the editor deletes its
// widget, and a destroyed widget deletes its editor on the next event-loop turn.
class CustomUIWidget : public QObject
{
    Q_OBJECT

public:
    // The system's own value types above QMetaType::User: a size in bytes and user lists.
    enum ExtraType { FileSizeType = 1025, UserListType = 1026, GroupUserListType = 1027 };

    ~CustomUIWidget() override;

    // An editor for the field, or null. The searchable flag asks for a text editor with a find
    // bar for plain text fields.
    static CustomUIWidget *createFor(const Qorm::CustomField &field, bool searchable);
    // An editor for the value type, or null (logged). The relative flag asks for period editors
    // of dates and several-value lists.
    static CustomUIWidget *createFor(int type, bool relative);
    static CustomUIWidget *createFor(QMetaType::Type type, bool relative);
    // The first live editor of the list whose widget is the given one; null when none. Item
    // delegates keep the editors they made this way to know them again by their widgets.
    static CustomUIWidget *forWidget(QWidget *widget, const QList<QPointer<CustomUIWidget>> &editors);

    virtual QVariant value() const = 0;
    virtual void setValue(const QVariant &value) = 0;
    virtual void setDefaults(QList<QVariant> defaults);
    virtual void setDefaults(QStringList values, QStringList labels);
    virtual QStringList defaults() const;
    // The value as the user reads it.
    virtual QVariant labelValue() const;
    // A QMetaType number.
    virtual int valueType() const = 0;
    // Null once the widget is gone.
    virtual QWidget *widget() const;
    virtual void setTrimming(bool trimming);

    void setEnabled(bool enabled);

signals:
    // The user finished a change; values set from code do not emit it.
    void valueChanged();

protected:
    explicit CustomUIWidget(QObject *parent = nullptr);
    // Takes the editor widget (made without a parent).
    void setWidget(QWidget *widget);

private:
    QPointer<QWidget> m_editor;
};
