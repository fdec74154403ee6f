#pragma once

#include "interchange/nle/FCPData.h"

#include <QString>

// The names by which Final Cut Pro X knows video formats ("FFVideoFormat1080i50").
namespace NLE::FCP::X {

// The name of the clip's format, made from its size, rate, field order and anamorphic flag;
// Final Cut Pro X may not know it.
QString formatName(const InterchangeFormat::FCPClipData &clip);
// Whether Final Cut Pro X knows the name.
bool isKnownFormatName(const QString &name);

} // namespace NLE::FCP::X
