#include "LogList.h"

namespace Logging {

LogList::LogList(QObject *parent)
    : QObject(parent)
{
}

LogList::~LogList() = default;

} // namespace Logging
