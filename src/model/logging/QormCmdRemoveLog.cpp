#include "model/logging/QormCmdRemoveLog.h"
#include "LibraryLogging.h"
#include "model/logging/LogList.h"
#include "model/undo/QormSignals.h"

#include <QObject>

QormCmdRemoveLog::QormCmdRemoveLog(int id)
    : QormCmd(QObject::tr("Remove Log"), RemoveLog, id)
{
    Logging::LogList *list = Logging::LogList::instance();
    // The list reads -1 as the current entry: a command acts on the entry it names or not at all.
    if (id >= 0 && list)
        m_entry = list->byID(unsigned(id));
    if (!m_entry.valid())
        setValid(false);
}

void QormCmdRemoveLog::redoImpl()
{
    Logging::LogList *list = Logging::LogList::instance();
    const int id = m_entry.id();
    if (!list || !list->removeEntry(id)) {
        qCWarning(lcLibrary) << "Remove Log: no entry" << id << "to remove";
        return;
    }
    QormSignals::instance()->emitSignalLogRemoved(id);
}

void QormCmdRemoveLog::undoImpl()
{
    Logging::LogList *list = Logging::LogList::instance();
    const int id = list ? list->addEntry(m_entry, m_entry.id()) : -1;
    if (id < 0) {
        // The copy stays, so that a later undo can still bring the entry back.
        qCWarning(lcLibrary) << "Remove Log: the log list refused to restore entry" << m_entry.id();
        return;
    }
    m_entry = list->byID(unsigned(id));
    QormSignals::instance()->emitSignalLogAdded(id);
}
