/*
 * Turns a parsed WAV file into a container with a playable stream. initialize() opens the device,
 * lets Wav::File read the chunks, maps the format to an encoding and only then installs the
 * stream, so a file refused on the way leaves no stream behind. The descriptive values are copied
 * last and served by the text accessors.
 */
#include "media/containers/WavContainer.h"
#include "LibraryLogging.h"

#include "media/containers/Wav.h"

#include <QDebug>

namespace Media {

namespace {

// A value the file did not supply reads as an empty string, so callers cannot tell it from an
// empty one.
QString valueOrEmpty(const Maybe<QString> &value)
{
    return value ? value.value() : QString();
}

} // namespace

WavContainer::WavContainer(const ClipFiles &files)
    : SoundFileContainer(files)
{
}

bool WavContainer::initialize()
{
    QIODevice *device = openPrimary();
    if (!device)
        return false;
    // The parser lives only for this call; the stream needs just the device and the numbers passed
    // on below.
    Wav::File file(device);
    if (!file.read())
        return false;
    const AudioEncoding encoding = audioencoding(&file);
    if (encoding == AudioEncoding::unknown())
        return false;
    installStream(encoding, file.frequency(), file.channelCount(), file.sampleSetCount(), file.sampleDataStart());
    m_metadata = file.metadata();
    return true;
}

// Picks the encoding from the format type and the bit depth together, since the same depth means
// different things: 32 bits are integers for Pcm but floating point for Float.
AudioEncoding WavContainer::audioencoding(Wav::File *file) const
{
    const int bits = file->bitDepth();
    switch (file->type()) {
    case Wav::FormatType::Pcm:
        switch (bits) {
        case 8:
            return AudioEncoding::pcm8Unsigned();
        // 12-bit samples occupy two bytes each, so they share the 16-bit encoding;
        // File::sampleSetCount() rounds the same way.
        case 12:
        case 16:
            return AudioEncoding::pcm16LittleEndian();
        case 24:
            return AudioEncoding::pcm24LittleEndian();
        case 32:
            return AudioEncoding::pcm32LittleEndian();
        case 64:
            return AudioEncoding::pcm64LittleEndian();
        }
        // A depth without a case leaves both switches here and reaches the warning and the unknown
        // encoding at the end.
        break;
    case Wav::FormatType::Float:
        switch (bits) {
        case 16:
            return AudioEncoding::pcm16FloatLittleEndian();
        case 24:
            return AudioEncoding::pcm24FloatLittleEndian();
        case 32:
            return AudioEncoding::pcm32FloatLittleEndian();
        case 64:
            return AudioEncoding::pcm64FloatLittleEndian();
        }
        break;
    case Wav::FormatType::ALaw:
        if (bits == 8)
            return AudioEncoding::aLaw();
        break;
    case Wav::FormatType::MuLaw:
        if (bits == 8)
            return AudioEncoding::muLaw();
        break;
    case Wav::FormatType::Unknown:
        break;
    }
    qCWarning(lcLibrary) << "WavContainer: unhandled type" << int(file->type()) << bits;
    return AudioEncoding::unknown();
}

QString WavContainer::clipName() const
{
    return valueOrEmpty(m_metadata.clipName);
}

QString WavContainer::tapeName() const
{
    return valueOrEmpty(m_metadata.tape);
}

QString WavContainer::comments() const
{
    return valueOrEmpty(m_metadata.comment);
}

QString WavContainer::scene() const
{
    return valueOrEmpty(m_metadata.scene);
}

QString WavContainer::take() const
{
    return valueOrEmpty(m_metadata.take);
}

QString WavContainer::project() const
{
    return valueOrEmpty(m_metadata.project);
}

} // namespace Media
