/*
 * Decodes Dolby Digital audio through the codec kit's stream object and queues the PCM for callers
 * to take. initialize() must succeed first: it fills the callbacks, opens the stream and sends the
 * merged settings. Input then goes from decodeData() through push(), which lets the kit write into
 * one fixed block, to decode(), which moves each finished frame to the FIFO that takeSamples()
 * reads. The first finished frame also runs readHeader(), which corrects the output spec to what
 * the kit writes. m_state ties these together: 0 awaits parser setup, 1 and 2 decode, and 3 is a
 * failure that clear() does not lift.
 */
#include "media/mainconcept/MainConceptAc3AudioDecoder.h"
#include "LibraryLogging.h"

#include "media/mainconcept/MainConceptContext.h"
#include "media/mainconcept/MainConceptDolbyAudioConfig.h"
#include "util/settings/Settings.h"

#include <QDebug>
#include <QtEndian>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Media {

namespace {

// Passed as the source name with each message forwarded to the log helpers below.
const char *const Prefix = "MainConceptAc3AudioDecoder";

// Samples of the longest frame (six blocks of 256) and the kit's most output channels.
constexpr int FrameSampleSets = 1536;
constexpr int MostChannels = 8;
// Floor of the PCM block, 49152 bytes. That equals 1536 sets of 8 channels at 4 bytes, so packings
// of up to 4 stored bytes share this size and 8-byte samples raise it to 98304.
constexpr int LeastBlockBytes = 0xC000;

// The kit calls these printf-style functions with the context set in fillCallbacks(), which is the
// decoder object. The variable arguments are passed on as a va_list, so va_end may run only after
// the helper has returned.
void errorMessage(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logKitMessage(QtCriticalMsg, Prefix, context, KitMessageBuffer::Error, format, arguments);
    va_end(arguments);
}

// Unlike the other callbacks this one formats the text itself, because logKitProgress() takes
// finished text. vsnprintf cuts a message longer than the buffer and still ends it with a zero.
void progressMessage(void *context, uint32_t percent, const char *format, ...)
{
    char text[KitMessageBuffer::Progress];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    logKitProgress(Prefix, context, percent, text);
}

void warningMessage(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logKitMessage(QtWarningMsg, Prefix, context, KitMessageBuffer::Warning, format, arguments);
    va_end(arguments);
}

void informationMessage(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logKitMessage(QtDebugMsg, Prefix, context, KitMessageBuffer::Information, format, arguments);
    va_end(arguments);
}

// Messages the kit means for a log file are dropped; the callback exists so that the record has a
// function to call.
void logFileMessage(void *, const char *, ...) { }

struct Name
{
    int number;
    const char *text;
};

// Finds the text by its number, not by its position, since the tables have gaps and negative
// entries. The array reference lets the compiler supply the length. For example, 0 in LfeModes
// gives "DDP_LFE_DISABLE (0)", while 5 gives "unknown (5)".
template<size_t N>
QString named(const Name (&names)[N], int number, const char *unknown = "unknown")
{
    for (const Name &name : names) {
        if (name.number == number)
            return QStringLiteral("%1 (%2)").arg(QLatin1String(name.text)).arg(number);
    }
    return QStringLiteral("%1 (%2)").arg(QLatin1String(unknown)).arg(number);
}

// The word sizes are separate codes rather than a running index: after 2 come 4, 8 and 16. These
// texts serve the log only; the choice of packing goes through wordPackings().
const Name WordSizes[] = {
    {0, "DDP_OPT_SI_PCM_SAMPLES { 16-bit platform endianess }"},
    {1, "DDP_OPT_SI_SWAP_PCM_SAMPLES { 16-bit platform reverse endianess }"},
    {2, "DDP_OPT_FP_PCM_SAMPLES { 32-bit float }"},
    {4, "DDP_OPT_DFP_PCM_SAMPLES { 64-bit float }"},
    {8, "DDP_OPT_24B_PCM_SAMPLES { 24-bit int }"},
    {16, "DDP_OPT_32B_PCM_SAMPLES { 32-bit int }"},
};
const Name LfeModes[] = {{-1, "DDP_LFE_AUTO"}, {0, "DDP_LFE_DISABLE"}, {1, "DDP_LFE_ENABLE"}};
const Name CompressionModes[] = {
    {-1, "Auto compression mode"},
    {0, "Custom mode, analog dialnorm (dialog normalization disabled)"},
    {1, "Custom mode, digital dialnorm (digital dialog normalization)"},
    {2, "Line out mode"},
    {3, "RF mode"},
};
const Name StereoModes[]
    = {{0, "Automatically detect"}, {1, "2/0 Dolby Surround compatible (Lt, Rt)"}, {2, "2/0 Stereo (Lo, Ro)"}};
const Name DualMonoModes[] = {{0, "Reproduce as stereo"}, {1, "Reproduce channel 1 as mono"},
    {2, "Reproduce channel 2 as mono"}, {3, "Mix channel 1 and channel 2 as mono"}};
const Name DecorrelatorModes[] = {{0, "Decorrelation off"}, {1, "Guided (feed-forward) decorrelation (unsupported)"},
    {2, "Nonguided (feed-back) decorrelation"}};
const Name SampleRateCodes[] = {{0, "48 kHz"}, {1, "44.1 kHz"}, {2, "32 kHz"}, {3, "reserved"}};

struct ChannelMode
{
    int number;
    const char *name;
    const char *description;
};

// Searched by number in channelModeText(). There is no entry for 8, so the position in the table
// does not match the mode beyond that point.
const ChannelMode ChannelModes[] = {
    {-2, "DDP_AUDIOMODE_AUTO", "Auto audio channel mode"},
    {-1, "DDP_AUDIOMODE_INVALID", "Invalid audio channel mode"},
    {0, "DDP_AUDIOMODE_DSC", "(Lt,Rt) Dolby Surround compatible"},
    {1, "DDP_AUDIOMODE_1_0", "(C) 1 channel total"},
    {2, "DDP_AUDIOMODE_2_0", "(L,R) 2 channels total"},
    {3, "DDP_AUDIOMODE_3_0", "(L,C,R) 3 channels total"},
    {4, "DDP_AUDIOMODE_2_1", "(L,R,l) 3 channels total"},
    {5, "DDP_AUDIOMODE_3_1", "(L,C,R,l) 4 channels total"},
    {6, "DDP_AUDIOMODE_2_2", "(L,R,l,r) 4 channels total"},
    {7, "DDP_AUDIOMODE_3_2", " (L,C,R,l,r) 5 channels total"},
    {9, "DDP_AUDIOMODE_2_2_1_TS", "(L,R,l,r,Ts) 5 channels total"},
    {10, "DDP_AUDIOMODE_3_2_1_TS", "(L,C,R,l,r,Ts) 6 channels total"},
    {11, "DDP_AUDIOMODE_3_2_1_CVH", "(L,C,R,l,r,Cvh) 6 channels total"},
    {12, "DDP_AUDIOMODE_3_0_2", "(L,C,R,Lc,Rc) 5 channels total"},
    {13, "DDP_AUDIOMODE_2_2_2_LW_RW", "(L,R,l,r,Lw,Rw) 6 channels total"},
    {14, "DDP_AUDIOMODE_2_2_2_LVH_RVH", "(L,R,l,r,Lvh,Rvh) 6 channels total"},
    {15, "DDP_AUDIOMODE_2_2_2_LSD_RSD", "(L,R,l,r,Lsd,Rsd) 6 channels total"},
    {16, "DDP_AUDIOMODE_2_2_2_LRS_RRS", "(L,R,l,r,Lrs,Rrs) 6 channels total"},
    {17, "DDP_AUDIOMODE_3_2_2_LC_RC", "(L,C,R,l,r,Lc,Rc) 7 channels total"},
    {18, "DDP_AUDIOMODE_3_2_2_LW_RW", "(L,C,R,l,r,Lw,Rw) 7 channels total"},
    {19, "DDP_AUDIOMODE_3_2_2_LVH_RVH", "(L,C,R,l,r,Lvh,Rvh) 7 channels total"},
    {20, "DDP_AUDIOMODE_3_2_2_LSD_RSD", "(L,C,R,l,r,Lsd,Rsd) 7 channels total"},
    {21, "DDP_AUDIOMODE_3_2_2_LRS_RRS", "(L,C,R,l,r,Lrs,Rrs) 7 channels total"},
    {22, "DDP_AUDIOMODE_3_2_2_TS_CVH", "(L,C,R,l,r,Ts,Cvh)  7 channels total"},
    {23, "DDP_AUDIOMODE_2_2_1_CS", "(L,R,l,r,Cs) 5 channels total (unsupported)"},
    {24, "DDP_AUDIOMODE_3_2_1_CS", "(L,R,C,l,r,Cs) 6 channels total"},
    {25, "DDP_AUDIOMODE_2_2_2_CS_TS", "(L,R,l,r,CS,TS) 6 channels total (unsupported)"},
    {26, "DDP_AUDIOMODE_3_2_2_CS_CVH", "(L,C,R,l,r,Cs,Cvh) 7 channels total  (unsupported)"},
    {27, "unknown", "(L,C,R,l,r,Cs,Ts)  7 channels total (unsupported)"},
};

// The packings the kit writes, by word size.
struct WordPacking
{
    int word;
    AudioPacking packing;
};

// Kept apart from the table because packingOfWordSize() also uses it as the fallback for an
// unknown word.
const WordPacking &platform16()
{
    static const WordPacking word {CodecKit::DDP_OPT_SI_PCM_SAMPLES,
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AudioPacking::le16() : AudioPacking::be16()};
    return word;
}

// One table serves both directions of lookup, so the word asked of the kit and the packing later
// put on its output cannot drift apart. A new word size needs an entry here to work either way.
// The two 16-bit entries trade places with the platform's byte order, while the wider ones are
// listed as little-endian. The table is built on first use.
const QVector<WordPacking> &wordPackings()
{
    static const QVector<WordPacking> table = {
        platform16(),
        {CodecKit::DDP_OPT_SI_SWAP_PCM_SAMPLES,
            Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AudioPacking::be16() : AudioPacking::le16()},
        {CodecKit::DDP_OPT_24B_PCM_SAMPLES, AudioPacking::le24()},
        {CodecKit::DDP_OPT_32B_PCM_SAMPLES, AudioPacking::le32()},
        {CodecKit::DDP_OPT_FP_PCM_SAMPLES, AudioPacking::le32float()},
        {CodecKit::DDP_OPT_DFP_PCM_SAMPLES, AudioPacking::le64float()},
    };
    return table;
}

} // namespace

