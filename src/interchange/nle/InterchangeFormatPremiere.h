#pragma once

#include "interchange/nle/InterchangeFormat.h"

namespace NLE::FCP {

// The Premiere Pro form of the xmeml interchange XML.
class InterchangeFormatPremiere : public IInterchangeFormat
{
public:
    QByteArray createXMLClipData(const InterchangeFormat::FCPClipData &clip) override;
    QByteArray createXMLMultiClipData(const InterchangeFormat::FCPMultiClipData &multiClip) override;
    QByteArray createXMLSequenceData(const InterchangeFormat::FCPSequenceData &sequence) override;
    QByteArray createXMLProjectData(const InterchangeFormat::FCPBinData &bin) override;
    QByteArray createXMLMultiClipSequenceData(const InterchangeFormat::FCPMultiClipSequenceData &sequence) override;
};

} // namespace NLE::FCP
