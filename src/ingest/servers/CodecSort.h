#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Qorm {
class Codec;
}

namespace Ingest {

class OutputFormat;

// Codec and output-format names ("DNxHD 36", "XDCAM HD422 50") in the order a user reads them:
// words by code unit, numbers by value, the rewrap pseudo-format ahead of every real format.
// No state: safe on any thread.

// Whether a sorts before b. A strict total order on names, so std::sort may rely on it: digit
// runs compare by value whatever their length, and equal values by their text ("7" before "07").
bool codecSort(const QString &a, const QString &b);
bool codecSort2(const Qorm::Codec &a, const Qorm::Codec &b);
bool outputsSortLessThan(const OutputFormat &a, const OutputFormat &b);

// Unstable sorts.
void sort(QStringList &names);
void sort(QList<Qorm::Codec> &codecs);
void sortWithRewrapFirst(QList<OutputFormat> &formats);

} // namespace Ingest
