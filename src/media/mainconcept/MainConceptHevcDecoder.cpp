/*
 * Decodes HEVC by driving the kit's decoder object directly: bytes go in through copyBytes, while
 * settings, state queries and pictures go through auxInfo. initialize creates that object and
 * sends the settings; initializeWithData then feeds it until a first picture is ready and reads
 * field order, time code and bit depth. Afterwards decodeSomeData takes the stream and frame
 * delivers pictures, building on first use the one output picture the kit writes into. m_config
 * carries the FourCC from bit-depth detection to that set-up, and m_parseState keeps the last
 * state read.
 */
#include "media/mainconcept/MainConceptHevcDecoder.h"
#include "LibraryLogging.h"

#include "media/codeckit/BufStream.h"
#include "media/codeckit/VideoDecoders.h"
#include "media/mainconcept/MainConceptFrame.h"
#include "media/pictures/ColorTable.h"
#include "util/core/QormError.h"
#include "util/profile/ProfileBlock.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QStringList>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Media {

namespace {

// Tested with a plain &, so either of the two bits is enough to count as a picture.
constexpr unsigned int PictureReady = CodecKit::PIC_DECODED_FLAG | CodecKit::PIC_VALID_FLAG;
constexpr unsigned int PictureError = CodecKit::PIC_ERROR_FLAG | CodecKit::INTERNAL_ERROR;
// Compared with "greater than", so the pass counter has to reach 1000 before initialisation gives
// up.
constexpr int MaxInitPasses = 999;

// The encoding is held as a function, so a VideoEncoding is made only for the entry whose FourCC
// matches.
struct OutputChoice
{
    uint32_t fourcc;
    VideoEncoding (*encoding)();
};

// The output encoding of each FourCC the picture set-up accepts.
const OutputChoice Outputs[] = {
    {CodecKit::makeFourcc("I420"), &VideoEncoding::uncompressedYUV420Planar},
    {CodecKit::makeFourcc("I422"), &VideoEncoding::uncompressedYUV422Planar},
    {CodecKit::makeFourcc("I444"), &VideoEncoding::uncompressedYUV444Planar},
    {CodecKit::makeFourcc("v210"), &VideoEncoding::quicktimeUncompressed10Bit},
    {CodecKit::makeFourcc("W412"), &VideoEncoding::uncompressedYUV444TwelveBitPlanar},
};

// The kit's text expanded into a buffer of the size (longer texts are cut), its white space
// runs collapsed and its ends trimmed.
QByteArray kitText(size_t bufferSize, const char *format, va_list arguments)
{
    // The array has the size of the warning buffer, and qMin keeps a larger requested size from
    // running past it. vsnprintf ends the text with a null even when it cuts it. The caller keeps
    // ownership of the argument list and ends it.
    char text[KitMessageBuffer::Warning];
    std::vsnprintf(text, qMin(bufferSize, sizeof text), format, arguments);
    return QByteArray(text).simplified();
}

// Serves to tell decoders apart in the log. It cannot be turned back into a pointer everywhere, as
// unsigned long is narrower than a pointer on 64-bit Windows.
unsigned long contextNumber(const void *context)
{
    return static_cast<unsigned long>(reinterpret_cast<quintptr>(context));
}

// The kit passes back the context that initialize stored, which is the decoder itself. The
// expanded text goes to the log as a %s argument, so a percent sign in it is not taken for a
// format.
void hevcError(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const QByteArray text = kitText(KitMessageBuffer::Error, format, arguments);
    va_end(arguments);
    qCCritical(lcLibrary, "MainConceptHevcDecoder(0x%lu) : %s", contextNumber(context), text.constData());
}

void hevcProgress(void *context, uint32_t number, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const QByteArray text = kitText(KitMessageBuffer::Progress, format, arguments);
    va_end(arguments);
    qCDebug(lcLibrary, "MainConceptHevcDecoder(0x%lu) : %u - %s", contextNumber(context), unsigned(number),
        text.constData());
}

void hevcWarning(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const QByteArray text = kitText(KitMessageBuffer::Warning, format, arguments);
    va_end(arguments);
    qCWarning(lcLibrary, "MainConceptHevcDecoder(0x%lu) : %s", contextNumber(context), text.constData());
}

void hevcInformation(void *context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const QByteArray text = kitText(KitMessageBuffer::Information, format, arguments);
    va_end(arguments);
    qCDebug(lcLibrary, "MainConceptHevcDecoder(0x%lu) : %s", contextNumber(context), text.constData());
}

// What the second callback record points to: the kit here calls neither.
void noEffect(void *) { }

// Timing blocks with "debug-profile": limits in ms.
constexpr int FrameLimit = 10;
constexpr int InitializeLimit = 5;
constexpr int DecodeLimit = 10;

const char *sliceLetter(int type)
{
    switch (type) {
    case 0:
        return "B";
    case 1:
        return "P";
    case 2:
        return "I";
    default:
        return "?";
    }
}

} // namespace

