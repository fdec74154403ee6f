#pragma once

#include "model/undo/QormCmd.h"

#include <QStringList>
#include <QUndoCommand>

#include <functional>

// A command that writes what it does into the test's journal ("redo <name>", "undo <name>",
// "deleted <name>") and runs the test's own steps inside its redo or undo. The journal must
// outlive the stack that owns the command.
class RecordingCmd : public QormCmd
{
public:
    RecordingCmd(QStringList *journal, const QString &name, const QString &text, CommandId commandId, int objectId)
        : QormCmd(text, commandId, objectId)
        , m_journal(journal)
        , m_name(name)
    {
    }
    ~RecordingCmd() override { *m_journal << QStringLiteral("deleted ") + m_name; }

    QString name() const { return m_name; }

    std::function<void()> duringRedo;
    std::function<void()> duringUndo;

protected:
    void redoImpl() override
    {
        *m_journal << QStringLiteral("redo ") + m_name;
        if (duringRedo)
            duringRedo();
    }
    void undoImpl() override
    {
        *m_journal << QStringLiteral("undo ") + m_name;
        if (duringUndo)
            duringUndo();
    }

    QStringList *m_journal;
    const QString m_name;
};

// Like a change of one entry's fields: a later change of the same object folds into it.
class MergingCmd : public RecordingCmd
{
public:
    using RecordingCmd::RecordingCmd;

    bool mergeWith(const QUndoCommand *other) override
    {
        auto *later = dynamic_cast<const MergingCmd *>(other);
        if (!later || later->objectId() != objectId())
            return false;
        *m_journal << QStringLiteral("merged ") + later->name() + QStringLiteral(" into ") + m_name;
        return true;
    }
};

// An undo command of Qt's own, not of the application's kind.
class PlainCmd : public QUndoCommand
{
public:
    explicit PlainCmd(QStringList *journal)
        : QUndoCommand(QStringLiteral("Plain"))
        , m_journal(journal)
    {
    }
    ~PlainCmd() override { *m_journal << QStringLiteral("deleted plain"); }
    void redo() override { *m_journal << QStringLiteral("redo plain"); }
    void undo() override { *m_journal << QStringLiteral("undo plain"); }

private:
    QStringList *m_journal;
};
