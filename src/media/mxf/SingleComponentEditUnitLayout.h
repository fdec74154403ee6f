#pragma once

#include "media/mxf/EditUnitLayout.h"

namespace Mxf {

// An edit unit of one component, indexed without delta entries.
class SingleComponentEditUnitLayout : public EditUnitLayout
{
public:
    int componentCount() const override { return 1; }
    int sliceNum(int) const override { return 0; }
    long long delta(int) const override { return 0; }
};

} // namespace Mxf