// No kit object is created here; that waits for initialize, which can report a failure through its
// return value.
MainConceptHevcDecoder::MainConceptHevcDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
    , m_context(QStringLiteral("MainConceptHevcDecoder"), MainConceptContext::instanceText(this))
{
}

// The running MD5 is logged only if at least one picture was decoded. The kit object is finished
// with done before free, and free comes last because both are called through the object itself.
MainConceptHevcDecoder::~MainConceptHevcDecoder()
{
    if (m_config.md5 && m_picturesDecoded > 0)
        qCDebug(lcLibrary).noquote() << "MainConceptHevcDecoder: MD5 of the" << m_picturesDecoded
                                     << "pictures:" << m_config.runningMd5.digest().toHex();
    if (m_kit) {
        m_kit->done(m_kit, 0);
        m_kit->free(m_kit);
    }
}

// For most requests 0 means success, and the 1 returned without a kit object therefore reads as a
// failure. For AuxParseState the return value is the state itself, not a result code.
unsigned int MainConceptHevcDecoder::request(uint32_t id, void *info, uint32_t size) const
{
    return m_kit ? m_kit->auxInfo(m_kit, 0, id, info, size) : 1u;
}

// Sends a plain number in the argument that request leaves at 0. It uses m_kit unchecked, so it
// may run only after initialize has created the object. The names for the warning come from
// m_parameterNames; an id without an entry is shown as its number.
bool MainConceptHevcDecoder::setDecoderParam(int value, int id)
{
    const unsigned int result = m_kit->auxInfo(m_kit, uint32_t(value), uint32_t(id), nullptr, 0);
    if (result == 0)
        return true;
    const QString name = m_parameterNames.value(id, QString::number(id));
    qCWarning(lcLibrary).noquote() << "MainConceptHevcDecoder:: decoder failed to initialize parameter:" << name
                                   << ", code returned: " << result;
    return false;
}