// Opens nothing in the kit; that waits for initialize(). The block's size is fixed here from the
// requested packing and push() does not enlarge it, so it has to hold a whole frame from the
// start.
MainConceptAc3AudioDecoder::MainConceptAc3AudioDecoder(
    MainConceptDolbyAudioDecoder *owner, const AudioSpec &spec, const QVariant &config)
    : AudioDecoder(spec.frequency(), spec.channelCount())
    , m_owner(owner)
    , m_config(config.toMap())
    , m_packing(spec.packing())
{
    // Room for the longest frame of the kit's most channels in the packing's stored samples.
    const int frameBytes = FrameSampleSets * MostChannels * qMax(spec.packing().bytesPerStoredSample(), 2);
    m_block = Mem::BlockRef::allocate(qMax(LeastBlockBytes, frameBytes));
    m_blockBytes = m_block.section().uint8Ptr();
    // parseInit() does not check whether the kit filled this record, so zeroing it gives each
    // field a defined value before the settings are compared with it.
    std::memset(static_cast<void *>(&m_settings), 0, sizeof m_settings);
}

// The stream is finished before it is freed, since both calls go through the stream's own function
// pointers. It is null when initialize() was not called or could not open it.
MainConceptAc3AudioDecoder::~MainConceptAc3AudioDecoder()
{
    if (m_stream) {
        m_stream->done(m_stream, 1);
        m_stream->free(m_stream);
    }
}

