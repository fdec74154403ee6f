#pragma once

#include <QUndoStack>

#include <memory>
#include <vector>

class QormCmd;
class QUndoCommand;

// The application's one undo stack: every edit of log entries, sequence markers and the current
// template is a QormCmd pushed here, and the main window's undo and redo actions follow it.
// Invalid commands and commands pushed from within another command's undo or redo are
// refused. The program uses the one instance() holds; GUI thread only.
class QormUndoStack : public QUndoStack
{
    Q_OBJECT
public:
    QormUndoStack();
    ~QormUndoStack() override;

    // Made on first use and never destroyed: commands left on it may reach panels that are
    // already gone when static objects are torn down.
    static QormUndoStack *instance();

    // Runs the command's redo and keeps it (Qt may merge it into the command before); true when
    // taken. A null command gives false; a refused one is deleted and gives false, the stack
    // unchanged. A command that makes itself obsolete in that first redo is dropped by Qt and
    // gives false too.
    bool push(QormCmd *command);
    // Only QormCmd commands are taken (as above); any other is neither run nor taken over, and
    // stays the caller's.
    bool push(QUndoCommand *command);
    // Pushes the commands in order, as one undo step named macroText when more than one of them
    // is valid: an edit of several rows is undone at once, and the invalid commands (rows that
    // already hold the value) are refused as by push. The number taken.
    int pushAll(std::vector<std::unique_ptr<QormCmd>> commands, const QString &macroText);

    // Every valid command of the kind acting on the object becomes invalid and its text is
    // marked inactive. Only the stack's top-level commands are looked at, not the commands
    // inside macros.
    void invalidateCommands(int commandId, int objectId);

    // The saved state is the stack's current position when markSavedState() was last called;
    // it is lost when the commands above the position are discarded.
    void markSavedState();
    bool isSavedState() const;
    // No position is the saved state until the next markSavedState().
    void clearSavedState();
    // Deletes every command; the empty stack counts as saved.
    void clear();

private:
    Q_DISABLE_COPY(QormUndoStack)
};