// Sends the settings one by one and stops at the first the kit refuses, since the || chains do not
// evaluate what follows a failure. m_config must have been initialised before.
bool MainConceptHevcDecoder::initializeParams()
{
    using namespace CodecKit;
    const MainConceptHevcDecoderConfig &c = m_config;
    if (!setDecoderParam(0, AuxParseInit) || !setDecoderParam(int(c.parseOptions), AuxParseOptions)
        || !setDecoderParam(0, AuxParseSequenceHeader) || !setDecoderParam(int(c.maxTemporalLayer), AuxMaxTemporalLayer)
        || !setDecoderParam(c.previewMode, AuxPreviewMode))
        return false;
    if (c.parseFrames) {
        if (!setDecoderParam(c.skip, AuxParseFrames))
            return false;
    } else if (!setDecoderParam(0, AuxParseFrames) || !setDecoderParam(0, AuxParseSequenceHeader)) {
        return false;
    }
    if (c.useCallbacks && !setDecoderParam(c.asyncInputOutput ? 1 : 0, AuxAsyncInputOutput))
        return false;
    if (!setDecoderParam(c.cpuNum, AuxCpuNum) || !setDecoderParam(c.smpMode, AuxSmpMode)
        || !setDecoderParam(c.deinterlacingMode, AuxDeinterlacingMode))
        return false;
    // Mode 0 leaves the kit's colour handling alone, so neither colorimetry record is sent.
    if (c.fullRangeMode == 0)
        return true;
    // Override and output ranges by full-range mode 1 to 6.
    static const int ranges[6][2] = {{0, 2}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
    // Modes count from 1 and rows from 0: mode 4 takes row 3 and so override range 1 with output
    // range 2. A mode outside 1 to 6 takes row 2, the same as mode 3.
    const int row = c.fullRangeMode >= 1 && c.fullRangeMode <= 6 ? c.fullRangeMode - 1 : 2;
    colorimetry_s override;
    colorimetry_s output;
    // Both records get -1 in the same three 4-byte places. The ranges are assigned after this loop
    // so that it cannot overwrite them.
    for (colorimetry_s *record : {&override, &output}) {
        const int32_t unset = -1;
        std::memcpy(reinterpret_cast<uint8_t *>(record) + 0, &unset, 4);
        std::memcpy(reinterpret_cast<uint8_t *>(record) + 36, &unset, 4);
        std::memcpy(reinterpret_cast<uint8_t *>(record) + 40, &unset, 4);
    }
    override.range = ranges[row][0];
    output.range = ranges[row][1];
    unsigned int result = request(AuxOverrideColorimetry, &override, sizeof override);
    if (result != 0) {
        qCWarning(lcLibrary).noquote() << "MainConceptHevcDecoder:: decoder failed to initialize parameter: "
                                          "OVERRIDE_NATIVE_COLORIMETRY, code returned: "
                                       << result;
        return false;
    }
    result = request(AuxOutputColorimetry, &output, sizeof output);
    if (result != 0) {
        qCWarning(lcLibrary).noquote() << "MainConceptHevcDecoder:: decoder failed to initialize parameter: "
                                          "SET_OUTPUT_COLORIMETRY, code returned: "
                                       << result;
        return false;
    }
    return true;
}

// Returns 1 when the kit is open and wants stream data, 0 when it could not be created or refused
// a setting. A second call keeps an existing kit object and only sends the settings again.
int MainConceptHevcDecoder::initialize()
{
    m_context.initCallbacks();
    // The kit's messages name this decoder.
    m_context.callbacks.context = this;
    m_context.callbacks.errorMessage = hevcError;
    m_context.callbacks.progressMessage = hevcProgress;
    m_context.callbacks.warningMessage = hevcWarning;
    m_context.callbacks.infoMessage = hevcInformation;
    // The record is cleared first and then gets the do-nothing function in two places; in the
    // other order the clearing would wipe the pointers.
    std::memset(m_secondCallbacks, 0, sizeof m_secondCallbacks);
    void (*const ignored)(void *) = noEffect;
    std::memcpy(m_secondCallbacks + 40, &ignored, sizeof ignored);
    std::memcpy(m_secondCallbacks + 64, &ignored, sizeof ignored);
    m_parameterNames = {{0x10000, "PARSE_INIT"}, {0x10001, "PARSE_FRAMES"}, {0x10002, "PARSE_OPTIONS"},
        {0x10084, "SET_ASYNC_INPUT_OUTPUT_MODE"}, {0x1008D, "SET_MAX_TEMPORAL_LAYER"}, {0x1008F, "SET_PREVIEW_MODE"},
        {0x101B3, "PARSE_SEQ_HDR"}, {0x101B5, "SET_CPU_NUM"}, {0x101B7, "SET_SMP_MODE"}, {0x10304, "SET_HW_ADAPTER"},
        {0x200000, "HWACC_GET_HW_CAPS"}, {0x200001, "HWACC_SET_ACC_MODE"}};
    // Has to come before the kit is created and set up, because nodeSet and all the values sent by
    // initializeParams are read from m_config.
    m_config.initialize();
    if (!m_kit) {
        m_frame = CodecKit::frame_tt();
        uint8_t settings[56] = {};
        std::memcpy(settings, &m_config.nodeSet, sizeof m_config.nodeSet);
        m_kit = CodecKit::createDecoderHEVC(&m_context.callbacks, m_secondCallbacks, settings);
    }
    if (!m_kit) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoder: failed to create video stream";
        return 0;
    }
    return initializeParams() ? 1 : 0;
}

