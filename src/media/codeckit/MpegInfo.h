#pragma once

#include "media/codeckit/KitCallbacks.h"

#include <cstdint>

namespace Media {
namespace CodecKit {

// The stream-information reader's object: the caller sets the file and its external I/O,
// mpegInGetInfo fills the description of the first MPEG-1 or MPEG-2 video stream. Every handle
// the entries give out may share one position: the reader seeks before it reads.
struct MpegInfo
{
    // Set by the caller.
    const char *fileName = nullptr; // for FFmpeg's messages and format guess only
    int64_t fileSize = 0; // 0 when unknown
    // A handle above 0, or 0 when the file cannot be opened.
    long (*open)(void *context, const char *fileName) = nullptr;
    // 0 on success.
    int (*seek)(void *context, long handle, int64_t position) = nullptr;
    // The bytes read, 0 at the end of the data, negative when the device failed.
    int (*read)(void *context, long handle, uint8_t *buffer, uint32_t count) = nullptr;
    void (*close)(void *context, long handle) = nullptr;
    // 1: the file is read through the entries above (the only way this reader reads).
    int32_t externalIo = 0;
    void *context = nullptr;
    // 1: progressive tells of the first picture itself rather than of its sequence.
    int32_t pictureDetails = 0;

    // Filled by mpegInGetInfo.
    int32_t width = 0;
    int32_t height = 0;
    // 1 when every frame read (up to a look-ahead of a few frames, or the end) is intra coded.
    int32_t intraOnly = 0;
    // 1 progressive (always for MPEG-1), 0 interlaced.
    int32_t progressive = 0;

    // The kit's own: the record the object was made with.
    const CallbackRecord *callbacks = nullptr;
};

enum MpegInfoResult : int {
    MpegInfoOk = 0,
    MpegInfoIoError = 1, // no external I/O, or the file cannot be opened or read
    MpegInfoNotMpeg = 2, // neither a transport stream, a program stream nor MPEG video
    MpegInfoNoVideo = 3 // no MPEG-1 or MPEG-2 video picture in it
};

// A cleared object allocated through the record (which must outlive it); null without a record.
// The second argument is reserved (0).
MpegInfo *mpegInCreate(const CallbackRecord *callbacks, int reserved);
// Reads the file through the object's external I/O; MpegInfoOk once the fields are filled.
int mpegInGetInfo(MpegInfo *info);
void mpegInFree(MpegInfo *info);

} // namespace CodecKit
} // namespace Media