// Returns -1 for a packing the kit cannot write. That cannot be mistaken for a word size, because
// 0 is a valid one.
int MainConceptAc3AudioDecoder::wordSizeOfPacking(const AudioPacking &packing)
{
    for (const WordPacking &entry : wordPackings()) {
        if (entry.packing == packing)
            return entry.word;
    }
    return -1;
}

// The reverse lookup, which always yields a usable packing: a word missing from the table is taken
// as 16-bit in the platform's byte order.
AudioPacking MainConceptAc3AudioDecoder::packingOfWordSize(int wordSize)
{
    for (const WordPacking &entry : wordPackings()) {
        if (entry.word == wordSize)
            return entry.packing;
    }
    return platform16().packing;
}

// Mode 2 gives "DDP_AUDIOMODE_2_0 { (L,R) 2 channels total } (2)"; a mode without an entry, such
// as 8, still shows its number.
QString MainConceptAc3AudioDecoder::channelModeText(int mode)
{
    for (const ChannelMode &entry : ChannelModes) {
        if (entry.number == mode)
            return QStringLiteral("%1 { %2 } (%3)")
                .arg(QLatin1String(entry.name), QLatin1String(entry.description))
                .arg(mode);
    }
    return QStringLiteral("unknown { unknown } (%1)").arg(mode);
}

