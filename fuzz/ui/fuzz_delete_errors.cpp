// A server's error text, as the delete steps read the reason out of it: the reason is the text
// itself or a part of it strictly between two double quotes, and it never holds a quote the
// text had outside that pair.
#include "FuzzSupport.h"

#include "ui/assetdelete/AssetDelete.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString reason = parseDeleteFileError(text);
    if (reason != text) {
        check(!reason.contains(QLatin1Char('"')));
        const int last = text.lastIndexOf(QLatin1Char('"'));
        check(last > 0);
        check(text.mid(last - reason.size() - 1, reason.size() + 2) == QLatin1Char('"') + reason + QLatin1Char('"'));
    }
    return 0;
}
