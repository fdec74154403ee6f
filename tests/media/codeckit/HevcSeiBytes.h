#pragma once

// HEVC SEI units and time-code payloads written bit by bit, for the tests of the kit's SEI reader
// and of the decoders that use it.
#include "MpegVideoBytes.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstdint>

namespace {

using MpegVideoBytes::BitWriter;

// A time-code payload with one clock time stamp, full or with each part told; of the parts told
// one by one, only the first `told` of seconds, minutes and hours are there.
QByteArray timeCodePayload(int hours, int minutes, int seconds, int frames, bool drop, bool full, int told = 3)
{
    BitWriter bits;
    bits.put(2, 2); // two slots
    bits.put(0, 1); // the first holds none
    bits.put(1, 1);
    bits.put(0, 1);
    bits.put(4, 5);
    bits.put(full ? 1 : 0, 1);
    bits.put(0, 1);
    bits.put(drop ? 1 : 0, 1);
    bits.put(uint32_t(frames), 9);
    if (full) {
        bits.put(uint32_t(seconds), 6);
        bits.put(uint32_t(minutes), 6);
        bits.put(uint32_t(hours), 5);
    } else {
        const int values[3] = {seconds, minutes, hours};
        const int widths[3] = {6, 6, 5};
        for (int part = 0; part < 3; ++part) {
            bits.put(part < told ? 1 : 0, 1);
            if (part >= told)
                break;
            bits.put(uint32_t(values[part]), widths[part]);
        }
    }
    bits.put(0, 5); // no time offset
    return bits.bytes();
}

// A prefix SEI unit of the messages, with emulation prevention bytes where the bytes need them.
QByteArray seiUnit(const QList<QPair<int, QByteArray>> &messages, int unitType = 39)
{
    QByteArray rbsp;
    for (const auto &message : messages) {
        int type = message.first;
        for (; type >= 255; type -= 255)
            rbsp += char(0xFF);
        rbsp += char(type);
        int size = message.second.size();
        for (; size >= 255; size -= 255)
            rbsp += char(0xFF);
        rbsp += char(size);
        rbsp += message.second;
    }
    rbsp += char(0x80);
    QByteArray unit;
    unit += char(unitType << 1);
    unit += char(1);
    int zeros = 0;
    for (char byte : rbsp) {
        if (zeros >= 2 && uint8_t(byte) <= 3) {
            unit += char(3);
            zeros = 0;
        }
        unit += byte;
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return unit;
}

} // namespace
