#pragma once

#include "util/mem/ConstSection.h"

// NAL units of an H.264 byte stream (Annex B framing), classified without a decoder.

// Finds the next unit behind a start code (00 00 01, or 00 00 00 01) in data: unit becomes the
// bytes up to the next start code or the end, data the bytes from there on. Answers the unit's
// length, -1 when it runs to the end of data, and 0 when there is no start code (nothing
// changes) or the unit is empty (a start code right behind another; data has moved on).
int find_nal_unit(Mem::ConstSection &data, Mem::ConstSection &unit);

// Reads one unit's header and, for a coded slice (types 1, 5 and 19), its slice_type as read
// (0 to 9; the output keeps its value for other types). Bits are read as they stand, without
// taking out emulation-prevention bytes; bits past the end read as 0. True for the types this
// parser reads (1, 5, 6, 7, 8, 9, 10, 11, 19); false for the others and for an empty unit (which
// sets nothing). The number is the caller's and not used.
bool parse_nal_unit(int number, const Mem::ConstSection &unit, unsigned char &nal_ref_idc, unsigned char &nal_unit_type,
    signed char &slice_type);
