#pragma once

// The plain C interface of the R3D decoder library that the SDK client loads at run time.
// The library exports one function, zr3d_decoder_interface, which answers a table of
// functions; the client refuses a table whose version is not its own. Every function may be
// called from several threads at once for different clips; initialize and finalize are
// called under the client's lock.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZR3D_DECODER_LIBRARY_FILE "libzuredi_r3d_decoder.so"
#define ZR3D_DECODER_ENTRY "zr3d_decoder_interface"
#define ZR3D_DECODER_INTERFACE_VERSION 1

typedef struct Zr3dClip Zr3dClip;

// A decode request: the mode and pixel type as four-character codes and the caller's buffer.
typedef struct Zr3dVideoJob
{
    unsigned int mode;
    unsigned int pixelType;
    void *buffer;
    size_t bytesPerRow;
    size_t bufferSize;
} Zr3dVideoJob;

typedef struct Zr3dDecoderInterface
{
    int version;
    // 0, or the SDK's code of what failed.
    int (*initialize)(const char *folder);
    void (*finalize)(void);
    // Never null; status 0 when the clip is usable. Closed with closeClip whatever the status.
    Zr3dClip *(*openClip)(const char *pathUtf8, int *status);
    void (*closeClip)(Zr3dClip *clip);
    size_t (*width)(const Zr3dClip *clip);
    size_t (*height)(const Zr3dClip *clip);
    size_t (*videoTrackCount)(const Zr3dClip *clip);
    size_t (*videoFrameCount)(const Zr3dClip *clip);
    size_t (*audioChannelCount)(const Zr3dClip *clip);
    // The number of audio blocks; their largest size in bytes goes to maximumSize.
    size_t (*audioBlockCountAndSize)(const Zr3dClip *clip, size_t *maximumSize);
    unsigned long long (*audioSampleCount)(const Zr3dClip *clip);
    // Null when the clip has none.
    const char *(*timecode)(const Zr3dClip *clip, size_t frame);
    int (*metadataExists)(const Zr3dClip *clip, const char *key);
    // 1 integer, 2 string, 3 float, 0 absent.
    int (*metadataItemType)(const Zr3dClip *clip, const char *key);
    unsigned int (*metadataItemAsInt)(const Zr3dClip *clip, const char *key);
    // Never null; UTF-8.
    const char *(*metadataItemAsString)(const Zr3dClip *clip, const char *key);
    float (*metadataItemAsFloat)(const Zr3dClip *clip, const char *key);
    // 0 on success. Fills the job's buffer with the frame of the first video track.
    int (*decodeVideoFrame)(Zr3dClip *clip, size_t frame, const Zr3dVideoJob *job);
    // 0 on success. count goes in as the sample sets wanted and comes back as those decoded:
    // interleaved 32-bit big-endian integers.
    int (*decodeAudio)(
        Zr3dClip *clip, unsigned long long firstSampleSet, size_t *count, void *buffer, size_t bufferSize);
} Zr3dDecoderInterface;

typedef const Zr3dDecoderInterface *(*Zr3dDecoderEntry)(void);

#ifdef __cplusplus
}
#endif
