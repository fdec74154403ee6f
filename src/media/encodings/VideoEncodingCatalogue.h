#pragma once

#include "media/core/FrameSize.h"
#include "media/encodings/BitRate.h"
#include "media/encodings/VideoEncoding.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

namespace Media {

// The process-wide state behind the static members of VideoEncoding: the catalogue, the
// type names and the H.264 default bit rates, all guarded by one non-recursive mutex. Used
// only inside this library.
struct VideoEncodingCatalogue
{
    using H264Rates = QList<QPair<FrameSize, BitRate>>;

    static VideoEncodingCatalogue &instance();

    // Fill on first use; the caller holds the mutex.
    void ensureEncodings();
    void ensureTypeNames();
    void ensureH264Table();

    // Copies taken under the mutex. Maps are implicitly shared, so a copy costs a reference
    // count and stays unchanged whatever happens to the catalogue afterwards.
    QMap<int, VideoEncoding> encodingsCopy();
    QMap<int, QString> typeNamesCopy();

    // Default of high, medium or low in whole bits per second; other qualities have none.
    static bool hasDefault(Quality quality);
    int &defaultFor(Quality quality);

    QMutex mutex;
    QMap<int, VideoEncoding> encodings;
    bool encodingsFilled = false;
    QMap<int, QString> typeNames;
    int h264HighDefault = 3200000;
    int h264MediumDefault = 800000;
    int h264LowDefault = 400000;
    QMap<int, H264Rates> h264Table;
};

// Frame sizes of one class share their H.264 defaults: NTSC SD, PAL SD, 720 HD, 1080 HD, UHD.
// A size in none of them shares a class with nothing, itself included.
bool sameH264SizeClass(const FrameSize &a, const FrameSize &b);

} // namespace Media
