#include "MarkerList.h"

namespace Markers {

MarkerList::MarkerList(QObject *parent)
    : QObject(parent)
{
}

MarkerList::~MarkerList() = default;

} // namespace Markers
