#pragma once

#include "media/encodings/VideoEncoding.h"

#include <QString>

class QMutex;

namespace Media {

// The mutex that guards the DNx library's process-wide state.
QMutex *aviddnxhd_global_init_lock();

// What the program knows of the DNx library: its process-wide set-up, counted over every user;
// the catalogue's encodings as the library's compression ids; the decoding thread count setting
// and the library's error texts.
class AvidDNxHDCodec
{
public:
    // One per compression id; 0 is no DNx encoding.
    enum Type {
        TypeNone = 0,
        Type1235 = 1,
        Type1238,
        Type1237,
        Type1250,
        Type1251,
        Type1252,
        Type1241,
        Type1243,
        Type1242,
        Type1253,
        Type1259, // thin raster 11 .. 14
        Type1260,
        Type1258,
        Type1244,
        Type1274, // DNxHR 15 .. 19
        Type1273,
        Type1272,
        Type1271,
        Type1270
    };

    // Counts a user and sets the library up unless it is; a failed set-up is tried again by the
    // next init.
    static void init();
    // Counts a user off; the last one tears the library down.
    static void cleanup();
    // The set-up's result: -1 when not set up, 0 while set up, else the library's error.
    static long initResult();
    static long userCount();

    // DNxHD encodings compare exactly (id and geometry), DNxHR ones by id.
    static Type typeFromEncoding(const VideoEncoding &encoding);
    // The compression id; 1235, with a warning, for no DNx type.
    static int profileFromType(Type type);
    static bool isDNxHR(Type type) { return type >= Type1274 && type <= Type1270; }
    static bool isThinRaster(Type type) { return type >= Type1259 && type <= Type1244; }
    // "avid-dnxhd/thread-count", 4 when unset.
    static int numDecodingThreads();
    static QString sdkError(int code);
};

} // namespace Media
