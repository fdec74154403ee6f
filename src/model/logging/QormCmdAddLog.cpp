#include "model/logging/QormCmdAddLog.h"
#include "LibraryLogging.h"
#include "model/logging/LogList.h"
#include "model/undo/QormSignals.h"

#include <QObject>

QormCmdAddLog::QormCmdAddLog(const Media::Timecode &in)
    : QormCmd(QObject::tr("Add Log"), AddLog, -1)
{
    m_entry.setIn(in);
}

QormCmdAddLog::QormCmdAddLog(const Media::Timecode &in, int databaseID)
    : QormCmdAddLog(in)
{
    m_entry.setDatabaseID(databaseID);
}

QormCmdAddLog::QormCmdAddLog(const Logging::LogListEntry &entry)
    : QormCmd(QObject::tr("Add Log"), AddLog, -1)
{
    m_entry.setIn(entry.in());
    m_entry.setOut(entry.out());
    m_entry.setRating(entry.rating());
    m_entry.setName(entry.name());
    m_entry.setComments(entry.comments());
    m_entry.setColor(entry.color());
    m_entry.setCustomData(entry.customData());
    m_entry.setThumbnailID(entry.thumbnailID());
    m_entry.clearDirty();
}

void QormCmdAddLog::redoImpl()
{
    Logging::LogList *list = Logging::LogList::instance();
    const int id = list ? list->addEntry(m_entry, m_entry.id() >= 0 ? m_entry.id() : -1) : -1;
    if (id < 0) {
        // Nothing was added: the stack drops the command rather than keep an entry that is not there.
        qCWarning(lcLibrary) << "Add Log: the log list refused the entry";
        setObsolete(true);
        return;
    }
    m_entry = list->byID(unsigned(id));
    QormSignals::instance()->emitSignalLogAdded(id);
    setObjectId(id);
}

void QormCmdAddLog::undoImpl()
{
    Logging::LogList *list = Logging::LogList::instance();
    const int id = m_entry.id();
    // Only an entry that was there is announced as gone.
    if (id < 0 || !list || !list->removeEntry(id)) {
        qCWarning(lcLibrary) << "Add Log: no entry" << id << "to take back";
        return;
    }
    QormSignals::instance()->emitSignalLogRemoved(id);
}
