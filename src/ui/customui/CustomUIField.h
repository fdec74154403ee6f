#pragma once

#include "model/custom/CustomField.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class CustomUIWidget;
class QLabel;
class QWidget;

// One custom field bound to an editor and its caption, without a label page: it reports
// valueChanged() only when the user's edit gives a value other than the last one seen. It owns
// the editor and the caption. Once the editor is gone, the value is invalid and setting or
// enabling does nothing.
class CustomUIField : public QObject
{
    Q_OBJECT

public:
    explicit CustomUIField(QObject *parent = nullptr);
    CustomUIField(const Qorm::CustomField &field, CustomUIWidget *editor, QLabel *caption, QObject *parent = nullptr);
    ~CustomUIField() override;

    // Becomes the last seen value; reports nothing.
    void setValue(const QVariant &value);
    // What the editor holds now.
    QVariant value() const;
    void setEnabled(bool enabled);
    Qorm::CustomField field() const { return m_field; }
    QString key() const;
    QWidget *widget() const;
    CustomUIWidget *editor() const;
    QLabel *caption() const;

signals:
    void valueChanged();

public slots:
    void onValueChanged();

private:
    Qorm::CustomField m_field;
    QPointer<CustomUIWidget> m_editor;
    QPointer<QLabel> m_caption;
    QVariant m_value;
};
