/*
 * Sorts the components of one packet reader into picture, sound and data by their essence keys,
 * and builds the streams for them. The streams share that reader and are told apart by their
 * component index. Sound and data take their offsets from the origin of their own track. The sound
 * step also reads the video encoding, which must be settled by then.
 */
#include "media/mxfcontainers/Op1aContainer.h"

#include "LibraryLogging.h"

#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/DetailsReader.h"
#include "media/mxf/DumbKlvPacketReader.h"
#include "media/mxf/Index.h"
#include "media/mxf/PacketReader.h"
#include "media/mxfcontainers/Op1aAudioStream.h"
#include "media/mxfcontainers/Op1aDataStream.h"

namespace Media {

Op1aContainer::Op1aContainer(const ClipFiles &files, QIODevice *device)
    : MxfContainer(files, device)
{
}

QList<int> Op1aContainer::components(Kind kind) const
{
    QList<int> found;
    Mxf::PacketReader *reader = packetReader();
    // Without a reader the list is empty, so the loops over sound and data components never run
    // and never touch the missing reader.
    if (!reader)
        return found;
    for (int component = 0; component < reader->componentCount(); ++component) {
        const Mxf::Key key = reader->getComponentKey(component);
        const bool matches = kind == Kind::Picture ? key.isPictureEssence()
            : kind == Kind::Sound                  ? key.isSoundEssence()
                                                   : key.isDataEssence();
        if (matches)
            found.append(component);
    }
    return found;
}

QList<int> Op1aContainer::videoComponents() const
{
    return components(Kind::Picture);
}

QList<int> Op1aContainer::audioComponents() const
{
    return components(Kind::Sound);
}

QList<int> Op1aContainer::dataComponents() const
{
    return components(Kind::Data);
}

Mxf::Index *Op1aContainer::createIndex(Mxf::File *file)
{
    // Frame wrapping tells the index that the essence is stored one edit unit at a time.
    return new Mxf::Index(file, Mxf::FrameWrapped);
}

Mxf::PacketReader *Op1aContainer::maybeCreateDumbPacketReader(Mxf::DetailsReader &details, QIODevice *device)
{
    // The duration is handed to the reader below, so a file that states none is refused even where
    // unindexed files are allowed.
    if (details.duration() <= 0)
        return nullptr;
    if (allowUnindexed())
        return new Mxf::DumbKlvPacketReader(device, details.duration());
    qCWarning(lcLibrary) << "Op1aContainer: not allowing reading of unindexed file";
    return nullptr;
}

void Op1aContainer::initVideoStreams(Mxf::DetailsReader &details)
{
    const QList<int> video = videoComponents();
    if (video.isEmpty()) {
        qCWarning(lcLibrary) << "Op1aContainer: expected one video component";
        return;
    }
    // The lowest picture component is used; further ones are passed over without a warning.
    createVideoStream(video.first(), details);
}

void Op1aContainer::initAudioStreams(Mxf::DetailsReader &details)
{
    const QList<int> sound = audioComponents();
    // k counts sound components only, while component is the index in the reader. With a picture
    // at 0 and sound at 1 and 2, component 1 is looked up with k = 0 and component 2 with k = 1.
    for (int k = 0; k < sound.size(); ++k) {
        const int component = sound.at(k);
        // Each track has its own format: 16-bit stereo beside 24-bit mono, say.
        const Mxf::AudioEssenceDescriptor *descriptor
            = details.audioEssenceDescriptorFor(packetReader()->getComponentKey(component), k);
        // A descriptor whose channels or rate were refused, or never given, sizes no stream.
        if (descriptor == nullptr || descriptor->channelCount() <= 0 || descriptor->samplingRateNumerator() <= 0) {
            qCWarning(lcLibrary) << "Op1aContainer::initAudioStreams() no channels or rate for sound component"
                                 << component;
            // Only this track is dropped; the remaining ones still get their streams.
            continue;
        }
        const int bits = descriptor->quantizationBits();
        AudioEncoding encoding = AudioEncoding::unknown();
        // IMX carries its sound in AES3 form with eight channel slots, so the bit depth picks an
        // AES3 encoding here instead of plain PCM.
        if (videoEncoding().type() == VideoEncoding::TypeIMX) {
            if (bits == 16) {
                qCDebug(lcLibrary) << "Op1aContainer::initAudioStreams IMX aes3_16EightChannel";
                encoding = AudioEncoding::aes3_16EightChannel();
            } else if (bits == 24) {
                qCDebug(lcLibrary) << "Op1aContainer::initAudioStreams IMX aes3_24EightChannel";
                encoding = AudioEncoding::aes3_24EightChannel();
            } else {
                qCWarning(lcLibrary) << "Op1aContainer::initAudioStreams unexpected bit depth for IMX audio" << bits;
                // An odd depth in an IMX file falls back to the 16-bit form and keeps the track,
                // whereas other files lose the track below.
                encoding = AudioEncoding::aes3_16EightChannel();
            }
        } else if (bits == 16) {
            encoding = AudioEncoding::pcm16LittleEndian();
        } else if (bits == 24) {
            encoding = AudioEncoding::pcm24LittleEndian();
        } else if (bits == 32) {
            encoding = AudioEncoding::pcm32LittleEndian();
        }
        // Reached with the encoding still unknown when the depth is not 16, 24 or 32, for example
        // 20 bits.
        if (encoding == AudioEncoding::unknown()) {
            qCWarning(lcLibrary) << "Op1aContainer::initAudioStreams() found an unsupported audio quantization";
            continue;
        }
        // Only a rate with denominator 1 is used as it stands. 44100/1 gives 44100, while
        // 48000000/1001 is logged and taken as 48000.
        int rate = 48000;
        if (descriptor->samplingRateDenominator() == 1 && descriptor->samplingRateNumerator() > 0)
            rate = descriptor->samplingRateNumerator();
        else
            qCWarning(lcLibrary) << "Op1aContainer::initAudioStreams() bad or non-integer sample rate"
                                 << descriptor->samplingRateNumerator() << descriptor->samplingRateDenominator();
        auto *stream = new Op1aAudioStream(packetReader(), component, descriptor->channelCount(), rate, encoding);
        // The position names the primary file and the component, so the stream can be traced back
        // to its place in the container.
        stream->setContainerPos(ContainerPos(files().primary(), component));
        const long long origin = details.sourcePackageTrackOrigin(component);
        qCDebug(lcLibrary) << "Op1aContainer::initAudioStreams() track " << component << " origin " << origin;
        // The audio keeps in step with the picture, which starts at the start offset when there
        // is one.
        stream->setMxfOffset(mxfOffsetFor(origin));
        // Streams are added in ascending component order, with skipped tracks leaving no gap.
        addAudioStream(stream);
    }
}

void Op1aContainer::initDataStreams(Mxf::DetailsReader &details)
{
    // Data components need no descriptor, so none is skipped here as a sound track can be.
    for (int component : dataComponents()) {
        auto *stream = new Op1aDataStream(packetReader(), component);
        stream->setContainerPos(ContainerPos(files().primary(), component));
        const long long origin = details.sourcePackageTrackOrigin(component);
        qCDebug(lcLibrary) << "Op1aContainer::initDataStreams() track " << component << " origin " << origin;
        // The same offset rule as for sound keeps the ancillary data in step with the picture.
        stream->setMxfOffset(mxfOffsetFor(origin));
        addDataStream(stream);
    }
}

} // namespace Media
