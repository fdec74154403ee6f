#pragma once

#include "media/mxfcontainers/EncodingTableRow.h"

#include <QVector>

namespace Media {

// Rows in match order, ended by a row with the null key and the null encoding.
using EncodingTable = QVector<EncodingTableRow>;

// The essence-key tables of the encoding matcher, one for each whole frame rate it knows (24,
// 25, 30, 50 and 60 frames per second). They are filled once, all five together and in that
// order, when one is first asked for, and only read afterwards: threads read them without a
// lock.
struct EncodingTables
{
    EncodingTable table24;
    EncodingTable table25;
    EncodingTable table30;
    EncodingTable table50;
    EncodingTable table60;

    // The program's tables.
    static const EncodingTables &instance();
    // The table for a rate's nearest whole frames per second; null for any other.
    static const EncodingTable *forWholeFps(int framesPerSecond);
    // Five tables built afresh.
    static EncodingTables build();
};

} // namespace Media
