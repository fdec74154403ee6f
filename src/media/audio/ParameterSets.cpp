/*
 * Scans a byte stream for three-byte and four-byte start codes and reads the unit type behind
 * each, stopping once both parameter set types have been seen, in either order.
 */
#include "media/audio/ParameterSets.h"

#include <QByteArray>

namespace Media {

namespace {

const int NalTypeSps = 7;
const int NalTypePps = 8;

} // namespace

bool sps_pps_present(const QByteArray &stream)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(stream.constData());
    const int n = stream.size();
    bool sps = false;
    bool pps = false;
    int i = 0;
    while (i + 3 < n) {
        int header = -1;
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            if (bytes[i + 2] == 1)
                header = i + 3;
            else if (bytes[i + 2] == 0 && bytes[i + 3] == 1)
                header = i + 4;
        }
        if (header < 0) {
            ++i;
            continue;
        }
        // A four-byte start code can end the stream: with n = 4 and i = 0, header is 4.
        if (header >= n)
            return false;
        // The low five bits hold the type: 0x67 gives 7.
        const int type = bytes[header] & 0x1F;
        if (type == NalTypeSps)
            sps = true;
        else if (type == NalTypePps)
            pps = true;
        if (sps && pps)
            return true;
        i = header + 1;
    }
    return false;
}

} // namespace Media
