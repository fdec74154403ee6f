// Pictures of the media the user plays as the OpenGL display (GLPlayer) takes them from the
// player thread: fuzzed packings, sizes, display windows, dominances, aspect ratios and pixels,
// pushed, sized for a fuzzed display with a forced ratio and scaling, handed out as an image,
// and, where the platform gives a context, painted (the texture builder's path, on the colour
// path the settings choose). The drawn size fits the display whenever scaling is on or the
// picture is too large for it; the image handed out has that size.
#include "media/PictureFuzzing.h"
#include "playback/display/GLPlayer.h"
#include "util/settings/Settings.h"

#include <QApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

using namespace Media;

namespace {

QApplication *application = nullptr;
GLPlayer *player = nullptr;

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
    const FrameFormat::PixelPacking packing = input.PickValueInArray(PictureFuzzing::decodedPackings);
    OwnedPicture owned(packing, input.PickValueInArray(PictureFuzzing::decodedDominances),
        FrameFormat::PhysicalDominanceUndefined, PictureFuzzing::fuzzedGeometry(input, 160, 400), ColorTable());
    if (owned.picture().isNull())
        return 0;
    owned.picture().setDisplayAspectRatio(ratio(input));
    const AspectRatio forced = ratio(input);
    const bool scaling = input.ConsumeBool();
    const QSize display(input.ConsumeIntegralInRange(1, 400), input.ConsumeIntegralInRange(1, 300));
    PictureFuzzing::fillPicture(input, owned);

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
