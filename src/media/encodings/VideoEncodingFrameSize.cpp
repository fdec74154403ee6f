/*
 * Finds how many bytes one encoded frame takes, for encodings whose frames have a fixed size. Two
 * constant tables pair a factory with its sizes: one size for every rate, or one size for each
 * whole frame rate. frameEncodedSize builds each row's encoding in turn, compares it with itself
 * through exactlyEquals, and returns 0 when no table has an answer.
 */
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncoding.h"

namespace Media {

namespace {

using Factory = VideoEncoding (*)();

// Holds the factory's address instead of a built encoding, so the table is constant data and
// constructs no VideoEncoding at program start.
struct FixedFrameSize
{
    Factory factory;
    int bytes;
};

// Bytes per encoded frame, whatever the frame rate.
const FixedFrameSize fixedFrameSizes[] = {
    {&VideoEncoding::dv25Ntsc, 120000},
    {&VideoEncoding::dv50Ntsc, 240000},
    {&VideoEncoding::dv100Ntsc1080i, 480000},
    {&VideoEncoding::dv100Ntsc720p, 240000},
    {&VideoEncoding::dv25PalConsumer, 144000},
    {&VideoEncoding::dv25PalPro, 144000},
    {&VideoEncoding::dv50Pal, 288000},
    {&VideoEncoding::dv100Pal1080i, 576000},
    {&VideoEncoding::dv100Pal720p, 288000},
    {&VideoEncoding::imx30Ntsc, 126976},
    {&VideoEncoding::imx40Ntsc, 167936},
    {&VideoEncoding::imx50Ntsc, 208896},
    {&VideoEncoding::imx30Pal, 151552},
    {&VideoEncoding::imx40Pal, 200704},
    {&VideoEncoding::imx50Pal, 253952},

    {&VideoEncoding::dnx185mbit1080i50, 917504},
    {&VideoEncoding::dnx185Xmbit1080i50, 917504},
    {&VideoEncoding::dnx220mbit1080i60, 917504},
    {&VideoEncoding::dnx220Xmbit1080i60, 917504},
    {&VideoEncoding::dnx175mbit1080p23976, 917504},
    {&VideoEncoding::dnx175Xmbit1080p23976, 917504},
    {&VideoEncoding::dnx175Xmbit1080p24, 917504},
    {&VideoEncoding::dnx185mbit1080p25, 917504},
    {&VideoEncoding::dnx185Xmbit1080p25, 917504},
    {&VideoEncoding::dnx220mbit1080p30, 917504},
    {&VideoEncoding::dnx220Xmbit1080p30, 917504},
    {&VideoEncoding::dnx220Xmbit1080p2997, 917504},

    {&VideoEncoding::dnx120mbit1080i50, 606208},
    {&VideoEncoding::dnx145mbit1080i60, 606208},
    {&VideoEncoding::dnx115mbit1080p23976, 606208},
    {&VideoEncoding::dnx120mbit1080p25, 606208},
    {&VideoEncoding::dnx145mbit1080p30, 606208},
    {&VideoEncoding::dnx240mbit1080p50, 606208},

    {&VideoEncoding::dnx85mbitTr1080i50, 417792},
    {&VideoEncoding::dnx100mbitTr1080i60, 417792},
    {&VideoEncoding::dnx80mbitTr1080p23976, 417792},
    {&VideoEncoding::dnx85mbitTr1080p25, 417792},
    {&VideoEncoding::dnx100mbitTr1080p30, 417792},
    {&VideoEncoding::dnx165mbitTr1080p50, 417792},
    {&VideoEncoding::dnx200mbitTr1080p60, 417792},

    {&VideoEncoding::dnx36mbit1080p23976, 188416},
    {&VideoEncoding::dnx36mbit1080p25, 188416},
    {&VideoEncoding::dnx45mbit1080p30, 188416},
    {&VideoEncoding::dnx75mbit1080p50, 188416},
    {&VideoEncoding::dnx90mbit1080p60, 188416},

    {&VideoEncoding::dnx90mbit720p23976, 458752},
    {&VideoEncoding::dnx90Xmbit720p23976, 458752},
    {&VideoEncoding::dnx90mbit720p25, 458752},
    {&VideoEncoding::dnx90Xmbit720p25, 458752},
    {&VideoEncoding::dnx110mbit720p30, 458752},
    {&VideoEncoding::dnx110Xmbit720p30, 458752},
    {&VideoEncoding::dnx110Xmbit720p2997, 458752},
    {&VideoEncoding::dnx175mbit720p50, 458752},
    {&VideoEncoding::dnx175Xmbit720p50, 458752},
    {&VideoEncoding::dnx220mbit720p60, 458752},
    {&VideoEncoding::dnx220Xmbit720p60, 458752},
    {&VideoEncoding::dnx220Xmbit720p5994, 458752},

    {&VideoEncoding::dnx60mbit720p23976, 303104},
    {&VideoEncoding::dnx60mbit720p25, 303104},
    {&VideoEncoding::dnx75mbit720p30, 303104},
    {&VideoEncoding::dnx115mbit720p50, 303104},
    {&VideoEncoding::dnx145mbit720p60, 303104},

    {&VideoEncoding::dnx40mbitTr720p23976, 212992},
    {&VideoEncoding::dnx45mbitTr720p25, 212992},
    {&VideoEncoding::dnx50mbitTr720p30, 212992},
    {&VideoEncoding::dnx85mbitTr720p50, 212992},
    {&VideoEncoding::dnx100mbitTr720p60, 212992},
};

struct RateFrameSize
{
    Factory factory;
    // At 24, 25, 30, 50 and 60 whole frames per second; 0 where the rate has no size.
    int bytes[5];
};

// The order must match the columns of RateFrameSize::bytes, since one index is used for both.
const int rateColumns[5] = {24, 25, 30, 50, 60};

// The 720p sizes are half the 1080p ones, for example 116224 against 232448. The 50 and 60 fps
// columns repeat those for 25 and 30, so the data rate doubles with the frame rate. Interlaced
// rows have sizes at 25 and 30 only.
const RateFrameSize avcIntraFrameSizes[] = {
    {&VideoEncoding::avcIntra50Mbit1080i, {0, 280576, 232448, 0, 0}},
    {&VideoEncoding::avcIntra50Mbit1080p, {232448, 280576, 232448, 280576, 232448}},
    {&VideoEncoding::avcIntra50Mbit720p, {116224, 140288, 116224, 140288, 116224}},
    {&VideoEncoding::avcIntra100Mbit1080i, {0, 568320, 472064, 0, 0}},
    {&VideoEncoding::avcIntra100Mbit1080p, {472064, 568320, 472064, 568320, 472064}},
    {&VideoEncoding::avcIntra100Mbit720p, {236032, 284160, 236032, 284160, 236032}},
};

} // namespace

// Returns 0 for an encoding without a fixed frame size, so callers must treat 0 as unknown and not
// as an empty frame.
int VideoEncoding::frameEncodedSize(const FrameRate &rate) const
{
    // This table comes before the rate check because its sizes do not depend on the rate: a DV or
    // IMX encoding gets its size even when the rate is invalid.
    for (const FixedFrameSize &row : fixedFrameSizes) {
        if (exactlyEquals(row.factory()))
            return row.bytes;
    }
    if (!rate.isValid())
        return 0;
    // Fractional rates share the column of the whole rate next to them: 30000/1001 is looked up as
    // 30, which gives avcIntra50Mbit1080i 232448 bytes.
    const int fps = rate.nearestWholeFps();
    for (const RateFrameSize &row : avcIntraFrameSizes) {
        if (!exactlyEquals(row.factory()))
            continue;
        for (int column = 0; column < 5; ++column) {
            // A 0 in the table counts as no match, so avcIntra50Mbit1080i at 24 fps runs through
            // all the columns and ends at the final return.
            if (rateColumns[column] == fps && row.bytes[column] != 0)
                return row.bytes[column];
        }
    }
    return 0;
}

} // namespace Media
