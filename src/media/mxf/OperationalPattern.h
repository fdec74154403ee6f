#pragma once

namespace Mxf {

// The operational pattern named in the header partition pack.
enum class OperationalPattern {
    Unknown = 0,
    OpAtom = 1,
    Op1a = 2,
    Op1b = 3,
    OpSonyCustom = 4,
};

} // namespace Mxf
