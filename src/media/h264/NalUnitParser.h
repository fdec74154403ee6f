#pragma once

#include "util/mem/ConstSection.h"
#include "util/mem/HeldSection.h"

// The NAL units of an H.264 byte stream (ITU-T H.264 Annex B): each behind a start code, 00 00 01
// or 00 00 00 01. Both functions work on views of the caller's bytes and copy nothing.

// Finds the first start code in data and the unit behind it, which ends at the next 00 00 00 or
// 00 00 01 or at the end of data. Returns 0 when data holds no start code (a start code is looked
// for only where at least four bytes follow its position, or at the very start of data); data
// and unit are then untouched. Otherwise unit views the unit, data is advanced to where it ends
// (empty when it ran to the end), and the result is the unit's length, or -1 when the unit runs to
// the end of data. A unit followed at once by another start code has length 0.
int find_nal_unit(Mem::ConstSection &data, Mem::ConstSection &unit);

// Classifies one NAL unit given from its header byte on (no start code, no length field):
// nal_ref_idc and nal_unit_type from the header, and for coded slices (types 1, 5 and 19) the
// slice_type of the slice header as coded (0 to 9). sliceType is left alone for every other type;
// callers preset it to -1. Bits are read as they are, emulation-prevention bytes included, and
// bits past the end of the unit read as 0. An empty unit writes nothing and gives false; a slice
// whose slice_type lies outside 0 to 9 is refused: sliceType is left alone and the result is
// false. Otherwise the result tells whether the type is one this parser reads (1, 5, 6, 7, 8, 9,
// 10, 11 and 19).
// The number is the caller's own and is not used.
bool parse_nal_unit(int number, const Mem::ConstSection &unit, unsigned char &nalRefIdc, unsigned char &nalUnitType,
    signed char &sliceType);
// The same of a unit the caller holds.
bool parse_nal_unit(int number, const Mem::HeldConstSection &unit, unsigned char &nalRefIdc, unsigned char &nalUnitType,
    signed char &sliceType);
