#pragma once

#include "media/codeckit/AudioKit.h"
#include "media/readers/AudioDecoder.h"
#include "media/readers/AudioFifo.h"
#include "util/mem/BlockRef.h"
#include "util/mem/Section.h"

#include <QVariantMap>

#include <cstdint>

namespace Media {

class MainConceptDolbyAudioDecoder;

// Decodes AC-3 and E-AC-3 through the kit's Dolby decoder into PCM of one output
// specification: the worker of the Dolby audio decoder. The kit's settings come from the
// settings store and the configuration map; its word size from the output packing. The
// first frame's header corrects the output's channels, rate and packing to what the kit
// really writes.
class MainConceptAc3AudioDecoder : public AudioDecoder
{
public:
    // Nothing is opened yet; the owner is only recorded.
    MainConceptAc3AudioDecoder(MainConceptDolbyAudioDecoder *owner, const AudioSpec &spec, const QVariant &config);
    ~MainConceptAc3AudioDecoder() override;

    // 1 when the kit is open and has taken the settings (data is needed for the header), else 0.
    int initialize() override;
    // bytesUsed receives decodeData's result; 0 when it is 0, 2 once the header is read, else 1.
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override;
    // Empties the FIFO; unless decoding has failed, the next data restarts the frame parser.
    void clear() override;
    AudioSpec outSpec() const override;
    AudioSpec outRawSpec() const override;
    // The input bytes the kit took; 0 when none, when not initialised or after a failure.
    int decodeData(Mem::ConstSection data) override;
    int samplesAvailableCount() const override;
    // Fills out from the FIFO; raw is not used.
    void takeSamples(InterleavedAudio out, InterleavedAudio raw) override;

    MainConceptDolbyAudioDecoder *owner() const { return m_owner; }
    // 0 not started, 1 started with header parsing, 2 started, 3 failed (final).
    int state() const { return m_state; }
    int outputBlockSize() const { return m_block ? m_block->size() : 0; }
    // The settings as last written to the kit.
    const CodecKit::DdpSettings &kitSettings() const { return m_settings; }

    // The kit's word size for a packing, or -1 when the kit writes no such samples.
    static int wordSizeOfPacking(const AudioPacking &packing);
    // The packing the kit writes with the word size.
    static AudioPacking packingOfWordSize(int wordSize);
    // "%1 { %2 } (%3)": the channel mode's name, description and number.
    static QString channelModeText(int mode);

protected:
    // Hooks of the kit (tests stand in for it).
    virtual CodecKit::bufstream *openInAudioStream();
    bool shouldParseHeader() const { return !m_headerParsed; }
    // Settles the kit's settings; the kit's status of writing them (0 on success).
    virtual uint32_t parseInit(CodecKit::bufstream *stream);

private:
    struct Pushed
    {
        int taken = 0;
        uint32_t flags = 0;
    };

    int decode(Mem::ConstSection data);
    Pushed push(Mem::ConstSection data);
    void readHeader();
    void logSettings() const;
    void fail(const char *message);
    uint32_t request(uint32_t id, void *info, uint32_t infoSize);
    void fillCallbacks();

    MainConceptDolbyAudioDecoder *m_owner;
    QVariantMap m_config;
    int m_state = 0;
    Mem::BlockRef m_block;
    // The block's bytes, kept by the block.
    uint8_t *m_blockBytes = nullptr;
    // The free part of the block starts after the bytes written.
    int m_written = 0;
    AudioFifo m_fifo;
    bool m_headerParsed = false;
    AudioPacking m_packing;
    CodecKit::CallbackRecord m_callbacks;
    CodecKit::DdpOutput m_descriptor;
    CodecKit::bufstream *m_stream = nullptr;
    const CodecKit::DdpHeader *m_header = nullptr;
    CodecKit::DdpSettings m_settings;
};

} // namespace Media
