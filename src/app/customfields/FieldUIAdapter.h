#pragma once

#include "model/custom/CustomField.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class FieldsPanel;

namespace Logging {

class LogList;

// The texts a panel selects for a stored value: a list gives its elements' texts, a string list
// is taken whole, one text is split at "," with each part trimmed and empty parts dropped. Any
// other type gives nothing and clears the flag.
QStringList selectionTexts(const QVariant &value, bool *supported = nullptr);

// Binds one custom field of log entries to a piece of user interface, which shows the value the
// log list holds for the field.
class FieldUIAdapter : public QObject
{
    Q_OBJECT

public:
    explicit FieldUIAdapter(QObject *parent = nullptr);
    ~FieldUIAdapter() override;

    // Null for none; set before every refresh.
    void setLog(LogList *log);
    LogList *log() const;
    virtual void setField(const Qorm::CustomField &field);
    Qorm::CustomField field() const;

    // Reads the field's value through the log list again and shows it.
    virtual void update() = 0;

protected:
    QPointer<LogList> m_log;
    Qorm::CustomField m_field;
};

// Drives one icon or button panel, which it owns: the panel shows the current entry's values of
// the field, and the user's choices go to the selected entries as undoable edits.
class CustomFieldsPanelAdapter : public FieldUIAdapter
{
    Q_OBJECT

public:
    CustomFieldsPanelAdapter(FieldsPanel *panel, QObject *parent = nullptr);
    ~CustomFieldsPanelAdapter() override;

    // A valid field sets the panel's single or multiple selection.
    void setField(const Qorm::CustomField &field) override;
    void update() override;
    FieldsPanel *panel() const;

public slots:
    void onSelectionChanged();
    void onLockChanged(bool locked);
    void onLogUpdated(int logId);

private:
    bool m_updating = false;
    QPointer<FieldsPanel> m_panel;
};

} // namespace Logging
