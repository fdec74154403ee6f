#pragma once

#include "interchange/nle/FCPData.h"

#include <QByteArray>

namespace NLE::FCP {

// The xmeml documents of the FCP 7 writer and, in its Premiere Pro form, of the Premiere Pro
// writer: both build the same elements but for the few that Premiere Pro reads otherwise.
enum class XmemlForm { FinalCut7, PremierePro };

QByteArray xmemlClip(XmemlForm form, const InterchangeFormat::FCPClipData &clip);
QByteArray xmemlMultiClip(XmemlForm form, const InterchangeFormat::FCPMultiClipData &multiClip);
QByteArray xmemlSequence(XmemlForm form, const InterchangeFormat::FCPSequenceData &sequence);
QByteArray xmemlProject(XmemlForm form, const InterchangeFormat::FCPBinData &bin);
QByteArray xmemlMultiClipSequence(XmemlForm form, const InterchangeFormat::FCPMultiClipSequenceData &sequence);

} // namespace NLE::FCP