// Returns 2 when initialisation is over, 1 for more data and 0 on failure. The picture that ends
// it is not fetched here: only its parameters are read, and getFrame takes the picture itself
// later.
int MainConceptHevcDecoder::initializeWithData(Mem::ConstSection data, int &bytesUsed)
{
    if (m_initPasses > MaxInitPasses) {
        // After too many passes without a picture, a dominance known beforehand is enough to go on
        // with 8 bits; without it the field order would be unknown, so this fails.
        if (encoding().dominance().isPresent()) {
            qCWarning(lcLibrary) << "MainConceptHevcDecoder::initializeWithData: no picture, the higher bit-depth "
                                    "check could not be attempted; 8 bits assumed";
            return 2;
        }
        return 0;
    }
    int errors = 0;
    const int status = decodeSomeData(data, bytesUsed, errors);
    if (status == 0)
        return 0;
    // Only calls that end without a picture are counted, which is why the verbose message below
    // can give the number of buffers used up before this one.
    if (status != 2) {
        ++m_initPasses;
        return 1;
    }
    if (m_config.verbose)
        qCDebug(lcLibrary) << "MainConceptHevcDecoder::initializeWithData: first picture decoded after processing"
                           << m_initPasses << "buffers";
    // The detect methods work on a copy, and the base class gets it in a single call once they
    // have all run.
    VideoEncoding specific = encoding();
    detectFieldOrder(specific);
    detectTimeCode();
    detectBitDepth(specific);
    setSpecificEncoding(specific);
    return 2;
}

void MainConceptHevcDecoder::detectFieldOrder(VideoEncoding &specific)
{
    CodecKit::hevc_picture_params_s *parameters = nullptr;
    if (request(CodecKit::AuxPictureParamsEx, &parameters, 8) != 0 || !parameters) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoder::initializeWithData: reading picture parameters failed";
        return;
    }
    // A field order given beforehand is kept; the picture's parameters only fill a gap. The
    // request above is made in either case, so its warning can appear even when the answer is not
    // needed.
    if (specific.dominance().isPresent())
        return;
    if (parameters->progressive != 0)
        specific.setDominance(FrameFormat::DominanceProgressive);
    else if (parameters->field_order == 1)
        specific.setDominance(FrameFormat::DominanceTopFieldFirst);
    else
        specific.setDominance(FrameFormat::DominanceBottomFieldFirst);
}

// Keeps the first time code message that has a payload and does nothing once one is held. The
// values are stored unchecked; streamMetadata decides whether they make a usable time.
void MainConceptHevcDecoder::detectTimeCode()
{
    if (m_haveTimeCode)
        return;
    CodecKit::hevc_sei_messages_s *list = nullptr;
    if (request(CodecKit::AuxSeiMessages, &list, 16) != 0 || !list || list->count == 0)
        return;
    for (uint16_t i = 0; i < list->count; ++i) {
        const CodecKit::hevc_sei_message_s &message = list->messages[i];
        if (message.payload_type != CodecKit::HevcSeiTimeCode || !message.payload)
            continue;
        m_timeCode = CodecKit::HevcTimeCode();
        // The smaller of the two sizes is copied: a short payload leaves the remaining fields at
        // their initial values, and a long one is cut at the end of the structure.
        std::memcpy(&m_timeCode, message.payload, qMin<size_t>(message.payload_size, sizeof m_timeCode));
        m_haveTimeCode = true;
        if (m_config.verbose)
            qCDebug(lcLibrary) << "MainConceptHevcDecoder::initializeWithData: timecode found:" << m_timeCode.hours
                               << m_timeCode.minutes << m_timeCode.seconds << m_timeCode.frames;
        return;
    }
}

// The FourCC stored here decides the output format in setUpPicture, so this must run before the
// first picture is fetched. Luma and chroma have to agree; for 8 bits or a mixed pair the FourCC
// stays as configured, and if that is 0 the kit is asked for its native one.
void MainConceptHevcDecoder::detectBitDepth(VideoEncoding &specific)
{
    CodecKit::hevc_seq_par_set_s *sps = nullptr;
    if (request(CodecKit::AuxSequenceParameterSet, &sps, 12384) != 0 || !sps) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoder::checkForHigherBitDepth: reading HEVC seq par set failed";
        return;
    }
    if (sps->bit_depth_luma == 10 && sps->bit_depth_chroma == 10) {
        specific.setPreferredBitDepth(BitDepth10);
        m_config.fourcc = CodecKit::makeFourcc("v210");
        qCDebug(lcLibrary) << "MainConceptHevcDecoder::checkForHigherBitRate : 10bit detected";
    } else if (sps->bit_depth_luma == 12 && sps->bit_depth_chroma == 12) {
        // The 12-bit planar output: a FourCC the picture set-up takes.
        specific.setPreferredBitDepth(BitDepth12);
        m_config.fourcc = CodecKit::makeFourcc("W412");
        qCDebug(lcLibrary) << "MainConceptHevcDecoder::checkForHigherBitRate : 12bit detected";
    }
}