// Starts from a fresh record so that no field keeps a value from earlier use. The context is this
// object, so the record must not be used after the decoder is gone.
void MainConceptAc3AudioDecoder::fillCallbacks()
{
    m_callbacks = CodecKit::CallbackRecord();
    m_callbacks.context = this;
    m_callbacks.allocate = mmalloc;
    m_callbacks.free = mfree;
    m_callbacks.reallocate = mrealloc;
    m_callbacks.errorMessage = errorMessage;
    m_callbacks.progressMessage = progressMessage;
    m_callbacks.warningMessage = warningMessage;
    m_callbacks.infoMessage = informationMessage;
    m_callbacks.logFileMessage = logFileMessage;
}

CodecKit::bufstream *MainConceptAc3AudioDecoder::openInAudioStream()
{
    return CodecKit::createDecoderDDP(&m_callbacks, 0, nullptr);
}

// The single route for requests that go through m_stream, which must therefore be open. For most
// identifiers zero means success, but AuxCleanParseState returns parse flags instead, so its
// result must not be tested as an error code.
uint32_t MainConceptAc3AudioDecoder::request(uint32_t id, void *info, uint32_t infoSize)
{
    return m_stream->auxInfo(m_stream, 0, id, info, infoSize);
}

// State 3 is final for this object: decodeData() returns 0 from then on and clear() leaves the
// state as it is.
void MainConceptAc3AudioDecoder::fail(const char *message)
{
    qCWarning(lcLibrary) << message;
    m_state = 3;
}

// Returns 1 on success and 0 on failure. The order matters: the callbacks must be filled before
// the stream is created with them, and m_stream must be set before parseInit(), whose requests use
// the member and not the argument. A stream that opened but failed parseInit() stays in m_stream,
// and the destructor releases it. The base class is initialized last, so a failed start does not
// reach it.
int MainConceptAc3AudioDecoder::initialize()
{
    fillCallbacks();
    m_written = 0;
    m_stream = openInAudioStream();
    if (!m_stream) {
        fail("MainConceptAc3AudioDecoder: failed to open stream");
        return 0;
    }
    if (parseInit(m_stream) != 0) {
        fail("MainConceptAc3AudioDecoder: PARSE_INIT failed");
        return 0;
    }
    AudioDecoder::initialize();
    return 1;
}

