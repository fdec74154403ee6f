#pragma once

#include "media/encodings/Quality.h"

class QString;

namespace Media {

// The kind of a proxy file. The texts are stored in records, rows and service requests.
enum ProxyType : qint32 { ProxyTypeNone = 0, ProxyTypeStreaming = 1, ProxyTypeEditing = 2, ProxyTypeAll = 3 };

// "high", "medium", "low" or "custom", ignoring case; medium with a warning for any other text,
// so a record with a quality this program does not know still loads.
Quality qualityFromString(const QString &text);

// "streaming", "editing", "all"; empty for none and for values without a text.
QString stringFromProxyType(const ProxyType &type);
// The type those texts name, ignoring case; none with a warning for any other text.
ProxyType proxyTypeFromString(const QString &text);

} // namespace Media
