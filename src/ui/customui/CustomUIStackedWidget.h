#pragma once

#include "model/custom/CustomField.h"
#include "ui/customui/CustomUIWidget.h"

#include <QMetaType>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

class QLabel;
class QUrl;

// One custom-metadata value shown as read-only text (the label page, links clickable) that turns
// into its editor (the editor page) when clicked or tabbed into, and back when editing ends.
// It keeps the last committed value, which Escape restores, and reports valueChanged() only for
// a change the user made through the editor. Bool, map and colour values have no label page:
// their editor always shows.
class CustomUIStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    // Null when there is no editor for the field (or type); no parent, the caller places it.
    static CustomUIStackedWidget *createFor(const Qorm::CustomField &field, bool searchable);
    static CustomUIStackedWidget *createFor(QMetaType::Type type);
    static CustomUIStackedWidget *createFor(int type);

    explicit CustomUIStackedWidget(QWidget *parent = nullptr);
    CustomUIStackedWidget(CustomUIWidget *editor, const Qorm::CustomField &field, bool searchable);
    CustomUIStackedWidget(CustomUIWidget *editor, QMetaType::Type type);
    ~CustomUIStackedWidget() override;

    // Becomes the committed value; reports nothing.
    void setValue(const QVariant &value);
    // The committed value, not what the editor holds now.
    QVariant value() const;
    QVariant labelValue() const;
    QString displayText() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void switchToLabel();
    void switchToEditor();
    void setDisplayFormat(const QString &format);
    void setSuffix(const QString &suffix);
    void setAlignment(Qt::Alignment alignment);
    void setDefaults(const QList<QVariant> &defaults);
    CustomUIWidget *innerWidget() const { return m_editor.data(); }
    // The label page; null when the value type has none.
    QLabel *label() const { return m_label; }
    Qorm::CustomField field() const { return m_field; }
    void restoreOriginalValue();
    void updateLabel();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Links of the label open only for http, https and mailto.
    static bool isLinkOpened(const QUrl &url);

signals:
    void valueChanged() const;

public slots:
    void onValueChanged();
    void onFocusChanged(QWidget *old, QWidget *now);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void init(QMetaType::Type type);
    void openLink(const QString &link);
    QString labelText() const;
    // Shows the committed value in the editor without a change report.
    void showCommittedValue();

    Qorm::CustomField m_field;
    bool m_readOnly = false;
    QString m_displayFormat;
    QString m_suffix;
    QPointer<CustomUIWidget> m_editor;
    QLabel *m_label = nullptr;
    QVariant m_value;
    QMetaType::Type m_type = QMetaType::UnknownType;
};
