/*
 * Keeps one guarded pointer to the process's log list, cleared by a list's destructor only while
 * that list is still the registered one.
 */
#include "LogList.h"

#include <QPointer>

namespace Logging {

namespace {
QPointer<LogList> &registeredList()
{
    static QPointer<LogList> list;
    return list;
}
} // namespace

LogList::LogList(QObject *parent)
    : QObject(parent)
{
}

LogList::~LogList()
{
    if (registeredList() == this)
        registeredList() = nullptr;
}

LogList *LogList::instance()
{
    return registeredList();
}

void LogList::setInstance(LogList *list)
{
    registeredList() = list;
}

} // namespace Logging
