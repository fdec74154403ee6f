// Pictures as decoders hand them to the OpenGL display, of fuzzed packings, sizes, dominances and
// pixels, made into textures on both colour paths, with and without non-power-of-two support.
// The texture has the size the display computes for the picture and exactly three bytes a pixel;
// no conversion may touch memory outside the planes.
#include "media/PictureFuzzing.h"
#include "playback/display/GLTextureBuilder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

using namespace Media;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const FrameFormat::PixelPacking packing = input.PickValueInArray(PictureFuzzing::decodedPackings);
    const FrameFormat::Dominance dominance = input.PickValueInArray(PictureFuzzing::decodedDominances);
    const int width = input.ConsumeIntegralInRange<int>(1, 160);
    const int height = input.ConsumeIntegralInRange<int>(1, 600);
    OwnedPicture owned(packing, dominance, FrameFormat::PhysicalDominanceUndefined,
        FrameGeometry::simple(width, height), ColorTable());
    if (owned.picture().isNull())
        return 0;
    PictureFuzzing::fillPicture(input, owned);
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
