#include "interchange/nle/InterchangeFormatPremiere.h"

#include "interchange/nle/XmemlWriter.h"

namespace NLE::FCP {

QByteArray InterchangeFormatPremiere::createXMLClipData(const InterchangeFormat::FCPClipData &clip)
{
    return xmemlClip(XmemlForm::PremierePro, clip);
}

QByteArray InterchangeFormatPremiere::createXMLMultiClipData(const InterchangeFormat::FCPMultiClipData &multiClip)
{
    return xmemlMultiClip(XmemlForm::PremierePro, multiClip);
}

QByteArray InterchangeFormatPremiere::createXMLSequenceData(const InterchangeFormat::FCPSequenceData &sequence)
{
    return xmemlSequence(XmemlForm::PremierePro, sequence);
}

QByteArray InterchangeFormatPremiere::createXMLProjectData(const InterchangeFormat::FCPBinData &bin)
{
    return xmemlProject(XmemlForm::PremierePro, bin);
}

QByteArray InterchangeFormatPremiere::createXMLMultiClipSequenceData(
    const InterchangeFormat::FCPMultiClipSequenceData &sequence)
{
    return xmemlMultiClipSequence(XmemlForm::PremierePro, sequence);
}

// Premiere Pro reads one form of xmeml whatever version is asked for.
IInterchangeFormat *InterchangeFormatPremiereFactory(FCPVersion)
{
    return new InterchangeFormatPremiere;
}

} // namespace NLE::FCP
