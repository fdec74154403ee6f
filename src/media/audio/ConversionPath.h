#pragma once

#include <QList>

namespace Media {

// The instruction set through which the sample conversions run. The best one the processor
// offers is chosen on first use; the scalar path is the reference that every vector path
// matches byte for byte, and tests pin each path in turn to show that it does.
enum class ConversionPath { Scalar, Sse2, Sse41, Avx2 };

namespace ConversionPaths {

// The paths this processor can run, scalar first, best last.
QList<ConversionPath> supported();
ConversionPath best();
ConversionPath current();
// Makes the conversions use path from now on, in every thread; false, changing nothing, when
// this processor cannot run it.
bool select(ConversionPath path);
const char *name(ConversionPath path);

} // namespace ConversionPaths

} // namespace Media
