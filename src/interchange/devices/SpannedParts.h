#pragma once

#include "interchange/devices/StructureAsset.h"

#include <QExplicitlySharedDataPointer>

class Structure;

namespace SpannedParts {

// The clip of a video file whose recording the camera split into the files of its folder that
// match the pattern: one part alone is a single clip, several a spanned clip of all of them in
// name order (case ignored), whichever part was asked about.
StructureAssetPtr clipOfParts(const QExplicitlySharedDataPointer<Structure> &structure,
    const StructureLocation &location, const QString &pattern, const Util::FileType &containerType);

} // namespace SpannedParts
