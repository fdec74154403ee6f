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

// A reply body read as a data stream for QVariantContentType, as JSON otherwise.
QVariant qvariantFromContent(const QByteArray &body, const QString &contentType);

} // namespace Util
