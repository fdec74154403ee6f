#include "util/filetypes/NullFileTypeImpl.h"

namespace Util {

NullFileTypeImpl::NullFileTypeImpl()
    : FileTypeImpl(QLatin1String(""), {})
{
}

bool NullFileTypeImpl::isNull() const
{
    return true;
}

bool NullFileTypeImpl::isAmbiguous() const
{
    return true;
}

QList<const FileTypeImpl *> NullFileTypeImpl::moreSpecificTypes() const
{
    QList<const FileTypeImpl *> candidates = allSpecificTypes();
    // The transport-stream probe looks at two single bytes only and would claim, say, a WAV file
    // whose size byte happens to be 0x47: every stronger probe is tried before it.
    const FileTypeImpl *transportStream = table().mp2ts;
    if (candidates.removeAll(transportStream) > 0)
        candidates.append(transportStream);
    return candidates;
}

} // namespace Util