// Layers the settings: the kit's own values come first, then the application settings, then the
// map given to the constructor, which is applied last and so wins. Only values that differ from
// the kit's are checked and copied. Returns the result of writing them back, where nonzero makes
// initialize() fail.
uint32_t MainConceptAc3AudioDecoder::parseInit(CodecKit::bufstream *stream)
{
    Q_UNUSED(stream);
    request(CodecKit::AuxGetDdpSettings, &m_settings, sizeof m_settings);
    MainConceptDolbyAudioConfig config;
    config.fromSettings(Settings::instance());
    if (!m_config.isEmpty())
        config.fromJSON(m_config);

    CodecKit::DdpSettings &kit = m_settings;
    // Only logs. Which value stays in force is decided at each call, and for most settings that is
    // the one read from the kit.
    auto invalid = [](const char *setting, int value, const char *ending) {
        qCWarning(lcLibrary).nospace().noquote() << "MainConceptAc3AudioDecoder::parseInit: the setting '" << setting
                                                 << "' is invalid (" << value << "); " << ending;
    };
    // A count above 8 is replaced by 0, not by the kit's previous value, which leaves the number
    // of channels to the kit. readHeader() relies on this meaning of 0 when it decides whether to
    // warn.
    if (config.outputNumChannels != kit.outputChannels) {
        if (config.outputNumChannels > 8) {
            invalid("output-num-channels", config.outputNumChannels,
                "must be between 0 and 8; a proper default value will be used");
            kit.outputChannels = 0;
        } else {
            kit.outputChannels = config.outputNumChannels;
        }
    }
    if (config.compressionMode != kit.compressionMode) {
        if (config.compressionMode >= -1 && config.compressionMode <= 3)
            kit.compressionMode = config.compressionMode;
        else
            invalid("compression-mode", config.compressionMode,
                "must be either -1 (auto), 0 (analog dialnorm), 1 (digital dialnorm), 2 (line out mode) or 3 (RF "
                "mode); a default value will be used");
    }
    const char *scaleRange = "must be either -1 (auto), or between 0 and 100; a default value will be used";
    if (config.dynamicRangeScaleLow != kit.dynamicRangeScaleLow) {
        if (config.dynamicRangeScaleLow >= -1 && config.dynamicRangeScaleLow <= 100)
            kit.dynamicRangeScaleLow = config.dynamicRangeScaleLow;
        else
            invalid("dynamic-range-scale-low", config.dynamicRangeScaleLow, scaleRange);
    }
    if (config.dynamicRangeScaleHigh != kit.dynamicRangeScaleHigh) {
        if (config.dynamicRangeScaleHigh >= -1 && config.dynamicRangeScaleHigh <= 100)
            kit.dynamicRangeScaleHigh = config.dynamicRangeScaleHigh;
        else
            invalid("dynamic-range-scale-hi", config.dynamicRangeScaleHigh, scaleRange);
    }
    // The flag is reduced to 0 or 1 before the comparison because the kit's field is a number.
    if (uint8_t(config.errorConcealFlag ? 1 : 0) != kit.errorConceal)
        kit.errorConceal = config.errorConcealFlag ? 1 : 0;
    // There is no upper limit: -1 repeats without end, 0 mutes and a positive value is the number
    // of blocks to repeat.
    if (config.errorConcealBlockRepeats != kit.errorConcealBlockRepeats) {
        if (config.errorConcealBlockRepeats >= -1)
            kit.errorConcealBlockRepeats = config.errorConcealBlockRepeats;
        else
            invalid("error-conceal-block-repeats", config.errorConcealBlockRepeats,
                "must be either -1 (repeat as many times as required), 0 (mute) or the specific num ber of blocks "
                "that will be repeated; a default value will be used");
    }
    if (config.stereoOutputMode != kit.stereoOutputMode) {
        if (config.stereoOutputMode <= 2)
            kit.stereoOutputMode = config.stereoOutputMode;
        else
            invalid("stereo-output-mode", config.stereoOutputMode,
                "must be either 0 (auto detect), 1 (2/0 Lt, Rt) or 2 (Lt, Rt); a default value will be used");
    }
    // Runs after the channel count is settled, so it applies to a configured 2 as well as to one
    // the kit already had. Mode 2 is plain left and right, and LFE 0 turns the extra channel off,
    // so the layout matches the two channels.
    if (kit.outputChannels == 2) {
        kit.outputMode = 2;
        kit.outputLfe = 0;
    }
    // The word the kit writes is the one the output packing names (platform 16-bit for
    // little-endian 16-bit here); a packing it cannot write leaves its word, and the first
    // frame's header then labels the output with what it writes.
    const int word = wordSizeOfPacking(outSpec().packing());
    if (word >= 0)
        kit.outputWordSize = int8_t(word);
    else
        qCWarning(lcLibrary) << "MainConceptDolbyAudioDecoder: outSpec audio packing" << outSpec().packing()
                             << "is not supported by the decoder";
    // Logged before the write, so the text shows what is asked of the kit even if it refuses.
    logSettings();
    // The result is kept across the next request: the options are parsed whatever it was, and the
    // caller sees only the outcome of the write.
    const uint32_t written = request(CodecKit::AuxSetDdpSettings, &m_settings, sizeof m_settings);
    m_stream->auxInfo(m_stream, 0, CodecKit::AuxParseOptions, nullptr, 0);
    return written;
}

