/*
 * Recognises its type by bytes 4 to 7 of the buffer; the four before them are not compared.
 */
#include "util/filetypes/DSStoreFileTypeImpl.h"

namespace Util {

DSStoreFileTypeImpl::DSStoreFileTypeImpl()
    : FileTypeImpl(QStringLiteral("dsstore"), {})
{
}

bool DSStoreFileTypeImpl::identify(const QByteArray &buffer) const
{
    return hasBytesAt(buffer, 4, "Bud1", 4);
}

} // namespace Util
