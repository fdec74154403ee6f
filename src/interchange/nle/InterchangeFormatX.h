#pragma once

#include "interchange/nle/InterchangeFormat.h"

#include <QUuid>

#include <functional>

namespace NLE::FCP {

// The Final Cut Pro X interchange XML ("fcpxml" 1.5). It has no multiclip sequence document.
class InterchangeFormatX : public IInterchangeFormat
{
public:
    QByteArray createXMLClipData(const InterchangeFormat::FCPClipData &clip) override;
    QByteArray createXMLMultiClipData(const InterchangeFormat::FCPMultiClipData &multiClip) override;
    QByteArray createXMLSequenceData(const InterchangeFormat::FCPSequenceData &sequence) override;
    QByteArray createXMLProjectData(const InterchangeFormat::FCPBinData &bin) override;
    // Always empty: no file is made.
    QByteArray createXMLMultiClipSequenceData(const InterchangeFormat::FCPMultiClipSequenceData &sequence) override;

    // Where the assets' "uid" come from: new random UUIDs unless replaced (an empty function
    // puts those back), so that tests can fix them.
    static void setUidSource(std::function<QUuid()> source);
};

} // namespace NLE::FCP
