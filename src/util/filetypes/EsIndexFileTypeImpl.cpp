/*
 * Recognises its type by bytes 0 to 3 of the buffer; what follows is not compared.
 */
#include "util/filetypes/EsIndexFileTypeImpl.h"

namespace Util {

EsIndexFileTypeImpl::EsIndexFileTypeImpl()
    : FileTypeImpl(QStringLiteral("esindex"), {})
{
}

bool EsIndexFileTypeImpl::identify(const QByteArray &buffer) const
{
    return hasBytesAt(buffer, 0, "ESIX", 4);
}

} // namespace Util
