#include "MarkerIds.h"

namespace Markers {

int nextMarkerLocalID()
{
    static int sid = 0;
    return ++sid;
}

} // namespace Markers
