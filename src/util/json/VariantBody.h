#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Util {

// The content type of bodies that hold one QVariant in Qt's data-stream form.
inline constexpr char QVariantContentType[] = "application/x-qvariant";

// The data-stream body of the value.
QByteArray qvariantToByteArray(const QVariant &value);

// The value read from a data-stream body; invalid (with a warning) when the body is bad.
QVariant qvariantFromByteArray(const QByteArray &body);
// The same for a body written with another data-stream version (QDataStream::Version); versions
// before Qt 4.2 and after this Qt's own are refused.
QVariant qvariantFromByteArray(const QByteArray &body, int streamVersion);

// A reply body read as a data stream for QVariantContentType, as JSON otherwise.
QVariant qvariantFromContent(const QByteArray &body, const QString &contentType);

} // namespace Util