// Returns 2 when a picture is ready, 1 when all data was taken without one, and 0 on an error. It
// stops at the first picture, so bytesUsed may be less than the size: if the kit takes 600 of 1000
// bytes and then reports a picture, the caller has to offer the last 400 again.
int MainConceptHevcDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped)
{
    bytesUsed = 0;
    framesDropped = 0;
    if (!m_kit)
        return 0;
    const int size = qMax(data.size(), 0);
    // The test is at the end so that an empty section still reads the parse state once and can
    // report a picture the kit already holds.
    do {
        const int rest = size - bytesUsed;
        if (rest > 0) {
            const uint32_t taken
                = m_kit->copyBytes(m_kit, const_cast<uint8_t *>(data.constUint8Ptr()) + bytesUsed, uint32_t(rest));
            bytesUsed += int(qMin<uint32_t>(taken, uint32_t(rest)));
            // Without this exit a kit that takes nothing would keep the loop running for ever, as
            // bytesUsed would not grow.
            if (taken == 0)
                return 0;
        }
        m_parseState = request(CodecKit::AuxParseState, nullptr, 0);
        if (m_config.verbose)
            qCDebug(lcLibrary).noquote() << "MainConceptHevcDecoder::decodeSomeData: parser_state: 0x"
                    + QString::number(m_parseState, 16);
        // Tested before the error bits, so a state that carries both still delivers its picture.
        if (m_parseState & PictureReady)
            return 2;
        if (m_parseState & PictureError) {
            // The state is reset through the kit so that the next call does not meet the same
            // error again.
            request(CodecKit::AuxCleanParseState, nullptr, 0);
            ++framesDropped;
            return 0;
        }
    } while (bytesUsed < size);
    return 1;
}

// Makes the kit work on what it still holds by offering it no new bytes. It stops at the first
// picture or when nothing is held, and returns true in both cases; haveFrame tells which it was.
// The count is read as signed, and a negative one makes the result false.
bool MainConceptHevcDecoder::flush()
{
    if (!m_kit)
        return false;
    int32_t held = 0;
    do {
        held = int32_t(m_kit->copyBytes(m_kit, nullptr, 0));
        if (m_config.verbose)
            qCDebug(lcLibrary) << "MainConceptHevcDecoder::flush: bytesStillCached " << held;
        m_parseState = request(CodecKit::AuxParseState, nullptr, 0);
    } while (!(m_parseState & PictureReady) && held > 0);
    return held >= 0;
}

// Asks the kit afresh rather than trusting the stored state, and updates m_parseState although the
// method is const.
bool MainConceptHevcDecoder::haveFrame() const
{
    m_parseState = request(CodecKit::AuxParseState, nullptr, 0);
    if (m_config.verbose)
        qCDebug(lcLibrary).noquote() << "MainConceptHevcDecoder::haveFrame: parser_state: 0x"
                + QString::number(m_parseState, 16);
    return (m_parseState & PictureReady) != 0;
}

// Drains the held data without stopping at pictures, as flush would, since those belong to the
// position before the seek. Only then is parsing started anew, so old data does not run into the
// new position.
void MainConceptHevcDecoder::notifySeeked()
{
    if (!m_kit)
        return;
    while (int32_t(m_kit->copyBytes(m_kit, nullptr, 0)) > 0)
        m_parseState = request(CodecKit::AuxParseState, nullptr, 0);
    m_parseState = request(CodecKit::AuxParseState, nullptr, 0);
    if (request(CodecKit::AuxParseInit, nullptr, 0) != 0)
        qCWarning(lcLibrary) << "MainConceptHevcDecoder::notifySeeked parseFrames error";
}

