#pragma once

#include "util/binary/IffBase.h"

namespace Binary {

// IFF files (AIFF): a top-level "FORM" chunk.
class Iff : public IffBase
{
public:
    explicit Iff(const Reader &reader)
        : IffBase(reader)
    {
    }
    QByteArray expectedRootChunkType() const override { return QByteArrayLiteral("FORM"); }
};

} // namespace Binary
