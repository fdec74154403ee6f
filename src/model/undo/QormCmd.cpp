/*
 * Guards each command's work with two checks: an invalid command returns at once, and a valid one
 * runs undoImpl() or redoImpl() while a flag refuses new pushes. A second piece of shared state
 * follows one command through a push: watchDeletion() sets it, the destructor records how the
 * command ended, and watchedDroppedAsObsolete() reads and clears it.
 */
#include "model/undo/QormCmd.h"

namespace {

bool gPushBlocked = false;
const QormCmd *gWatched = nullptr;
bool gWatchedDroppedAsObsolete = false;

// Blocks pushes for its lifetime and then puts the flag back as it found it: a command that
// runs another's undo or redo from its own stays blocked after the inner one returns.
class PushBlock
{
public:
    PushBlock()
        : m_previous(gPushBlocked)
    {
        gPushBlocked = true;
    }
    ~PushBlock() { gPushBlocked = m_previous; }
    PushBlock(const PushBlock &) = delete;
    PushBlock &operator=(const PushBlock &) = delete;

private:
    const bool m_previous;
};

} // namespace

struct QormCmd::Private
{
    bool valid = true;
    int objectId = -1;
    CommandId commandId = NoCommand;
};

QormCmd::QormCmd(const QString &text, CommandId commandId, int objectId)
    : QUndoCommand(text)
    , d(new Private)
{
    d->objectId = objectId;
    d->commandId = commandId;
}

QormCmd::~QormCmd()
{
    // Qt may delete the command inside the push, so its obsolete mark is copied here while it can
    // still be read. A command merged into the one before it is deleted too, but without that
    // mark, and so counts as taken.
    if (this == gWatched) {
        gWatchedDroppedAsObsolete = isObsolete();
        gWatched = nullptr;
    }
}

void QormCmd::watchDeletion(const QormCmd *command)
{
    gWatched = command;
    gWatchedDroppedAsObsolete = false;
}

bool QormCmd::watchedDroppedAsObsolete()
{
    const bool dropped = gWatchedDroppedAsObsolete;
    // A command that was kept is still watched at this point; without this its later deletion
    // would be recorded as well.
    gWatched = nullptr;
    gWatchedDroppedAsObsolete = false;
    return dropped;
}

void QormCmd::undo()
{
    if (!d->valid)
        return;
    PushBlock block;
    undoImpl();
}

void QormCmd::redo()
{
    if (!d->valid)
        return;
    PushBlock block;
    redoImpl();
}

int QormCmd::id() const
{
    return d->commandId;
}

bool QormCmd::isValid() const
{
    return d->valid;
}

void QormCmd::setValid(bool valid)
{
    d->valid = valid;
}

int QormCmd::objectId() const
{
    return d->objectId;
}

void QormCmd::setObjectId(int objectId)
{
    d->objectId = objectId;
}

bool QormCmd::pushBlocked()
{
    return gPushBlocked;
}

void QormCmd::undoImpl() { }

void QormCmd::redoImpl() { }
