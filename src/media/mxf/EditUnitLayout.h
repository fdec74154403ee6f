#pragma once

namespace Mxf {

// Where the components of one edit unit lie: each starts in a slice, at a byte offset from the
// start of that slice.
class EditUnitLayout
{
public:
    virtual ~EditUnitLayout() = default;
    virtual int componentCount() const = 0;
    virtual int sliceNum(int component) const = 0;
    virtual long long delta(int component) const = 0;
};

} // namespace Mxf
