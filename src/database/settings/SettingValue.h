#pragma once

#include <QByteArray>
#include <QVariant>

namespace Qorm {

// The stored form of a setting value in the settings database. Booleans, numbers and texts
// are JSON text ("42", "\"word\""); every other type is a big-endian Qt data stream that
// starts with the marker text "qorm" and one byte of stream version, then the variant.
QByteArray qVariantToData(const QVariant &value);

// Reads either form; rows without the marker are data streams of version 12. Any client can
// write these rows, so the stream goes through the validating reader, which takes what the local
// settings file takes (settings types such as colours, sizes and key sequences, no JSON values).
// An invalid value (with a warning that says why) when the bytes cannot be read.
QVariant dataToQVariant(const QByteArray &data);

} // namespace Qorm
