#include "util/filetypes/PdfFileTypeImpl.h"

namespace Util {

PdfFileTypeImpl::PdfFileTypeImpl()
    : FileTypeImpl(QStringLiteral("pdf"), {})
{
}

bool PdfFileTypeImpl::identify(const QByteArray &buffer) const
{
    return hasBytesAt(buffer, 0, "%PDF", 4);
}

} // namespace Util
