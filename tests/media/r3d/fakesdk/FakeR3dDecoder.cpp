// A stand-in for the R3D decoder library: serves clips described by small text files through
// the decoder library interface.
#include "FakeR3dDecoder.h"

#include "media/r3d/R3dDecoderLibrary.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

std::atomic<int> initializeResult {0};
std::atomic<int> interfaceVersion {ZR3D_DECODER_INTERFACE_VERSION};
std::atomic<int> initializeCount {0};
std::atomic<int> finalizeCount {0};
std::atomic<int> openClipCount {0};
std::atomic<unsigned int> lastDecodeMode {0};

struct Item
{
    int type = 0;
    std::string text;
};

} // namespace

struct Zr3dClip
{
    std::map<std::string, std::string> values;
    std::map<std::string, Item> metadata;
    std::set<size_t> failFrames;

    size_t number(const std::string &key, size_t fallback = 0) const
    {
        auto found = values.find(key);
        return found == values.end() ? fallback : size_t(std::strtoull(found->second.c_str(), nullptr, 10));
    }
    const Item *item(const char *key) const
    {
        auto found = metadata.find(key);
        return found == metadata.end() ? nullptr : &found->second;
    }
};

namespace {

int initialize(const char *)
{
    ++initializeCount;
    return initializeResult;
}

void finalize()
{
    ++finalizeCount;
}

Zr3dClip *openClip(const char *path, int *status)
{
    auto *clip = new Zr3dClip;
    std::ifstream file(path);
    if (!file) {
        *status = 1;
        return clip;
    }
    ++openClipCount;
    std::string line;
    while (std::getline(file, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key.rfind("meta.", 0) == 0 && value.size() >= 2 && value[1] == ':') {
            const int type = value[0] == 'i' ? 1 : value[0] == 's' ? 2 : value[0] == 'f' ? 3 : 9;
            clip->metadata[key.substr(5)] = Item {type, value.substr(2)};
        } else {
            clip->values[key] = value;
        }
    }
    std::stringstream frames(clip->values["failframes"]);
    std::string frame;
    while (std::getline(frames, frame, ','))
        clip->failFrames.insert(size_t(std::strtoull(frame.c_str(), nullptr, 10)));
    *status = int(clip->number("status"));
    return clip;
}

void closeClip(Zr3dClip *clip)
{
    delete clip;
}

size_t width(const Zr3dClip *clip)
{
    return clip->number("width");
}
size_t height(const Zr3dClip *clip)
{
    return clip->number("height");
}
size_t videoTrackCount(const Zr3dClip *clip)
{
    return clip->number("tracks", 1);
}
size_t videoFrameCount(const Zr3dClip *clip)
{
    return clip->number("frames");
}
size_t audioChannelCount(const Zr3dClip *clip)
{
    return clip->number("channels");
}

size_t audioBlockCountAndSize(const Zr3dClip *clip, size_t *maximumSize)
{
    *maximumSize = 1048576;
    return clip->number("blocks", audioChannelCount(clip) > 0 ? 1 : 0);
}

unsigned long long audioSampleCount(const Zr3dClip *clip)
{
    return clip->number("samples");
}

const char *timecode(const Zr3dClip *clip, size_t)
{
    auto found = clip->values.find("timecode");
    return found == clip->values.end() ? nullptr : found->second.c_str();
}

int metadataExists(const Zr3dClip *clip, const char *key)
{
    return clip->item(key) ? 1 : 0;
}

int metadataItemType(const Zr3dClip *clip, const char *key)
{
    const Item *item = clip->item(key);
    return item ? item->type : 0;
}

unsigned int metadataItemAsInt(const Zr3dClip *clip, const char *key)
{
    const Item *item = clip->item(key);
    return item && item->type == 1 ? unsigned(std::strtoul(item->text.c_str(), nullptr, 10)) : 0;
}

const char *metadataItemAsString(const Zr3dClip *clip, const char *key)
{
    const Item *item = clip->item(key);
    return item && item->type == 2 ? item->text.c_str() : "";
}

float metadataItemAsFloat(const Zr3dClip *clip, const char *key)
{
    const Item *item = clip->item(key);
    return item && item->type == 3 ? std::strtof(item->text.c_str(), nullptr) : 0.0f;
}

int decimationOfMode(unsigned int mode)
{
    switch (mode) {
    case 0x44465250: // DFRP
        return 0;
    case 0x44485250: // DHRP
    case 0x44485247: // DHRG
        return 1;
    case 0x44515247: // DQRG
        return 2;
    case 0x44455247: // DERG
        return 3;
    case 0x44535247: // DSRG
        return 4;
    }
    return -1;
}

size_t evenAfterShift(size_t size, int shift)
{
    const size_t result = size >> shift;
    return result + (result & 1);
}

int decodeVideoFrame(Zr3dClip *clip, size_t frame, const Zr3dVideoJob *job)
{
    lastDecodeMode = job->mode;
    const int shift = decimationOfMode(job->mode);
    if (shift < 0 || job->pixelType != 0x42475238 || !job->buffer)
        return 2;
    if (frame >= videoFrameCount(clip) || clip->failFrames.count(frame))
        return 3;
    const size_t w = evenAfterShift(width(clip), shift);
    const size_t h = evenAfterShift(height(clip), shift);
    if (job->bytesPerRow != w * 3 || job->bufferSize != job->bytesPerRow * h)
        return 4;
    auto *out = static_cast<unsigned char *>(job->buffer);
    for (size_t y = 0; y < h; ++y) {
        unsigned char *line = out + y * job->bytesPerRow;
        for (size_t x = 0; x < w; ++x) {
            if (y < h / 2) {
                std::memcpy(line + 3 * x, FakeR3d::bars[x * 8 / w], 3);
            } else {
                const unsigned char grey = (unsigned char)(w > 1 ? x * 255 / (w - 1) : 0);
                line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = grey;
            }
        }
    }
    out[0] = (unsigned char)(frame & 0xff);
    out[1] = (unsigned char)((frame >> 8) & 0xff);
    return 0;
}

int decodeAudio(Zr3dClip *clip, unsigned long long first, size_t *count, void *buffer, size_t bufferSize)
{
    const size_t channels = audioChannelCount(clip);
    const unsigned long long total = audioSampleCount(clip);
    if (clip->number("failaudio") || !buffer || channels == 0 || channels > 4096 || first >= total)
        return 5;
    size_t wanted = *count;
    if (wanted > total - first)
        wanted = size_t(total - first);
    if (wanted * channels * 4 > bufferSize)
        return 6;
    auto *out = static_cast<unsigned char *>(buffer);
    for (size_t s = 0; s < wanted; ++s) {
        for (size_t c = 0; c < channels; ++c) {
            const unsigned int value = unsigned((first + s) * 256 + c);
            unsigned char *sample = out + (s * channels + c) * 4;
            sample[0] = (unsigned char)(value >> 24);
            sample[1] = (unsigned char)(value >> 16);
            sample[2] = (unsigned char)(value >> 8);
            sample[3] = (unsigned char)value;
        }
    }
    *count = wanted;
    return 0;
}

Zr3dDecoderInterface table
    = {ZR3D_DECODER_INTERFACE_VERSION, initialize, finalize, openClip, closeClip, width, height, videoTrackCount,
        videoFrameCount, audioChannelCount, audioBlockCountAndSize, audioSampleCount, timecode, metadataExists,
        metadataItemType, metadataItemAsInt, metadataItemAsString, metadataItemAsFloat, decodeVideoFrame, decodeAudio};

} // namespace

extern "C" {

__attribute__((visibility("default"))) const Zr3dDecoderInterface *zr3d_decoder_interface()
{
    table.version = interfaceVersion;
    return &table;
}

void fake_r3d_reset()
{
    initializeResult = 0;
    interfaceVersion = ZR3D_DECODER_INTERFACE_VERSION;
    initializeCount = 0;
    finalizeCount = 0;
    openClipCount = 0;
    lastDecodeMode = 0;
}

void fake_r3d_set_initialize_result(int result)
{
    initializeResult = result;
}
void fake_r3d_set_interface_version(int version)
{
    interfaceVersion = version;
}
int fake_r3d_initialize_count()
{
    return initializeCount;
}
int fake_r3d_finalize_count()
{
    return finalizeCount;
}
int fake_r3d_open_clip_count()
{
    return openClipCount;
}
unsigned int fake_r3d_last_decode_mode()
{
    return lastDecodeMode;
}
}