// Runs from getFrame while there is no output picture. On failure m_picture stays empty, so the
// next getFrame tries again.
bool MainConceptHevcDecoder::setUpPicture()
{
    uint32_t fourcc = m_config.fourcc;
    if (fourcc == 0 && request(CodecKit::AuxNativeFourcc, &fourcc, sizeof fourcc) != 0)
        return false;
    CodecKit::hevc_seq_info_s *sequence = nullptr;
    FrameSize streamSize(0, 0);
    if (request(CodecKit::AuxHevcSequenceInfo, &sequence, 48) == 0 && sequence)
        streamSize = FrameSize(int(sequence->width), int(sequence->height));
    FrameGeometry geometry = encoding().geometry();
    const FrameSize requested = geometry.fullSize();
    // With no size requested the stream's own size is used, and the flag is set so that this
    // choice holds for later set-ups. When both sizes exist and differ, the flag decides: set, the
    // stream wins; not set, the requested size stays.
    if (requested.isNull()) {
        m_config.useNativeFrameSize = true;
        qCWarning(lcLibrary) << "MainConceptHevcDecoder::initializeFrame: using size in compressed stream ("
                             << streamSize << "), as the requested encoding doesn't have frame size set";
        geometry = FrameGeometry::simple(streamSize.width(), streamSize.height());
    } else if (requested != streamSize) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoder::initializeFrame: size in compressed stream doesn't match "
                                "frame size in requested output encoding";
        if (m_config.useNativeFrameSize) {
            qCDebug(lcLibrary) << "MainConceptHevcDecoder::initializeFrame: using size in compressed stream"
                               << streamSize;
            geometry = FrameGeometry::simple(streamSize.width(), streamSize.height());
        } else {
            qCDebug(lcLibrary) << "MainConceptHevcDecoder::initializeFrame: using requested size" << requested;
        }
    }
    VideoEncoding output;
    for (const OutputChoice &choice : Outputs) {
        if (fourcc == choice.fourcc)
            output = choice.encoding();
    }
    const FrameSize size = geometry.fullSize();
    // The null test comes first: a FourCC that is not in the table leaves output null and is never
    // laid out. A successful call fills m_layout, which feedPicture later relies on for plane and
    // line counts.
    if (output.isNull()
        || CodecKit::layoutFrame(fourcc, size.width(), size.height(), &m_layout) != CodecKit::LayoutOk) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoder::initializeFrame: no picture for" << size;
        return false;
    }
    output.setGeometry(geometry, true);
    const Maybe<FrameFormat::Dominance> dominance = encoding().dominance();
    const Maybe<FrameFormat::PhysicalDominance> physical = encoding().physicalDominance();
    try {
        // Built from the same FourCC and geometry as m_layout, so the two describe the same
        // planes. If the constructor throws, reset is not reached and m_picture is unchanged.
        m_picture.reset(new MainConceptFrame(output.pixelPacking(),
            dominance.isPresent() ? dominance.value() : FrameFormat::DominanceProgressive,
            physical.isPresent() ? physical.value() : FrameFormat::PhysicalDominanceUndefined, geometry, fourcc,
            ColorTable()));
    } catch (const Exceptions::QormError &error) {
        qCWarning(lcLibrary).noquote() << "MainConceptHevcDecoder::initializeFrame: no picture for" << size << ":"
                                       << error.what();
        return false;
    }
    setDecoderOutputEncoding(output);
    // The descriptor names the output picture's own planes at its own size: the kit writes nowhere else.
    m_frame = *m_picture->frame();
    return true;
}

bool MainConceptHevcDecoder::getFrame()
{
    ProfileBlock profile(
        &lcLibrary(), QStringLiteral("MainConceptHevcDecoder::getFrame()"), FrameLimit, {}, m_config.debugProfile);
    // The picture is built once and then reused. This has to precede the request below, which
    // hands the kit the plane addresses in m_frame.
    if (!m_picture && !setUpPicture())
        return false;
    profile.interval(QStringLiteral("initialize"), InitializeLimit);
    if (m_config.verbose)
        qCDebug(lcLibrary).noquote() << "MainConceptHevcDecoder::getFrame: parser_state: 0x"
                + QString::number(m_parseState, 16);
    // The result is kept aside while the state is reset, so the reset happens after a failed fetch
    // as well. The picture must be fetched before the state is cleared.
    const unsigned int result = request(CodecKit::AuxGetPicture, &m_frame, sizeof m_frame);
    m_parseState = request(CodecKit::AuxCleanParseState, nullptr, 0);
    if (m_config.verbose)
        qCDebug(lcLibrary).noquote() << "MainConceptHevcDecoder::getFrame: new parser_state: 0x"
                + QString::number(m_parseState, 16);
    if (result != 0)
        return false;
    ++m_picturesDecoded;
    // The kit writes into the output picture itself, so there is nothing to retrieve.
    profile.interval(QStringLiteral("decode"), DecodeLimit);
    return true;
}

