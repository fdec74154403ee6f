#pragma once

namespace Mxf {

// How essence lies in a file's partitions, chosen from the operational pattern.
enum WrappingType {
    // An element per frame (OP1a).
    FrameWrapped = 0,
    // One element holds the whole clip (OP-Atom, OP1b).
    ClipWrapped = 1,
    // The Sony custom pattern: frame-wrapped, with partition offsets 8 bytes short.
    SonyCustomWrapped = 2,
};

} // namespace Mxf
