#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;

// One keyboard command: its id ("playback/toggle_play"), display text, description, flags,
// the action that carries it and its default and current keys. A copyable value; the action
// belongs to the registry, not to the record.
class ShortCut
{
public:
    // Both key lists become the given one; id, name and description are empty, the command is
    // editable and allowed on a toolbar, and not marked for one.
    explicit ShortCut(const QList<QKeySequence> &keys = {}, const QAction *action = nullptr);

    QString id() const { return commandId; }
    QString name() const { return commandName; }
    QString description() const { return commandDescription; }
    bool isValid() const { return !commandId.isEmpty() && m_action; }
    bool isEmpty() const { return commandId.isEmpty(); }
    // False for a reserved command: its keys cannot be changed or given to another command.
    bool isEditable() const { return editable; }
    QAction *action() const { return const_cast<QAction *>(m_action); }
    QList<QKeySequence> defaultKeySeqs() const { return m_defaultKeys; }
    QList<QKeySequence> currentKeySeqs() const { return m_currentKeys; }
    void setCurrentKeySeqs(const QList<QKeySequence> &keys) { m_currentKeys = keys; }

    // Records are the same command when their ids are.
    bool operator==(const ShortCut &other) const { return commandId == other.commandId; }
    bool operator!=(const ShortCut &other) const { return !(*this == other); }

    // Filled in directly by whoever builds a record: the registry, the sandbox and the pages
    // that edit commands. The record has no setters for them.
    QString commandId;
    QString commandName;
    QString commandDescription;
    bool editable = true;
    bool allowOnToolbar = true;
    // Only the sandbox and the editor use it: the command is to stand on the toolbar.
    bool onToolbar = false;

private:
    const QAction *m_action;
    QList<QKeySequence> m_defaultKeys;
    QList<QKeySequence> m_currentKeys;
};
