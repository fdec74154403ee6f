#include "media/containers/AiffContainer.h"
#include "LibraryLogging.h"

#include "media/containers/Aiff.h"

#include <QDebug>

namespace Media {

AiffContainer::AiffContainer(const ClipFiles &files)
    : SoundFileContainer(files)
{
}

bool AiffContainer::initialize()
{
    QIODevice *device = openPrimary();
    if (!device)
        return false;
    Aiff::File file(device);
    if (!file.read())
        return false;
    const AudioEncoding encoding = encodingFromFile(file);
    if (encoding == AudioEncoding::unknown())
        return false;
    installStream(encoding, file.frequency(), file.channelCount(), file.sampleSetCount(), file.sampleDataStart());
    return true;
}

AudioEncoding AiffContainer::encodingFromFile(const Aiff::File &file) const
{
    const Aiff::CompressionType type = file.compressionType();
    switch (type) {
    case Aiff::CompressionType::None:
    case Aiff::CompressionType::Sowt: {
        const bool little = type == Aiff::CompressionType::Sowt;
        switch (file.bitDepth()) {
        case 8:
            return AudioEncoding::pcm8Signed();
        case 12:
        case 16:
            return little ? AudioEncoding::pcm16LittleEndian() : AudioEncoding::pcm16BigEndian();
        case 24:
            return little ? AudioEncoding::pcm24LittleEndian() : AudioEncoding::pcm24BigEndian();
        case 32:
            return little ? AudioEncoding::pcm32LittleEndian() : AudioEncoding::pcm32BigEndian();
        default:
            qCWarning(lcLibrary) << "AiffContainer: unhandled bit depth" << file.bitDepth();
            return AudioEncoding::unknown();
        }
    }
    case Aiff::CompressionType::Fl32:
        return AudioEncoding::pcm32FloatBigEndian();
    case Aiff::CompressionType::ALaw:
        return AudioEncoding::aLaw();
    case Aiff::CompressionType::MuLaw:
        return AudioEncoding::muLaw();
    case Aiff::CompressionType::Fl64:
    case Aiff::CompressionType::Unknown:
        break;
    }
    qCWarning(lcLibrary) << "AiffContainer: unhandled compression type" << int(type);
    return AudioEncoding::unknown();
}

} // namespace Media