void MainConceptAc3AudioDecoder::logSettings() const
{
    const CodecKit::DdpSettings &kit = m_settings;
    // Names the special value -1 and prints other numbers plainly, so 3 becomes "3" and -1 becomes
    // the name followed by "(-1)".
    auto orNumber = [](int value, const char *name) {
        return value == -1 ? QStringLiteral("%1 (-1)").arg(QLatin1String(name)) : QString::number(value);
    };
    QString blockRepeats = QString::number(kit.errorConcealBlockRepeats);
    if (kit.errorConcealBlockRepeats == -1)
        blockRepeats = QStringLiteral("Repeat (-1)");
    else if (kit.errorConcealBlockRepeats == 0)
        blockRepeats = QStringLiteral("Mute (0)");
    QString text = QStringLiteral("MainConceptAc3AudioDecoder:: PARSE_SETTINGS:");
    text += QStringLiteral("\n\toutput_word_size = ") + named(WordSizes, kit.outputWordSize);
    text += QStringLiteral("\n\toutput_mode = ") + channelModeText(kit.outputMode);
    text += QStringLiteral("\n\toutput_lfe = ") + named(LfeModes, kit.outputLfe);
    text += QStringLiteral("\n\toutput_num_channels = ") + QString::number(kit.outputChannels);
    text += QStringLiteral("\n\tcompression_mode ") + named(CompressionModes, kit.compressionMode, "Unknown");
    text += QStringLiteral("\n\tstereo_output_mode = ") + named(StereoModes, kit.stereoOutputMode, "Unknown");
    text += QStringLiteral("\n\tdual_mono_mode = ") + named(DualMonoModes, kit.dualMonoMode, "Unknown");
    text += QStringLiteral("\n\tdynamic_range_scale_low = ") + QString::number(kit.dynamicRangeScaleLow);
    text += QStringLiteral("\n\tdynamic_range_scale_hi = ") + QString::number(kit.dynamicRangeScaleHigh);
    text += QStringLiteral("\n\tpcm_scale_factor = ") + orNumber(kit.pcmScaleFactor, "Auto select scale factor");
    text += QStringLiteral("\n\terror_conceal_flag = ") + QString::number(kit.errorConceal);
    text += QStringLiteral("\n\terror_conceal_block_repeats = ") + blockRepeats;
    text += QStringLiteral("\n\tuse_channel_table = ") + QString::number(kit.useChannelTable);
    text += QStringLiteral("\n\tuse_downmix_table = ") + QString::number(kit.useDownmixTable);
    text += QStringLiteral("\n\tevo_hash_flag = ") + QString::number(kit.evoHashFlag);
    text += QStringLiteral("\n\tdecorrelator_mode = ") + named(DecorrelatorModes, kit.decorrelatorMode, "Unknown");
    qCDebug(lcLibrary).noquote() << text;
}

// Returns 0 when nothing was taken, which includes a failed decoder, 1 when bytes were taken but
// no frame is complete yet, and 2 once the header has been read and outSpec() describes the real
// output.
int MainConceptAc3AudioDecoder::initializeWithData(Mem::ConstSection data, int &bytesUsed)
{
    bytesUsed = decodeData(data);
    if (bytesUsed == 0)
        return 0;
    return m_headerParsed ? 2 : 1;
}

// Drops queued and half-written PCM and returns to state 0, so the next decodeData() sets up the
// parser again. m_headerParsed is kept, which makes that setup take the shorter path without
// asking for the header.
void MainConceptAc3AudioDecoder::clear()
{
    m_fifo.clear();
    // PCM of a frame cut short by the seek is not glued to the next one.
    m_written = 0;
    if (m_state != 3)
        m_state = 0;
}

// Built from current members on each call, so its value can change when readHeader() corrects the
// packing, rate or channels. Code that needs the old spec must hold a copy.
AudioSpec MainConceptAc3AudioDecoder::outSpec() const
{
    return AudioSpec(m_packing, sampleRate(), channelsInStream());
}

AudioSpec MainConceptAc3AudioDecoder::outRawSpec() const
{
    return outSpec();
}

int MainConceptAc3AudioDecoder::samplesAvailableCount() const
{
    return m_fifo.samplesAvailableCount();
}

// The unnamed second destination is ignored; only the first is filled from the FIFO.
void MainConceptAc3AudioDecoder::takeSamples(InterleavedAudio out, InterleavedAudio)
{
    m_fifo.take(out);
}

// Returns the number of input bytes taken, which may be fewer than were given, or 0 when the
// decoder is not initialized, has failed or gets no data. In state 0 it first prepares the parser,
// then hands the data to decode().
int MainConceptAc3AudioDecoder::decodeData(Mem::ConstSection data)
{
    if (!isInitialized() || m_state == 3)
        return 0;
    // Nothing to give the kit, which would take nothing.
    if (data.size() <= 0)
        return 0;
    if (m_state == 0) {
        if (!m_headerParsed) {
            // The kit fills in a pointer and not a copy, hence the size of the pointer in the
            // request. Nothing here frees the record, and its fields are read only in
            // readHeader(), after a frame has been parsed.
            const CodecKit::DdpHeader *header = nullptr;
            if (request(CodecKit::AuxAudioHeader, &header, sizeof header) != 0) {
                fail("MainConceptAc3AudioDecoder: didn't get AC3 frame header");
                return 0;
            }
            m_header = header;
            if (request(CodecKit::AuxParseAudioHeader, nullptr, 0) != 0) {
                fail("MainConceptAc3AudioDecoder: initFrameParser failed");
                return 0;
            }
            m_state = 1;
        } else {
            // Reached after clear() once a header is known: the parser is restarted, while
            // m_header and the corrected output spec stay in use.
            if (request(CodecKit::AuxInitFrameParser, nullptr, 0) != 0) {
                fail("MainConceptAc3AudioDecoder: initFrameParser failed");
                return 0;
            }
            m_state = 2;
        }
    }
    // The setup above either returned on failure or set 1 or 2, so another value means broken
    // state handling, and qFatal ends the program.
    if (m_state != 1 && m_state != 2)
        qFatal("bad state");
    return decode(data);
}

