// Pictures as decoders hand them to the OpenGL display, of fuzzed packings, sizes, dominances and
// pixels, made into textures on both colour paths, with and without non-power-of-two support.
// The texture has the size the display computes for the picture and exactly three bytes a pixel;
// no conversion may touch memory outside the planes.
#include "FuzzSupport.h"
#include "playback/display/GLTextureBuilder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

using namespace Media;

namespace {

// What the decoders hand out.
const FrameFormat::PixelPacking Packings[] = {FrameFormat::PackingYUV411P, FrameFormat::PackingYUV420P,
    FrameFormat::PackingYUV422, FrameFormat::PackingYUV422P, FrameFormat::PackingYUV422P10, FrameFormat::PackingYUV444,
    FrameFormat::PackingYUV444P, FrameFormat::PackingRGB, FrameFormat::PackingRGBA, FrameFormat::PackingUYVY422,
    FrameFormat::PackingUYVY10, FrameFormat::PackingBGRA};

const FrameFormat::Dominance Dominances[]
    = {FrameFormat::DominanceProgressive, FrameFormat::DominanceTopFieldFirst, FrameFormat::DominanceBottomFieldFirst};

void fill(const OwnedPicture &owned, FuzzedDataProvider &input)
{
    const Mem::Section memory = owned.mem();
    if (memory.isNull() || memory.size() == 0)
        return;
    const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(size_t(memory.size()));
    std::memset(memory.ucharPtr(), 0, size_t(memory.size()));
    if (!bytes.empty())
        std::memcpy(memory.ucharPtr(), bytes.data(), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const FrameFormat::PixelPacking packing = input.PickValueInArray(Packings);
    const FrameFormat::Dominance dominance = input.PickValueInArray(Dominances);
    const int width = input.ConsumeIntegralInRange<int>(1, 160);
    const int height = input.ConsumeIntegralInRange<int>(1, 600);
    OwnedPicture owned(packing, dominance, FrameFormat::PhysicalDominanceUndefined,
        FrameGeometry::simple(width, height), ColorTable());
    if (owned.picture().isNull())
        return 0;
    fill(owned, input);
    GLTextureBuilder builder;
    for (const bool npot : {true, false}) {
        for (const auto texturePacking : {GLTextureBuilder::Packing::Rgb, GLTextureBuilder::Packing::YCbCr}) {
            check(builder.build(owned.picture(), npot, texturePacking));
            const QSize texture = GLTextureBuilder::textureSize(QSize(width, height), npot);
            check(builder.size() == texture);
            check(builder.bytes().size() == texture.width() * texture.height() * 3);
        }
    }
    return 0;
}
