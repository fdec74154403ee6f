#pragma once

namespace Media {
namespace AncEncodingId {

// Numeric ids of ancillary-data encodings, as the encoding catalogue numbers them.
enum AncEncodingId : int {
    None = 0,
    Unknown = 1,
    RawVbi8Bit = 2,
    RawVbi10Bit = 3,
    RawAnc10Bit = 4,
    QuickTimeClosedCaptions = 100,
    QuickTimeCea608Captions = 101,
    QuickTimeCea708Captions = 102,
    MatroxRaw10Bit = 200,
    MatroxAnc16Bit = 201,
    MxfData = 300
};

} // namespace AncEncodingId
} // namespace Media
