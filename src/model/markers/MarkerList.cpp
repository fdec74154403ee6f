#include "MarkerList.h"

#include <QPointer>

namespace Markers {

namespace {
QPointer<MarkerList> &registeredList()
{
    static QPointer<MarkerList> list;
    return list;
}
} // namespace

MarkerList::MarkerList(QObject *parent)
    : QObject(parent)
{
}

MarkerList::~MarkerList()
{
    if (registeredList() == this)
        registeredList() = nullptr;
}

MarkerList *MarkerList::instance()
{
    return registeredList();
}

void MarkerList::setInstance(MarkerList *list)
{
    registeredList() = list;
}

} // namespace Markers