// Names only the planes that differ: a mismatch in the second plane alone gives "MD5 [ U - failed
// ]". A stream without a hash is reported as missing, not as a failure.
QString MainConceptHevcDecoder::md5Report(bool hashPresent, const bool planeMatches[3])
{
    if (!hashPresent)
        return QStringLiteral("MD5 [ missing ]");
    if (planeMatches[0] && planeMatches[1] && planeMatches[2])
        return QStringLiteral("MD5 [ OK ]");
    QString report = QStringLiteral("MD5 [ ");
    const char letters[3] = {'Y', 'U', 'V'};
    for (int i = 0; i < 3; ++i) {
        if (!planeMatches[i])
            report += QLatin1Char(letters[i]) + QStringLiteral(" - failed ");
    }
    return report + QLatin1Char(']');
}

// Joins the words that apply with commas: an error state without the decoded bit gives
// "ERROR,SKIPPED", and a good picture with the MD5 check off gives an empty text.
QString MainConceptHevcDecoder::pictureStatus(
    unsigned int parseState, bool md5Frame, bool hashPresent, const bool planeMatches[3])
{
    QStringList words;
    if (parseState & CodecKit::PIC_ERROR_FLAG)
        words << QStringLiteral("ERROR");
    if (!(parseState & CodecKit::PIC_DECODED_FLAG))
        words << QStringLiteral("SKIPPED");
    if (md5Frame)
        words << md5Report(hashPresent, planeMatches);
    return words.join(QLatin1Char(','));
}

// Hands the picture to feed line by line in the order Y, U, V. It needs both m_layout and m_frame,
// so setUpPicture must have succeeded before.
template<class Feed>
void MainConceptHevcDecoder::feedPicture(Feed feed) const
{
    // The descriptor holds the chroma planes of three as V, U.
    const int order[3] = {0, 2, 1};
    for (int plane = 0; plane < m_layout.planeCount && plane < 3; ++plane) {
        // Only a three-plane picture is reordered: plane 1, U, is read from descriptor place 2.
        // The step between lines comes from the descriptor, the number of bytes per line from the
        // layout.
        const int at = m_layout.planeCount == 3 ? order[plane] : plane;
        for (int line = 0; line < m_layout.lines[at]; ++line)
            feed(plane, m_frame.planes[at] + qint64(line) * m_frame.strides[at], size_t(m_layout.strides[at]));
    }
}

void MainConceptHevcDecoder::printSeiTypes()
{
    CodecKit::hevc_sei_messages_s *list = nullptr;
    if (request(CodecKit::AuxSeiMessages, &list, 16) != 0 || !list)
        return;
    for (uint16_t i = 0; i < list->count; ++i)
        qCDebug(lcLibrary) << "MainConceptHevcDecoder:SEI: payload type:" << list->messages[i].payload_type
                           << "Payload size:" << list->messages[i].payload_size;
}

