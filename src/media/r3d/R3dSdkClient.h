#pragma once

#include <cstddef>
#include <string>

struct Zr3dClip;
struct Zr3dDecoderInterface;

// The client side of the R3D SDK: loads the decoder library from a folder and opens clips
// through it. Without a loaded library every clip reports a failed status.
namespace R3DSDK {

// Results of InitializeSdk besides 0 (success).
enum InitializeStatus : int {
    ISInitializeOK = 0,
    ISLibraryNotLoaded = 1,
    ISR3DSDKLibraryNotFound = 2,
    ISRedCudaLibraryNotFound = 3,
    ISRedOpenCLLibraryNotFound = 4,
    ISR3DDecoderLibraryNotFound = 5,
    ISLibraryVersionMismatch = 6,
    ISInvalidR3DSDKLibrary = 7,
    ISInvalidRedCudaLibrary = 8,
    ISInvalidRedOpenCLLibrary = 9,
    ISInvalidR3DDecoderLibrary = 10,
    ISRedCudaLibraryInitializeFailed = 11,
    ISRedOpenCLLibraryInitializeFailed = 12,
    ISR3DDecoderLibraryInitializeFailed = 13,
    ISR3DSDKLibraryInitializeFailed = 14,
    ISInvalidPath = 15
};

// Clip status and decode result when no decoder library is loaded.
constexpr int NotLoaded = -1;

// The folder must be an absolute path; the library is never looked up anywhere else.
int InitializeSdk(const char *libraryFolder, unsigned int optionalComponents);
void FinalizeSdk();

struct VideoDecodeJob
{
    unsigned int Mode = 0;
    unsigned int PixelType = 0;
    void *OutputBuffer = nullptr;
    size_t BytesPerRow = 0;
    size_t OutputBufferSize = 0;
};

class Clip
{
public:
    explicit Clip(const char *pathUtf8);
    ~Clip();
    Clip(const Clip &) = delete;
    Clip &operator=(const Clip &) = delete;

    // 0 when the clip can be read.
    int Status() const { return m_status; }
    size_t Width() const;
    size_t Height() const;
    size_t VideoTrackCount() const;
    size_t VideoFrameCount() const;
    size_t AudioChannelCount() const;
    size_t AudioBlockCountAndSize(size_t *maximumSize) const;
    unsigned long long AudioSampleCount() const;
    // Null when the clip has none.
    const char *Timecode(size_t frame) const;
    bool MetadataExists(const char *key) const;
    int MetadataItemType(const char *key) const;
    unsigned int MetadataItemAsInt(const char *key) const;
    std::string MetadataItemAsString(const char *key) const;
    float MetadataItemAsFloat(const char *key) const;
    int DecodeVideoFrame(size_t frame, const VideoDecodeJob &job) const;
    int DecodeAudio(unsigned long long firstSampleSet, size_t *count, void *buffer, size_t bufferSize) const;

private:
    bool usable() const { return m_clip && m_status == 0; }

    const Zr3dDecoderInterface *m_library = nullptr;
    Zr3dClip *m_clip = nullptr;
    int m_status = NotLoaded;
};

} // namespace R3DSDK
