#pragma once

#include "interchange/nle/InterchangeFormat.h"

namespace NLE::FCP {

// The Final Cut Pro 5, 6 and 7 interchange XML (xmeml).
class InterchangeFormat5to7 : public IInterchangeFormat
{
public:
    QByteArray createXMLClipData(const InterchangeFormat::FCPClipData &clip) override;
    QByteArray createXMLMultiClipData(const InterchangeFormat::FCPMultiClipData &multiClip) override;
    QByteArray createXMLSequenceData(const InterchangeFormat::FCPSequenceData &sequence) override;
    QByteArray createXMLProjectData(const InterchangeFormat::FCPBinData &bin) override;
    QByteArray createXMLMultiClipSequenceData(const InterchangeFormat::FCPMultiClipSequenceData &sequence) override;
};

} // namespace NLE::FCP