// Compares the picture with the MD5 its SEI data carries; the first such message decides. Planes
// start out as matching, so a picture with fewer than three is not reported as failed for those it
// lacks.
void MainConceptHevcDecoder::checkFrameMd5()
{
    m_config.md5HashPresent = false;
    for (bool &match : m_config.md5PlaneMatches)
        match = true;
    CodecKit::hevc_sei_messages_s *list = nullptr;
    if (request(CodecKit::AuxSeiMessages, &list, 16) != 0 || !list)
        return;
    for (uint16_t i = 0; i < list->count; ++i) {
        const CodecKit::hevc_sei_message_s &message = list->messages[i];
        // The first payload byte names the kind of hash and 0 is MD5; CRC and checksum messages
        // are skipped and leave the hash reported as missing.
        if (message.payload_type != CodecKit::HevcSeiDecodedPictureHash || !message.payload || message.payload_size < 1
            || message.payload[0] != 0)
            continue;
        m_config.md5HashPresent = true;
        QCryptographicHash hashes[3] = {QCryptographicHash(QCryptographicHash::Md5),
            QCryptographicHash(QCryptographicHash::Md5), QCryptographicHash(QCryptographicHash::Md5)};
        feedPicture([&hashes](int plane, const uint8_t *line, size_t bytes) {
            hashes[plane].addData(reinterpret_cast<const char *>(line), int(bytes));
        });
        for (int plane = 0; plane < m_layout.planeCount && plane < 3; ++plane) {
            // One kind byte is followed by 16 bytes for each plane, so the digests start at 1, 17
            // and 33. The length is tested first: a payload too short for a plane makes that plane
            // fail instead of being read past its end.
            const uint32_t offset = 1 + 16 * uint32_t(plane);
            m_config.md5PlaneMatches[plane] = offset + 16 <= message.payload_size
                && std::memcmp(hashes[plane].result().constData(), message.payload + offset, 16) == 0;
        }
        return;
    }
}

// Fetches the next picture, or returns an empty Picture if that fails. Each call has the kit write
// into the same m_picture, so the MD5 steps must run here, before another call replaces the bytes.
Picture MainConceptHevcDecoder::frame()
{
    ProfileBlock profile(
        &lcLibrary(), QStringLiteral("MainConceptHevcDecoder::frame()"), FrameLimit, {}, m_config.debugProfile);
    if (!getFrame()) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoder::frame: failed to get pic";
        return Picture();
    }
    if (m_config.md5)
        feedPicture([this](int, const uint8_t *line, size_t bytes) { m_config.runningMd5.add(line, bytes); });
    if (m_config.md5Frame)
        checkFrameMd5();
    // m_parseState is by now what the state reset in getFrame returned, so the status text
    // describes that value.
    m_lastStatus = pictureStatus(m_parseState, m_config.md5Frame, m_config.md5HashPresent, m_config.md5PlaneMatches);
    // Progress output takes the place of the verbose details: with both switched on, only the
    // count is logged.
    if (m_config.progress) {
        qCDebug(lcLibrary) << "MainConceptHevcDecoder:frame:" << m_picturesDecoded << "pictures decoded";
    } else if (m_config.verbose) {
        CodecKit::hevc_picture_info_s *info = nullptr;
        if (request(CodecKit::AuxPictureCodingType, &info, 32) == 0 && info) {
            // getFrame has already counted this picture, so one is taken off to number pictures
            // from 0.
            qCDebug(lcLibrary).noquote() << "MainConceptHevcDecoder:pictureInfo: frame:" << m_picturesDecoded - 1
                                         << "POC:" << info->poc << "SLICE_TYPE:" << sliceLetter(info->slice_type) << "["
                                         << m_frame.width << "," << m_frame.height << "]"
                                         << "\n\tstatus:" << m_lastStatus;
            if (m_config.printSeiTypes)
                printSeiTypes();
        }
    }
    return m_picture->picture();
}

StreamMetadata MainConceptHevcDecoder::streamMetadata() const
{
    StreamMetadata metadata;
    const CodecKit::HevcTimeCode &t = m_timeCode;
    // Negative fields mean no time code and are passed over without a warning. This also ensures
    // that the frame number is not negative when it is cast to unsigned below.
    if (!m_haveTimeCode || t.hours < 0 || t.minutes < 0 || t.seconds < 0 || t.frames < 0)
        return metadata;
    // A time code that no clock shows at the stream's rate is no start time code either (a
    // time code would make it midnight).
    if (t.framesPerSecond == 0 || t.hours > 23 || t.minutes > 59 || t.seconds > 59
        || uint32_t(t.frames) >= t.framesPerSecond) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoder: time code out of range:" << t.hours << t.minutes << t.seconds
                             << t.frames << "at" << t.framesPerSecond << "frames per second";
        return metadata;
    }
    // The frame number was checked against this same rate: at 25 frames per second 24 is the last
    // one accepted.
    const FrameRate rate(int(t.framesPerSecond), 1, t.dropFrame != 0);
    metadata.hasTimecode = true;
    metadata.timecode = Timecode(t.hours, t.minutes, t.seconds, t.frames, rate);
    return metadata;
}

} // namespace Media
