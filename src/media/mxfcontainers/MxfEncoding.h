#pragma once

#include "media/core/FrameRate.h"
#include "media/core/FrameSize.h"
#include "media/encodings/VideoEncoding.h"
#include "media/mxf/FrameLayout.h"
#include "media/mxf/Key.h"
#include "media/mxfcontainers/EncodingTables.h"
#include "util/core/Maybe.h"

namespace Mxf {
class DetailsReader;
}

namespace Media {

// What the matcher reads of an MXF file's picture descriptor.
struct MxfPictureFacts
{
    Maybe<Mxf::FrameLayout> frameLayout;
    int storedWidth = 0;
    int storedHeight = 0;
    // The picture coding label; the null key when the descriptor has none.
    Mxf::Key encodingKey;
    int avidResolutionId = 0;
    Maybe<int> componentDepth;

    static MxfPictureFacts of(const Mxf::DetailsReader &details);
};

// What one scan of a table compares the rows with.
struct EncodingQuery
{
    Mxf::Key key;
    int avidResolutionId = 0;
    FrameSize storedSize;
    bool progressive = false;
    Maybe<int> constantPacketSize;
    Maybe<int> componentDepth;
};

// The catalogue encoding of an MXF file's picture essence, from its descriptor, its edit rate and
// the constant packet size of its packet reader (when every packet has one size). The table of
// the rate's whole frames per second is scanned in four passes: the label, then the label with
// byte 14 set to 01 (a specific VC-3 label's generic form), each first with the stored size and
// then without it. A null answer means the picture is not identified, which is logged.
class MxfEncoding
{
public:
    MxfEncoding(const Mxf::DetailsReader &details, const FrameRate &rate, const Maybe<int> &constantPacketSize);
    MxfEncoding(const MxfPictureFacts &facts, const FrameRate &rate, const Maybe<int> &constantPacketSize);

    VideoEncoding get() const { return m_encoding; }
    // Full frame or single field.
    bool progressive() const;
    // Separate fields or segmented frame: the stored height is one field's.
    bool sizeInMxfIsFieldSize() const;

    // The steps of a lookup, one table and one query each. A null-key row answers a query
    // without a label only when the size is compared.
    static VideoEncoding findWithSize(const EncodingTable &table, const EncodingQuery &query);
    static VideoEncoding findWithoutSize(const EncodingTable &table, const EncodingQuery &query);
    static bool rowMatches(const EncodingTableRow &row, const EncodingQuery &query, bool sizeCompared);
    // The label with byte 14 set to 01; the null key for the null key.
    static Mxf::Key variantKey(const Mxf::Key &key);

private:
    void initLayout();
    bool initSize();
    bool initEncoding();
    VideoEncoding lookup() const;

    MxfPictureFacts m_facts;
    FrameRate m_rate;
    Mxf::FrameLayout m_layout;
    FrameSize m_storedSize;
    VideoEncoding m_encoding;
    Maybe<int> m_constantPacketSize;
};

} // namespace Media
