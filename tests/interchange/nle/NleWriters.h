#pragma once

// The interchange writers for the tests: each writer with the preferred version its documents
// declare, and one record of each kind of document.
#include "interchange/nle/FCPData.h"
#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/InterchangeFormat5to7.h"
#include "interchange/nle/InterchangeFormatPremiere.h"
#include "interchange/nle/InterchangeFormatX.h"
#include "interchange/nle/NLE.h"

#include <memory>

namespace NleWriters {

using namespace NLE::FCP;
using namespace NLE::FCP::InterchangeFormat;

enum class Writer { FinalCut5, FinalCut6, FinalCut7, Premiere, FinalCutX };

// The writer, with the preferred version the document's "version" follows (3, 4 or 5 for xmeml).
inline std::unique_ptr<IInterchangeFormat> writerFor(Writer writer)
{
    switch (writer) {
    case Writer::FinalCut5:
    case Writer::FinalCut6:
    case Writer::FinalCut7:
        setPreferredVersion(writer == Writer::FinalCut5 ? 5 : writer == Writer::FinalCut6 ? 6 : 7);
        return std::make_unique<InterchangeFormat5to7>();
    case Writer::Premiere:
        setPreferredVersion(7);
        return std::make_unique<InterchangeFormatPremiere>();
    case Writer::FinalCutX:
        setPreferredVersion(10);
        return std::make_unique<InterchangeFormatX>();
    }
    return nullptr;
}

// A record of every kind the writers tell apart.
struct Records
{
    FCPClipData clip;
    FCPMultiClipData multiClip;
    FCPSequenceData sequence;
    FCPBinData bin;
    FCPMultiClipSequenceData multiClipSequence;
};

enum class Kind { Clip, MultiClip, Sequence, Project, MultiClipSequence };

inline QByteArray write(IInterchangeFormat &writer, Kind kind, const Records &records)
{
    switch (kind) {
    case Kind::Clip:
        return writer.createXMLClipData(records.clip);
    case Kind::MultiClip:
        return writer.createXMLMultiClipData(records.multiClip);
    case Kind::Sequence:
        return writer.createXMLSequenceData(records.sequence);
    case Kind::Project:
        return writer.createXMLProjectData(records.bin);
    case Kind::MultiClipSequence:
        return writer.createXMLMultiClipSequenceData(records.multiClipSequence);
    }
    return QByteArray();
}

} // namespace NleWriters
