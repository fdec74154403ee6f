#include "model/undo/QormUndoStack.h"
#include "LibraryLogging.h"
#include "model/undo/QormCmd.h"

#include <QDebug>

// The saved state is kept as Qt's clean index rather than as a pointer to the command last
// executed: Qt moves it when commands drop off the bottom, forgets it when the commands above it
// are discarded, and merges no command into the saved one, so a freed command's address or an
// edit merged into the saved command can never count as saved.

QormUndoStack::QormUndoStack()
    : QUndoStack(nullptr)
{
}

QormUndoStack::~QormUndoStack() = default;

QormUndoStack *QormUndoStack::instance()
{
    static QormUndoStack *const stack = new QormUndoStack;
    return stack;
}

bool QormUndoStack::push(QormCmd *command)
{
    if (!command)
        return false;
    if (QormCmd::pushBlocked()) {
        qCDebug(lcLibrary) << "Pushing a qorm command from within undo() or redo() function is forbidden";
        delete command;
        return false;
    }
    if (!command->isValid()) {
        qCWarning(lcLibrary) << "Invalid command pushed";
        delete command;
        return false;
    }
    // A command that found nothing to do when it first ran (an add the list refused) marks
    // itself obsolete, and Qt deletes it instead of keeping it.
    QormCmd::watchDeletion(command);
    QUndoStack::push(command);
    return !QormCmd::watchedDroppedAsObsolete();
}

bool QormUndoStack::push(QUndoCommand *command)
{
    if (auto *qormCommand = dynamic_cast<QormCmd *>(command))
        return push(qormCommand);
    return false;
}

int QormUndoStack::pushAll(std::vector<std::unique_ptr<QormCmd>> commands, const QString &macroText)
{
    int valid = 0;
    for (const auto &command : commands) {
        if (command && command->isValid())
            ++valid;
    }
    const bool macro = valid > 1;
    if (macro)
        beginMacro(macroText);
    int taken = 0;
    for (auto &command : commands) {
        if (push(command.release()))
            ++taken;
    }
    if (macro)
        endMacro();
    return taken;
}

void QormUndoStack::invalidateCommands(int commandId, int objectId)
{
    for (int i = 0; i < count(); ++i) {
        // The stack owns its commands; Qt only hands them out as const.
        auto *command = dynamic_cast<QormCmd *>(const_cast<QUndoCommand *>(this->command(i)));
        if (!command || command->id() != commandId || command->objectId() != objectId || !command->isValid())
            continue;
        command->setValid(false);
        command->setText(command->text() + tr(" (inactive)"));
        // The actions show the commands next to undo and redo, which need not be this one.
        emit undoTextChanged(undoText());
        emit redoTextChanged(redoText());
    }
}

void QormUndoStack::markSavedState()
{
    setClean();
}

bool QormUndoStack::isSavedState() const
{
    return isClean();
}

void QormUndoStack::clearSavedState()
{
    resetClean();
}

void QormUndoStack::clear()
{
    QUndoStack::clear();
    // Qt leaves an empty stack as it is, even one whose saved state was cleared.
    setClean();
}
