#pragma once

#include "util/mem/SectionBase.h"

namespace Mem {

class ConstSection;

// A writable view of a span of a block; a small value, copied freely.
class Section : public SectionCuts<Section>
{
public:
    Section() = default;
    Section(const QWeakPointer<Block> &block, const Span &span);
    Section(const QWeakPointer<Block> &block, const Span &span, InsideBlock inside)
        : SectionCuts(block, span, inside)
    {
    }

    // Valid only while some BlockRef holds the block.
    void *startPtr() const;
    char *charPtr() const { return static_cast<char *>(startPtr()); }
    unsigned char *ucharPtr() const { return static_cast<unsigned char *>(startPtr()); }
    uint8_t *uint8Ptr() const { return static_cast<uint8_t *>(startPtr()); }
    uint16_t *uint16Ptr() const { return static_cast<uint16_t *>(startPtr()); }
    uint32_t *uint32Ptr() const { return static_cast<uint32_t *>(startPtr()); }
    int16_t *int16Ptr() const { return static_cast<int16_t *>(startPtr()); }
    quint8 *quint8Ptr() const { return static_cast<quint8 *>(startPtr()); }

    void fillWithZeros() const;
    void fillWithChar(char c) const;
    // Copies the source when the sizes are equal; otherwise warns and copies nothing.
    void setFrom(const ConstSection &source) const;
    // Copies as much of the source as fits at the start of this section.
    void setPartialFrom(const ConstSection &source) const;

private:
    void fill(char c) const;
};

} // namespace Mem
