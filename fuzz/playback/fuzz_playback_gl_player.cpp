// Pictures of the media the user plays as the OpenGL display (GLPlayer) takes them from the
// player thread: fuzzed packings, sizes, display windows, dominances, aspect ratios and pixels,
// pushed, sized for a fuzzed display with a forced ratio and scaling, handed out as an image,
// and, where the platform gives a context, painted (the texture builder's path, on the colour
// path the settings choose). The drawn size fits the display whenever scaling is on or the
// picture is too large for it; the image handed out has that size.
#include "FuzzSupport.h"
#include "media/pictures/OwnedPicture.h"
#include "playback/display/GLPlayer.h"
#include "util/settings/Settings.h"

#include <QApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

using namespace Media;

namespace {

const FrameFormat::PixelPacking Packings[] = {FrameFormat::PackingYUV411P, FrameFormat::PackingYUV420P,
    FrameFormat::PackingYUV422, FrameFormat::PackingYUV422P, FrameFormat::PackingYUV422P10, FrameFormat::PackingYUV444,
    FrameFormat::PackingYUV444P, FrameFormat::PackingRGB, FrameFormat::PackingRGBA, FrameFormat::PackingUYVY422,
    FrameFormat::PackingUYVY10, FrameFormat::PackingBGRA};

const FrameFormat::Dominance Dominances[]
    = {FrameFormat::DominanceProgressive, FrameFormat::DominanceTopFieldFirst, FrameFormat::DominanceBottomFieldFirst};

QApplication *application = nullptr;
GLPlayer *player = nullptr;

FrameGeometry geometry(FuzzedDataProvider &input)
{
    const int width = input.ConsumeIntegralInRange(1, 160);
    const int height = input.ConsumeIntegralInRange(1, 400);
    if (input.ConsumeBool())
        return FrameGeometry::simple(width, height);
    const int left = input.ConsumeIntegralInRange(0, width - 1);
    const int top = input.ConsumeIntegralInRange(0, height - 1);
    return FrameGeometry(FrameSize(width, height), left, input.ConsumeIntegralInRange(left + 1, width), top,
        input.ConsumeIntegralInRange(top + 1, height));
}

// A ratio as media files state them: any pair of 32-bit terms.
AspectRatio ratio(FuzzedDataProvider &input)
{
    if (input.ConsumeBool())
        return AspectRatio(AspectRatio::Predefined(input.ConsumeIntegralInRange(0, 8)));
    return AspectRatio(input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>(), AspectRatio::Display);
}

bool fits(const QSize &size, const QSize &available)
{
    return size.width() <= available.width() && size.height() <= available.height();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    application = new QApplication(*argc, *argv);
    player = new GLPlayer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Settings::instance()->setValue(Settings::Key("disable-shader"), input.ConsumeBool(), Settings::MemoryStore);
    const FrameFormat::PixelPacking packing = input.PickValueInArray(Packings);
    OwnedPicture owned(packing, input.PickValueInArray(Dominances), FrameFormat::PhysicalDominanceUndefined,
        geometry(input), ColorTable());
    if (owned.picture().isNull())
        return 0;
    owned.picture().setDisplayAspectRatio(ratio(input));
    const AspectRatio forced = ratio(input);
    const bool scaling = input.ConsumeBool();
    const QSize display(input.ConsumeIntegralInRange(1, 400), input.ConsumeIntegralInRange(1, 300));
    const Mem::Section memory = owned.mem();
    if (!memory.isNull() && memory.size() > 0) {
        std::memset(memory.ucharPtr(), 0, size_t(memory.size()));
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(size_t(memory.size()));
        if (!bytes.empty())
            std::memcpy(memory.ucharPtr(), bytes.data(), bytes.size());
    }

    player->resize(display);
    player->setAspectRatio(forced);
    player->setImageScaling(scaling);
    player->push(owned.picture());
    const QSize target = player->targetSize(display);
    const Picture &picture = owned.picture();
    const QSize natural = GLPlayer::targetSize(QSize(1 << 20, 1 << 20),
        QSize(picture.displaySize().width(), picture.displaySize().height()), picture.displayAspectRatio(), forced,
        false);
    check(target.width() >= 0 && target.height() >= 0);
    if (scaling || !fits(natural, display))
        check(fits(target, display));
    const QImage image = player->getImage();
    check(image.isNull() || image.size() == target);
    player->getImagePos(QPoint(input.ConsumeIntegralInRange(-10, 410), input.ConsumeIntegralInRange(-10, 310)));
    // Painted where the platform gives a context; elsewhere the grab is empty.
    player->grabFramebuffer();
    QCoreApplication::processEvents();
    player->push(Picture());
    return 0;
}
