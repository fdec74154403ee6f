/*
 * Turns the demultiplexer's description of one audio stream into the channel count, sample rate,
 * length and encoding that the class reports. The media type picks the encoding, after a check of
 * the bit depth and, for MPEG audio, by way of the layer. All of it happens in init, which must
 * succeed before the container registers the stream with the parser.
 */
#include "media/mainconcept/MainConceptMpeg2AudioStream.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Media {

MainConceptMpeg2AudioStream::MainConceptMpeg2AudioStream(MainConceptMpeg2Container *container, int streamIndex)
    : MainConceptMpeg2Stream(container, streamIndex)
{
}

bool MainConceptMpeg2AudioStream::init(const CodecKit::mp2dmux_stream_format_s &format)
{
    const auto *audio = static_cast<const CodecKit::mp2dmux_audio_format_s *>(format.format);
    if (!audio)
        return false;
    m_channelCount = audio->channels;
    m_sampleRate = audio->sampleRate;
    // The duration counts 27 MHz ticks: 48000 Hz over 270000000 ticks (ten seconds) gives 480000
    // sample sets. The cast comes first because the product would not fit an int.
    m_sampleSetCount = (long long)m_sampleRate * format.duration / 27000000;
    const int bits = audio->bitsPerSample;
    AudioEncoding encoding;
    // Only this type may carry 20 or 24 bits, and its depth becomes part of the encoding.
    if (format.mediaType == CodecKit::mctAES3_302M) {
        if (bits != 16 && bits != 20 && bits != 24) {
            qCWarning(lcLibrary) << "MainConceptMpeg2AudioStream: unhandled bit depth" << bits
                                 << "for AES3_302M audio stream";
            return false;
        }
        encoding = AudioEncoding::aes3_302m(unsigned(bits));
    } else {
        if (bits != 16) {
            qCWarning(lcLibrary) << "MainConceptMpeg2AudioStream: unhandled bit depth" << bits;
            return false;
        }
        switch (format.mediaType) {
        case CodecKit::mctMPEG1A:
        case CodecKit::mctMPEG2A:
            if (audio->layer == 3)
                encoding = AudioEncoding::mpegLayer3();
            else if (audio->layer == 2)
                encoding = AudioEncoding::mpegLayer2();
            else if (audio->layer == 1)
                encoding = AudioEncoding::mpegLayer1();
            else {
                qCWarning(lcLibrary) << "MainConceptMpeg2AudioStream: unhandled layer" << audio->layer;
                return false;
            }
            break;
        case CodecKit::mctAC3:
            encoding = AudioEncoding::ac3();
            break;
        case CodecKit::mctAC3_DDPlus:
            encoding = AudioEncoding::eac3();
            break;
        case CodecKit::mctHDMV_LPCM:
            encoding = AudioEncoding::pcm16BigEndian();
            break;
        default:
            qCWarning(lcLibrary) << "MainConceptMpeg2AudioStream: unhandled type" << format.mediaType;
            return false;
        }
    }
    // Set only once a type has been matched, so after a failed init the encoding still reads as
    // unknown.
    m_encoding = encoding;
    return true;
}

} // namespace Media
