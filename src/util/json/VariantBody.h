#pragma once

#include "util/core/CheckedVariant.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVariant>

namespace Util {

// The content type of bodies that hold one QVariant in Qt's data-stream form.
inline constexpr char QVariantContentType[] = "application/x-qvariant";

// The data-stream body of the value.
QByteArray qvariantToByteArray(const QVariant &value);

// The value read from a data-stream body; invalid (with a warning that says why) when the body
// is bad.
QVariant qvariantFromByteArray(const QByteArray &body);
// The same for a body written with another data-stream version (QDataStream::Version); versions
// before Qt 4.2 and after this Qt's own are refused.
QVariant qvariantFromByteArray(const QByteArray &body, int streamVersion);
// The same with other rules of what the body may hold (stored settings hold settings types).
QVariant qvariantFromByteArray(const QByteArray &body, int streamVersion, const VariantRules &rules);

// One value inside a larger data stream, read with the checks of qvariantFromByteArray. A value
// those checks refuse is not read: the stream's status becomes ReadCorruptData and the value is
// invalid. A stream that is not Ok is left as it is, with the value invalid.
QDataStream &readCheckedVariant(QDataStream &stream, QVariant &value);

// A reply body read as a data stream for QVariantContentType, as JSON otherwise.
QVariant qvariantFromContent(const QByteArray &body, const QString &contentType);

// Whether a Content-Type header names the data-stream form, its parameters and letter case aside.
bool isQVariantContentType(const QByteArray &headerValue);

} // namespace Util
