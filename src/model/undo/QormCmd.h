#pragma once

#include <QString>
#include <QUndoCommand>

#include <memory>

// The base of every command on the application's undo stack. A command whose constructor finds
// nothing to change marks itself invalid, and the stack refuses it; a command invalidated later
// stays on the stack but does nothing when undone or redone. Commands put their work in
// undoImpl() and redoImpl(); undo() and redo() run them with pushes blocked, so that no command
// pushes another from its own undo or redo. GUI thread only.
class QormCmd : public QUndoCommand
{
public:
    // The kind of a command; id() returns it, so that only commands of one kind are offered
    // to each other for merging.
    enum CommandId {
        NoCommand = 0,
        AddLog = 1,
        RemoveLog = 2,
        UpdateLog = 3,
        AddSequenceMarker = 4,
        RemoveSequenceMarker = 5,
        UpdateSequenceMarker = 6,
        SetTemplate = 7
    };

    // The text is what the undo and redo actions show (commands translate it in the context
    // QObject, as "Add Log", "Update Marker", ...); objectId is the local id of the log
    // entry, marker or template acted on (-1 when there is none yet). The command starts valid.
    QormCmd(const QString &text, CommandId commandId, int objectId);
    ~QormCmd() override;

    void undo() override;
    void redo() override;
    int id() const override;

    bool isValid() const;
    void setValid(bool valid);
    int objectId() const;
    void setObjectId(int objectId);

    // True while some command's undoImpl() or redoImpl() runs.
    static bool pushBlocked();

    // The stack watches the command it pushes: Qt deletes a command that made itself obsolete
    // in its first redo, and the push must not answer that it was taken. Only the stack calls
    // these.
    static void watchDeletion(const QormCmd *command);
    // True when the watched command was deleted while obsolete; ends the watch.
    static bool watchedDroppedAsObsolete();

protected:
    // The command's work; the base does nothing.
    virtual void undoImpl();
    virtual void redoImpl();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
