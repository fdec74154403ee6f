/*
 * Relays a user's edits from one editor as valueChanged() and keeps the last value seen to tell
 * real changes from repeats. The editor and the caption are held through QPointer, which turns
 * null if either is deleted elsewhere.
 */
#include "ui/customui/CustomUIField.h"

#include "LibraryLogging.h"
#include "ui/customui/CustomUIWidget.h"

#include <QLabel>

CustomUIField::CustomUIField(QObject *parent)
    : QObject(parent)
{
}

CustomUIField::CustomUIField(const Qorm::CustomField &field, CustomUIWidget *editor, QLabel *caption, QObject *parent)
    : QObject(parent)
    , m_field(field)
    , m_editor(editor)
    , m_caption(caption)
{
    if (editor)
        connect(editor, &CustomUIWidget::valueChanged, this, &CustomUIField::onValueChanged);
}

CustomUIField::~CustomUIField()
{
    delete m_editor.data();
    delete m_caption.data();
}

void CustomUIField::setValue(const QVariant &value)
{
    m_value = value;
    if (!m_editor)
        return;
    // Taken off for the set, or the editor's own signal would come back through onValueChanged()
    // as if the user had edited.
    disconnect(m_editor, &CustomUIWidget::valueChanged, this, &CustomUIField::onValueChanged);
    m_editor->setValue(value);
    connect(m_editor, &CustomUIWidget::valueChanged, this, &CustomUIField::onValueChanged);
}

QVariant CustomUIField::value() const
{
    return m_editor ? m_editor->value() : QVariant();
}

void CustomUIField::setEnabled(bool enabled)
{
    if (m_editor)
        m_editor->setEnabled(enabled);
}

QString CustomUIField::key() const
{
    return m_field.key();
}

CustomUIWidget *CustomUIField::editor() const
{
    return m_editor.data();
}

QWidget *CustomUIField::widget() const
{
    return m_editor ? m_editor->widget() : nullptr;
}

void CustomUIField::onValueChanged()
{
    if (!m_editor)
        return;
    // An editor going from 1 to 1 reports nothing; 1 to 2 and back to 1 reports twice.
    const QVariant now = m_editor->value();
    if (now == m_value)
        return;
    qCDebug(lcLibrary) << "CustomUIField: changed from" << m_value << "to" << now;
    m_value = now;
    emit valueChanged();
}

QLabel *CustomUIField::caption() const
{
    return m_caption.data();
}
