#pragma once

#include "util/filetypes/FileTypeImpl.h"

namespace Util {

// The Finder's folder-view store: "Bud1" at byte 4.
class DSStoreFileTypeImpl : public FileTypeImpl
{
public:
    DSStoreFileTypeImpl();

    bool identify(const QByteArray &buffer) const override;
};

} // namespace Util
