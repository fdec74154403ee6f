#include "media/registration/MediaReading.h"

#include "media/containers/AiffContainer.h"
#include "media/containers/ImageSeqContainer.h"
#include "media/containers/RawContainer.h"
#include "media/containers/WavContainer.h"
#include "media/decoders/DecoderRegistration.h"
#include "media/decoders/ImageSeqDecoder.h"
#include "media/dnx/DnxRegistration.h"
#include "media/ffmpeg/AvCodecDecoder.h"
#include "media/ffmpeg/AvFormatContainer.h"
#include "media/ffmpeg/AvFormatMediaInfo.h"
#include "media/ffmpeg/AvFormatProtocolHandler.h"
#include "media/mainconcept/MainConceptAudioRegistration.h"
#include "media/mainconcept/MainConceptMpeg2Container.h"
#include "media/mainconcept/VideoDecoderRegistration.h"
#include "media/movcontainers/MovContainer.h"
#include "media/mxfcontainers/MxfContainer.h"
#include "media/r3d/R3dContainer.h"
#include "media/r3d/R3dRegistration.h"
#include "media/readers/ContainerFactory.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/ScanFile.h"

namespace Media {

namespace {

// The image-sequence decoder reads the pictures its container made; it is sized from the
// pictures the container actually found when it knows them.
void registerImageSequences()
{
    DecoderSelection::setImageSequenceTest(
        [](const Container *container) { return dynamic_cast<const ImageSeqContainer *>(container) != nullptr; });
    DecoderSelection::setVideoMaker(
        DecoderSelection::ImageSequenceRow, [](const VideoDecoderRequest &request) -> VideoDecoder * {
            VideoEncoding encoding = request.encoding;
            if (const auto *sequence = dynamic_cast<const ImageSeqContainer *>(request.container)) {
                const FrameSize size = sequence->generatedPictureSize();
                if (!size.isNull())
                    encoding.setGeometry(FrameGeometry::simple(size), true);
            }
            return new ImageSeqDecoder(encoding);
        });
}

// The containers of the formats this program reads by itself.
void registerContainers()
{
    using namespace ContainerFactory;
    setMaker(MovRow, [](const ClipFiles &files) -> Container * { return new MovContainer(files); });
    setMaker(WavRow, [](const ClipFiles &files) -> Container * { return new WavContainer(files); });
    setMaker(AiffRow, [](const ClipFiles &files) -> Container * { return new AiffContainer(files); });
    setMaker(RawRow, [](const ClipFiles &files) -> Container * { return new RawContainer(files); });
    setMaker(R3dRow, [](const ClipFiles &files) -> Container * { return new R3dProxyContainer(files); });
    setMaker(ImageSequenceRow, [](const ClipFiles &files) -> Container * { return new ImageSeqContainer(files); });
    setMaker(MxfRow, &MxfContainer::create);
    setMaker(Mpeg2Row, [](const ClipFiles &files) -> Container * { return new MainConceptMpeg2Container(files); });
}

// FFmpeg opens proxy URLs through the readers' opener, demultiplexes AVI, DV, Windows Media, FLV
// and Sony's custom MXF, decodes what its decoder is chosen for (over the stream's codec context
// when the container is FFmpeg's), and tells the probe the colour range an encoding lacks.
void registerFFmpeg()
{
    ContainerFactory::setMaker(ContainerFactory::AvFormatRow,
        [](const ClipFiles &files) -> Container * { return new AvFormatContainer(files); });
    DecoderSelection::setVideoMaker(
        DecoderSelection::AvCodecRow, [](const VideoDecoderRequest &request) -> VideoDecoder * {
            if (request.codecContext)
                return new AvCodecDecoder(request.encoding, request.codecContext, request.colorTable);
            return new AvCodecDecoder(request.encoding, request.colorTable, request.decoderConfiguration);
        });
    ContainerFactory::setOpenerHandOff([](UrlOpener *opener) { AvFormatProtocolHandler::init(opener); });
    ScanFile::setColorRangeProbe([](const QString &path) {
        const int range = AvFormatMediaInfo(path).colorRange();
        return range == VideoEncoding::ColorRangeFull || range == VideoEncoding::ColorRangeLegal
            ? VideoEncoding::ColorRange(range)
            : VideoEncoding::ColorRangeUnspecified;
    });
}

} // namespace

void registerMediaReading()
{
    registerContainers();
    registerUncompressedDecoders();
    registerImageSequences();
    registerR3dDecoder();
    registerMainConceptVideoDecoders();
    registerDnxDecoder();
    registerMainConceptAudioDecoders();
    registerFFmpeg();
}

} // namespace Media
