/*
 * Starts an H.264 decoder on streams whose packets may lack parameter sets, and keeps it supplied
 * with them. initializeWithData either finds the sets in a packet or, after enough packets without
 * them, loads a block from the compiled-in resources, picked by encoding and frame rate. The
 * chosen block stays in m_block, and m_blockFed tells whether it still has to be fed.
 * decodeSomeData feeds the block first when the flag is down, then leaves the packet to the base
 * class; notifySeeked lowers the flag again.
 */
#include "media/mainconcept/MainConceptAvcIntraDecoder.h"
#include "LibraryLogging.h"

#include "media/audio/ParameterSets.h"
#include "media/readers/AvcIntraHeaders.h"
#include "util/mem/BlockRef.h"

#include <QDebug>
#include <QFile>
#include <QList>
#include <QPair>

namespace Media {

namespace {

// The leading bytes of a packet that are searched for parameter sets and kept as the block. A
// shorter packet is not searched at all.
constexpr int BlockSize = 512;
constexpr int TriesBeforeStock = 20;

// The 50 Mbit long-GOP encodings share their prefixes with the intra ones, so both load the same
// stored block. The lookup takes the first match, so the order matters if two entries compare
// equal.
const QList<QPair<VideoEncoding, QString>> &prefixes()
{
    static const QList<QPair<VideoEncoding, QString>> table = {
        {VideoEncoding::avcIntra50Mbit1080i(), QStringLiteral("50-1080i")},
        {VideoEncoding::avcIntra50Mbit1080p(), QStringLiteral("50-1080p")},
        {VideoEncoding::avcLong50Mbit1080i(), QStringLiteral("50-1080i")},
        {VideoEncoding::avcLong50Mbit1080p(), QStringLiteral("50-1080p")},
        {VideoEncoding::avcIntra50Mbit720p(), QStringLiteral("50-720p")},
        {VideoEncoding::avcIntra100Mbit1080i(), QStringLiteral("100-1080i")},
        {VideoEncoding::avcIntra100Mbit1080p(), QStringLiteral("100-1080p")},
        {VideoEncoding::avcIntra100Mbit720p(), QStringLiteral("100-720p")},
        {VideoEncoding::avcIntraHigh422Unconstrained(), QStringLiteral("xavc")},
        {VideoEncoding::avcLongHigh420Unconstrained(), QStringLiteral("xavc")},
        {VideoEncoding::avcIntra444Unconstrained(), QStringLiteral("avci444")},
    };
    return table;
}

} // namespace

MainConceptAvcIntraDecoder::MainConceptAvcIntraDecoder(const VideoEncoding &encoding, const FrameRate &rate)
    : MainConceptH264DecoderBase(QStringLiteral("MainConceptAvcIntraDecoder"), encoding)
    , m_rate(rate)
{
    // Registers the compiled-in files with Qt before any lookup; resources in a static library are
    // not found without such a call.
    qInitResources_media_reader_avc_intra_headers();
}

bool MainConceptAvcIntraDecoder::needsPreload() const
{
    return true;
}

unsigned long MainConceptAvcIntraDecoder::decoderParseOptions() const
{
    const int id = encoding().intId();
    if (id == VideoEncoding::avcLong50Mbit1080i().intId() || id == VideoEncoding::avcLong50Mbit1080p().intId()
        || id == VideoEncoding::avcLongHigh420Unconstrained().intId())
        return 16;
    return 0;
}

QString MainConceptAvcIntraDecoder::resourceSPSName() const
{
    // Rounding lets fractional rates share a name with whole ones: 23.976 and 24 both give
    // "23976", 29.97 gives "30".
    switch (m_rate.nearestWholeFps()) {
    case 24:
        return QStringLiteral("23976");
    case 25:
        return QStringLiteral("25");
    case 30:
        return QStringLiteral("30");
    case 50:
        return QStringLiteral("50");
    case 60:
        return QStringLiteral("60");
    default:
        qCWarning(lcLibrary) << "MainConceptAvcIntraDecoder::resourceSPSName: unhandled rate";
        return QString();
    }
}

QString MainConceptAvcIntraDecoder::resNameForEncoding() const
{
    const VideoEncoding encoding = this->encoding();
    for (const auto &entry : prefixes()) {
        if (entry.first.equalsWithoutSize(encoding))
            return entry.second;
    }
    // An encoding the table lacks has no stored block; initialisation fails rather than the
    // program.
    qCWarning(lcLibrary).noquote() << "MainConceptAvcIntraDecoder::resNameForEncoding: resource missing for"
                                   << encoding.internalName();
    return QString();
}

QByteArray MainConceptAvcIntraDecoder::getStockSPSPPSHeader(const QString &name)
{
    const QString path = QStringLiteral(":/avc-intra-headers/") + name;
    QFile resource(path);
    if (!resource.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary).noquote()
            << "MainConceptAvcIntraDecoder::getStockSPSPPSHeader: failed to open initdata resource:" << path;
        return QByteArray();
    }
    return resource.readAll();
}