// A frame may need several calls: the PCM stays in the block and m_written grows until the kit
// reports the frame as done. The done flag is handled before the error flag, so when both are set
// the PCM counted so far is still queued before the decoder stops.
int MainConceptAc3AudioDecoder::decode(Mem::ConstSection data)
{
    const Pushed pushed = push(data);
    if (pushed.flags & CodecKit::PARSE_DONE_FLAG) {
        if (!m_headerParsed) {
            readHeader();
            m_headerParsed = true;
        }
        // Must be read after readHeader(), which may have changed the packing or channel count;
        // the old spec would split the PCM into sets of the wrong size.
        const AudioSpec spec = outSpec();
        const qint64 setBytes = spec.bytesForSets(1);
        // With 6 channels of 16-bit samples a set is 12 bytes, so 18432 written bytes give 1536
        // sets. A remainder smaller than a set is rounded away and lost when m_written is reset.
        // The test for a positive set size prevents division by zero.
        const int sets = setBytes > 0 ? int(m_written / setBytes) : 0;
        // The FIFO reads stored sets; a packing with padding would need more than was written.
        if (sets > 0 && spec.bytesForStoredSets(sets) <= m_written)
            m_fifo.push(spec, sets, m_blockBytes);
        m_written = 0;
    }
    if (pushed.flags & CodecKit::PARSE_ERR_FLAG) {
        qCWarning(lcLibrary) << "MainConceptAc3AudioDecoder: parse frame failed";
        m_state = 3;
    }
    return pushed.taken;
}

// Offers the same input again until the kit takes some of it, finishes a frame, fails or stalls.
// Passes that take no input may still produce PCM, which is appended behind what the block already
// holds. Null data returns at once with nothing taken and no flags.
MainConceptAc3AudioDecoder::Pushed MainConceptAc3AudioDecoder::push(Mem::ConstSection data)
{
    Pushed pushed;
    const uint8_t *bytes = data.constUint8Ptr();
    if (!bytes)
        return pushed;
    for (;;) {
        // Writing resumes after the bytes already held: with 12288 of 49152 bytes used, the kit is
        // offered the remaining 36864. Without a block it gets a null pointer and a size of 0.
        m_descriptor.bytes = m_blockBytes ? m_blockBytes + m_written : nullptr;
        m_descriptor.size = m_blockBytes ? uint64_t(m_block->size() - m_written) : 0;
        // Saved because the kit reuses the size field: it goes in as free space and is read back
        // as the amount written.
        const uint64_t space = m_descriptor.size;
        // The kit is told where to write before every input, also on the first start: it has
        // no other way to learn it.
        if (request(CodecKit::AuxParseFrames, &m_descriptor, sizeof m_descriptor) != 0) {
            qCWarning(lcLibrary) << "MainConceptAc3AudioDecoder: PARSE_FRAMES failed";
            m_state = 3;
            return pushed;
        }
        const int taken = int32_t(m_stream->copyBytes(m_stream, const_cast<uint8_t *>(bytes), data.usize()));
        // Asked after each copyBytes() call, whether or not it took input. The flags of an earlier
        // pass are overwritten, but no done or error flag is lost, as either one ends the loop.
        pushed.flags = request(CodecKit::AuxCleanParseState, nullptr, 0);
        const uint64_t reported = m_descriptor.size;
        // Output of a failed pass is not counted, and a reported size above the free space is cut
        // to it, so m_written cannot pass the end of the block.
        const uint64_t written = (pushed.flags & CodecKit::PARSE_ERR_FLAG) ? 0 : qMin(reported, space);
        m_written += int(written);
        if (taken != 0) {
            // The count is limited to the size of the input, and a negative one becomes 0, so the
            // caller cannot be told to advance past its data or backwards.
            pushed.taken = qBound(0, taken, data.size());
            return pushed;
        }
        if ((pushed.flags & (CodecKit::PARSE_DONE_FLAG | CodecKit::PARSE_ERR_FLAG)) || m_state == 3)
            return pushed;
        // A pass in which the kit takes nothing, writes nothing and says nothing would be
        // repeated for ever.
        if (written == 0) {
            // Reported as an error, so decode() moves to state 3 instead of waiting for a frame
            // that does not come.
            pushed.flags |= CodecKit::PARSE_ERR_FLAG;
            return pushed;
        }
    }
}

