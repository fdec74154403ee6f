#pragma once

#include "util/filetypes/FileTypeImpl.h"

namespace Util {

// The kind of no known file: ambiguous, refined against every specific kind.
class NullFileTypeImpl : public FileTypeImpl
{
public:
    NullFileTypeImpl();

    bool isNull() const override;
    bool isAmbiguous() const override;
    QList<const FileTypeImpl *> moreSpecificTypes() const override;
};

} // namespace Util
