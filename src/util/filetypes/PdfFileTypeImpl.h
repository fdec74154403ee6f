#pragma once

#include "util/filetypes/FileTypeImpl.h"

namespace Util {

// PDF documents: "%PDF" first.
class PdfFileTypeImpl : public FileTypeImpl
{
public:
    PdfFileTypeImpl();

    bool identify(const QByteArray &buffer) const override;
};

} // namespace Util