// Runs once, after the first finished frame and before its PCM is queued. The production info is
// only logged, and its absence does no harm. The header is compared with the expected spec, and
// each part that differs is taken over, so that outSpec() describes the bytes already in the
// block.
void MainConceptAc3AudioDecoder::readHeader()
{
    CodecKit::DdpProductionInfo info;
    if (request(CodecKit::AuxProductionInfo, &info, sizeof info) == 0) {
        qCDebug(lcLibrary).nospace().noquote()
            << "MainConceptAc3AudioDecoder: production info:"
            << "\n\tbitstream mode:" << info.bitstreamMode << "\n\tcopyright bit:" << info.copyright
            << "\n\torigin bitstream:" << info.originalBitstream << "\n\tDolby Surround mode:" << info.surroundMode
            << "\n\tDolby Surround EX mode:" << info.surroundExMode
            << "\n\tDolby Headphone encoded flag:" << info.headphoneMode << "\n\tlanguage code:" << info.languageCode[0]
            << "," << info.languageCode[1] << "\n\taudio production info:"
            << "\n\t              audio production info exists:" << info.productionInfoExists
            << "\n\t              room type:" << info.roomType << "\n\t              mixing level:" << info.mixingLevel
            << "\n\t              A/D converter type:" << info.converterType
            << "\n\tSource sample rate code:" << info.sourceSampleRateCode;
    }
    if (!m_header)
        return;
    const CodecKit::DdpHeader &header = *m_header;
    qCDebug(lcLibrary).nospace().noquote()
        << "MainConceptAc3AudioDecoder: AC3 header:"
        << "\n\tsample rate code:" << named(SampleRateCodes, header.sampleRateCode)
        << "\n\taudio rate:" << header.sampleRate << "\n\tchannel mode:" << channelModeText(header.channelMode)
        << "\n\tLFE channel:" << header.lfe << "\n\tsample size:" << header.sampleSize
        << "\n\tframe size code:" << header.frameSizeCode << "\n\taudio bitrate:" << header.bitRate
        << "\n\tbytes per sample:" << header.bytesPerSample << "\n\tchannels:" << header.channels
        << "\n\tsamples in frame:" << header.samplesInFrame << "\n\tbytes in frame:" << header.bytesInFrame;

    // What the kit writes: the packing of its word size (whose sample size the header
    // gives), at the header's rate and channels.
    const AudioPacking writes = packingOfWordSize(m_settings.outputWordSize);
    const AudioSpec found(writes, header.sampleRate, header.channels);
    // A copy made before the corrections, so the later comparisons and warnings still show the
    // spec expected at the start.
    const AudioSpec expected = outSpec();
    if (found == expected)
        return;
    if (found.channelCount() != expected.channelCount()) {
        // The settings are read again to see which channel count is in force. A warning appears
        // only if that is not 0, that is, when a definite number was set; with 0 the kit chose,
        // and the header's count is adopted silently.
        request(CodecKit::AuxGetDdpSettings, &m_settings, sizeof m_settings);
        if (m_settings.outputChannels != 0)
            qCWarning(lcLibrary).nospace() << "MainConceptAc3AudioDecoder: audio spec found in header doesn't match "
                                              "the expected spec:"
                                           << "\n\tfound:" << found << "\n\texpected:" << expected;
        setChannelsInStream(header.channels);
    }
    if (found.packing() != expected.packing()) {
        qCWarning(lcLibrary).nospace().noquote()
            << "MainConceptAc3AudioDecoder: audio packing found in header doesn't match the expected packing:"
            << "\n\tfound:" << writes.longName() << "\n\texpected:" << expected.packing().longName();
        // Only the label changes; the samples are not converted. The PCM is already in this
        // packing, and the FIFO has to read it as such.
        m_packing = writes;
    }
    if (found.frequency() != expected.frequency()) {
        qCWarning(lcLibrary).nospace()
            << "MainConceptAc3AudioDecoder: audio frequency found in header doesn't match the expected frequency:"
            << "\n\tfound:" << header.sampleRate << "\n\texpected:" << expected.frequency();
        setSampleRate(header.sampleRate);
    }
}

} // namespace Media
