#include "interchange/nle/InterchangeFormat5to7.h"

#include "interchange/nle/XmemlWriter.h"

namespace NLE::FCP {

QByteArray InterchangeFormat5to7::createXMLClipData(const InterchangeFormat::FCPClipData &clip)
{
    return xmemlClip(XmemlForm::FinalCut7, clip);
}

QByteArray InterchangeFormat5to7::createXMLMultiClipData(const InterchangeFormat::FCPMultiClipData &multiClip)
{
    return xmemlMultiClip(XmemlForm::FinalCut7, multiClip);
}

QByteArray InterchangeFormat5to7::createXMLSequenceData(const InterchangeFormat::FCPSequenceData &sequence)
{
    return xmemlSequence(XmemlForm::FinalCut7, sequence);
}

QByteArray InterchangeFormat5to7::createXMLProjectData(const InterchangeFormat::FCPBinData &bin)
{
    return xmemlProject(XmemlForm::FinalCut7, bin);
}

QByteArray InterchangeFormat5to7::createXMLMultiClipSequenceData(
    const InterchangeFormat::FCPMultiClipSequenceData &sequence)
{
    return xmemlMultiClipSequence(XmemlForm::FinalCut7, sequence);
}

IInterchangeFormat *InterchangeFormat5to7Factory(FCPVersion version)
{
    if (version == FCP5 || version == FCP6 || version == FCP7)
        return new InterchangeFormat5to7;
    return nullptr;
}

} // namespace NLE::FCP
