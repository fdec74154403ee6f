#pragma once

#include "util/filetypes/FileTypeImpl.h"

namespace Util {

// Index of an elementary stream kept beside a proxy: "ESIX" first.
class EsIndexFileTypeImpl : public FileTypeImpl
{
public:
    EsIndexFileTypeImpl();

    bool identify(const QByteArray &buffer) const override;
};

} // namespace Util
