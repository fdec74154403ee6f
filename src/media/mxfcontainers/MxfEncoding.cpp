/*
 * Identifies the picture encoding of an MXF file by matching its descriptor against a catalogue
 * table. All the work happens during construction, and the members hold the result from then on.
 * The layout tells whether the stored height belongs to a field or a frame, the size is built from
 * that, and the lookup compares both with the table's rows. When no usable size is found the
 * lookup is skipped and the encoding stays null. The static matching functions use no member
 * state, so each depends only on the table or row and the query passed in.
 */
#include "media/mxfcontainers/MxfEncoding.h"

#include "LibraryLogging.h"

#include "media/core/FrameGeometry.h"
#include "media/mxf/DetailsReader.h"

#include <limits>

namespace Media {

// Copies the values once, so matching needs no reader afterwards and can also run on facts that
// were filled in directly.
MxfPictureFacts MxfPictureFacts::of(const Mxf::DetailsReader &details)
{
    MxfPictureFacts facts;
    facts.frameLayout = details.frameLayout();
    facts.storedWidth = details.storedWidth();
    facts.storedHeight = details.storedHeight();
    facts.encodingKey = details.encodingKey();
    facts.avidResolutionId = details.avidResolutionId();
    facts.componentDepth = details.componentDepth();
    return facts;
}

MxfEncoding::MxfEncoding(const Mxf::DetailsReader &details, const FrameRate &rate, const Maybe<int> &constantPacketSize)
    : MxfEncoding(MxfPictureFacts::of(details), rate, constantPacketSize)
{
}

MxfEncoding::MxfEncoding(const MxfPictureFacts &facts, const FrameRate &rate, const Maybe<int> &constantPacketSize)
    : m_facts(facts)
    , m_rate(rate)
    , m_constantPacketSize(constantPacketSize)
{
    // initLayout() must come first, because initSize() asks sizeInMxfIsFieldSize(), which reads
    // m_layout.
    initLayout();
    if (initSize())
        initEncoding();
}

bool MxfEncoding::progressive() const
{
    // A segmented frame is not progressive here: it is matched as interlaced and its height is
    // doubled. A layout named in neither this test nor the next one counts as interlaced with a
    // full frame height.
    return m_layout == Mxf::FrameLayout::fullFrame() || m_layout == Mxf::FrameLayout::singleField();
}

bool MxfEncoding::sizeInMxfIsFieldSize() const
{
    return m_layout == Mxf::FrameLayout::separateFields() || m_layout == Mxf::FrameLayout::segmentedFrame();
}

void MxfEncoding::initLayout()
{
    if (m_facts.frameLayout) {
        m_layout = m_facts.frameLayout.value();
        return;
    }
    // The default also means progressive matching and a height that is not doubled.
    qCWarning(lcLibrary) << "MxfEncoding: don't have a frame layout. defaulting to full frame";
    m_layout = Mxf::FrameLayout::fullFrame();
}

bool MxfEncoding::initSize()
{
    if (m_facts.storedWidth <= 0 || m_facts.storedHeight <= 0) {
        qCWarning(lcLibrary) << "MxfEncoding::require a size in the mxf";
        return false;
    }
    int height = m_facts.storedHeight;
    if (sizeInMxfIsFieldSize()) {
        // A field height from a damaged descriptor must not wrap when doubled.
        if (height > std::numeric_limits<int>::max() / 2) {
            qCWarning(lcLibrary) << "MxfEncoding: stored height out of range" << height;
            return false;
        }
        // Doubling has to precede the 1088 test: a field height of 544 becomes 1088 here and is
        // then cut to 1080.
        height *= 2;
    }
    // Coded 1080-line pictures are stored 1088 lines high.
    if (height == 1088)
        height = 1080;
    m_storedSize = FrameSize(m_facts.storedWidth, height);
    return true;
}

Mxf::Key MxfEncoding::variantKey(const Mxf::Key &key)
{
    // The null key has to stay null, so that rowMatches() still sees a query without a label.
    if (key.isNull())
        return Mxf::Key();
    QByteArray bytes = key.toByteArray();
    // The index counts from zero, so 13 is the fourteenth of the sixteen bytes. The others are
    // kept.
    bytes[13] = 0x01;
    return Mxf::Key::fromSixteenByteArray(bytes);
}

bool MxfEncoding::rowMatches(const EncodingTableRow &row, const EncodingQuery &query, bool sizeCompared)
{
    // Labels compare without their version byte. Two null keys agree only where the size is
    // compared: a descriptor without a label is known by its size and scan alone.
    bool keyMatches = false;
    if (row.key.isNull() || query.key.isNull())
        keyMatches = sizeCompared && row.key.isNull() && query.key.isNull();
    else
        keyMatches = row.key.matchesWithoutVersion(query.key);
    if (!keyMatches) {
        // A key that disagrees is forgiven when the row names an Avid resolution id and the file
        // has the same one. Zero in a row means it names none, so two zeros are no match.
        if (row.avidResolutionId == 0 || row.avidResolutionId != query.avidResolutionId)
            return false;
        qCDebug(lcLibrary) << "Mxf encoding key mismatch but matched on Avid resolution id" << row.avidResolutionId;
    }
    // The id binds even when the keys agree: a row with id 7 refuses a file with id 0 or 8.
    if (row.avidResolutionId != 0 && row.avidResolutionId != query.avidResolutionId)
        return false;
    if (row.checkDominance) {
        // A row without a dominance counts as interlaced, so it refuses a progressive query.
        const Maybe<FrameFormat::Dominance> dominance = row.encoding.dominance();
        const bool rowProgressive = dominance
            && (dominance.value() == FrameFormat::DominanceProgressive
                || dominance.value() == FrameFormat::DominanceProgressiveUnnamed);
        if (rowProgressive != query.progressive)
            return false;
    }
    if (row.checkByteCount && row.encoding.byteCount() != query.constantPacketSize)
        return false;
    // A row that gives no depth takes a file of any depth.
    if (row.componentDepth && row.componentDepth != query.componentDepth)
        return false;
    return true;
}

VideoEncoding MxfEncoding::findWithSize(const EncodingTable &table, const EncodingQuery &query)
{
    for (const EncodingTableRow &row : table) {
        // A row with a null encoding ends the table.
        if (row.encoding.isNull())
            break;
        if (!rowMatches(row, query, true))
            continue;
        const FrameSize size = row.encoding.encodedSize();
        // A row without a size of its own answers for any stored size. The first match wins, so
        // the order of the rows decides between several that fit.
        if (size.isNull() || size == query.storedSize)
            return row.encoding;
    }
    return VideoEncoding();
}

VideoEncoding MxfEncoding::findWithoutSize(const EncodingTable &table, const EncodingQuery &query)
{
    for (const EncodingTableRow &row : table) {
        if (row.encoding.isNull())
            break;
        // The encoding returned may have a different frame size from the file's.
        if (rowMatches(row, query, false))
            return row.encoding;
    }
    return VideoEncoding();
}

VideoEncoding MxfEncoding::lookup() const
{
    EncodingQuery label;
    label.key = m_facts.encodingKey;
    label.avidResolutionId = m_facts.avidResolutionId;
    label.storedSize = m_storedSize;
    label.progressive = progressive();
    label.constantPacketSize = m_constantPacketSize;
    label.componentDepth = m_facts.componentDepth;
    EncodingQuery variant = label;
    variant.key = variantKey(label.key);

    const EncodingTable *table = EncodingTables::forWholeFps(m_rate.nearestWholeFps());
    // A rate that has no table yields the null encoding, as a failed match does.
    if (!table)
        return VideoEncoding();
    // Both keys are tried with the size before either is tried without it. A row that fits the
    // variant key and the size therefore beats one that fits the exact key but has another size.
    VideoEncoding found = findWithSize(*table, label);
    if (found.isNull())
        found = findWithSize(*table, variant);
    if (!found.isNull())
        return found;
    qCDebug(lcLibrary) << "MxfEncoding: trying to match without size for" << label.key << m_storedSize;
    found = findWithoutSize(*table, label);
    if (found.isNull())
        found = findWithoutSize(*table, variant);
    return found;
}

bool MxfEncoding::initEncoding()
{
    m_encoding = lookup();
    if (m_encoding.isNull()) {
        qCWarning(lcLibrary) << "MxfContainer: no encoding for" << m_rate << m_facts.encodingKey << m_storedSize
                             << (progressive() ? "progressive" : "interlaced") << m_facts.avidResolutionId
                             << m_constantPacketSize;
        return false;
    }
    qCDebug(lcLibrary) << "encoding:" << m_facts.encodingKey << m_encoding.internalName();
    // The encodings that come in any frame size take the file's; DNxHR and JPEG 2000 also take
    // its scan when the catalogue gives none.
    switch (m_encoding.type()) {
    case VideoEncoding::TypeAvcIntra:
    case VideoEncoding::TypeXAVC:
    case VideoEncoding::TypeProRes:
    case VideoEncoding::TypeH264:
    case VideoEncoding::TypeDNxHR:
    case VideoEncoding::TypeArriRaw:
    case VideoEncoding::TypeJPEG2000:
    case VideoEncoding::TypeHEVC:
        // A complete catalogue entry keeps its own geometry, even when it was matched without the
        // size.
        if (!m_encoding.isComplete())
            m_encoding.setGeometry(FrameGeometry::simple(m_storedSize), true);
        break;
    default:
        break;
    }
    if ((m_encoding.type() == VideoEncoding::TypeDNxHR || m_encoding.type() == VideoEncoding::TypeJPEG2000)
        && !m_encoding.dominance()) {
        // The facts carry no field order, so an interlaced picture is taken as top field first.
        m_encoding.setDominance(
            progressive() ? FrameFormat::DominanceProgressive : FrameFormat::DominanceTopFieldFirst, false);
    }
    return true;
}

} // namespace Media
