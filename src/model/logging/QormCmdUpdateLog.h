#pragma once

#include "model/logging/LogListEntry.h"
#include "model/undo/QormCmd.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

namespace Media {
class Timecode;
}

// "Update Log": changes one log entry of the process's log list. Redo writes only what the command
// changes; undo writes the whole entry as it was back. A command that changes nothing, or names an
// entry the list does not hold, is invalid. Successive moves of the same in, out or mark point of
// one entry merge into one step, as do the steps of typing one entry's comment.
class QormCmdUpdateLog : public QormCmd
{
public:
    // The picture is taken only when it differs from the entry's; it alone is no change.
    QormCmdUpdateLog(int id, const Media::Timecode &in, const Media::Timecode &out, const QImage &thumbnail);
    QormCmdUpdateLog(int id, const QString &name, const QString &event, const QString &comment);
    QormCmdUpdateLog(int id, int rating, const QColor &color);
    QormCmdUpdateLog(int id, const QString &comment);
    // One custom value; undo restores the old one, an invalid QVariant when the entry had none.
    QormCmdUpdateLog(int id, const QString &fieldName, const QVariant &value);

    // Typing a comment: the text at each pause is a step that the next step of the same typing,
    // and its last (the text at Return), merge into, so that the typing is one step to undo.
    enum Typing { NotTyping, TypingGoesOn, TypingEnds };
    void setTyping(Typing typing) { m_typing = typing; }

    bool mergeWith(const QUndoCommand *other) override;

    Logging::LogListEntry before() const { return m_before; }
    Logging::LogListEntry after() const { return m_after; }
    QString fieldName() const { return m_fieldName; }
    QVariant oldValue() const { return m_oldValue; }
    QVariant newValue() const { return m_newValue; }

protected:
    void undoImpl() override;
    void redoImpl() override;

private:
    // Fills before and after from the list; false (and the command invalid) when the list does
    // not hold that entry.
    bool load(int id);
    // Writes the entry's items through the list: those that differ from reference, or all.
    static void write(const Logging::LogListEntry &entry, const Logging::LogListEntry *reference);
    // Whether the list still holds the entry, so that the change can be announced.
    static bool present(int id);

    Logging::LogListEntry m_before;
    Logging::LogListEntry m_after;
    QString m_fieldName;
    QVariant m_oldValue;
    QVariant m_newValue;
    Typing m_typing = NotTyping;
};