QByteArray MainConceptAvcIntraDecoder::getSPSPPSHeader() const
{
    const QString rate = resourceSPSName();
    const QString prefix = rate.isEmpty() ? QString() : resNameForEncoding();
    if (rate.isEmpty() || prefix.isEmpty()) {
        qCWarning(lcLibrary).nospace()
            << "MainConceptAvcIntraDecoder::getSPSPPSHeader: Unable to resolve resource name for rate " << m_rate
            << " and encoding " << encoding();
        return QByteArray();
    }
    // The file name is prefix, rate and suffix joined: 1080i intra at 50 Mbit and 25 frames gives
    // "50-1080i25.bin".
    const QByteArray block = getStockSPSPPSHeader(prefix + rate + QStringLiteral(".bin"));
    if (block.isEmpty())
        qCWarning(lcLibrary).nospace()
            << "MainConceptAvcIntraDecoder::getSPSPPSHeader: resource file was empty for rate " << m_rate
            << " and encoding " << encoding();
    return block;
}

// Feeds m_block as if it were a packet. The consumed and error counts are dropped; only whether
// feedDecoder answered non-zero reaches the caller.
bool MainConceptAvcIntraDecoder::feedBlock()
{
    Mem::BlockRef holder = Mem::BlockRef::unowned(m_block.data(), m_block.size());
    int consumed = 0;
    int errors = 0;
    return feedDecoder(holder.constSection(), consumed, errors) != 0;
}

int MainConceptAvcIntraDecoder::initializeWithData(Mem::ConstSection data, int &bytesUsed)
{
    if (data.size() >= BlockSize) {
        const QByteArray head(data.constCharPtr(), BlockSize);
        if (sps_pps_present(head)) {
            // The whole packet is fed, not just the head that was searched, and bytesUsed comes
            // from this call.
            int errors = 0;
            feedDecoder(data, bytesUsed, errors);
            if (m_info.infoComplete) {
                m_block = head;
                // The kit has just read these sets inside the packet, so the block is not needed
                // again until a seek.
                m_blockFed = true;
                return 2;
            }
            qCWarning(lcLibrary) << "MainConceptAvcIntraDecoder::initializeWithData: Found SPS/PPS on frame but "
                                    "decoder was unable to parse it";
            // Sets that were found but not understood end initialisation at once; the stored block
            // is not tried.
            return 0;
        }
    }
    // Reached by short packets and by packets without sets. They are reported as fully used, so
    // the caller moves on to the next one. With the limit at 20, calls 1 to 20 return 1 and the
    // 21st goes on to the stored block.
    ++m_tries;
    bytesUsed = data.size();
    if (m_tries <= TriesBeforeStock)
        return 1;

    qCWarning(lcLibrary).nospace()
        << "MainConceptAvcIntraDecoder::initializeWithData: unable to find the SPS/PPS headers after "
        << TriesBeforeStock << " tries. Trying to use stock headers";
    m_block = getSPSPPSHeader();
    // Without a stored block no later packet can help; waiting would read the whole file.
    if (m_block.isEmpty())
        return 0;
    feedBlock();
    if (m_info.infoComplete) {
        m_blockFed = true;
        return 2;
    }
    qCWarning(lcLibrary)
        << "MainConceptAvcIntraDecoder::initializeWithData: Unable to initialized AVCIntra decoder with stock headers";
    return 0;
}

int MainConceptAvcIntraDecoder::decodeSomeData(Mem::ConstSection data, int &consumed, int &errors)
{
    if (!m_block.isEmpty() && !m_blockFed) {
        // Set before the attempt, so a block the kit refuses is not retried with every packet,
        // only after the next seek. On a refusal nothing of the packet is consumed.
        m_blockFed = true;
        if (!feedBlock()) {
            consumed = 0;
            errors = 0;
            return 0;
        }
    }
    return MainConceptH264DecoderBase::decodeSomeData(data, consumed, errors);
}

void MainConceptAvcIntraDecoder::notifySeeked()
{
    MainConceptH264DecoderBase::notifySeeked();
    // Only marks the block as due; it goes to the kit with the next data, ahead of it.
    m_blockFed = false;
}

} // namespace Media
