/*
 * Writes into a block that is watched only weakly. Each write locks the block into a local strong
 * reference first, so the block cannot be freed halfway, and warns when it is already gone.
 */
#include "util/mem/Section.h"
#include "LibraryLogging.h"

#include "util/mem/ConstSection.h"

#include <QDebug>

#include <cstring>

namespace Mem {

Section::Section(const QWeakPointer<Block> &block, const Span &span)
    : SectionCuts(block, span)
{
}

void *Section::startPtr() const
{
    // This reference ends with the call, so the returned pointer stays valid only while somebody
    // else holds the block.
    QSharedPointer<Block> holder;
    unsigned char *start = lockedStart(holder);
    // Tests the holder and not the pointer, because a living block may have a null start.
    if (!holder) {
        qCWarning(lcLibrary) << "Mem::Section: attempt to write deleted memory";
        return nullptr;
    }
    return start;
}

void Section::fill(char c) const
{
    QSharedPointer<Block> holder;
    unsigned char *start = lockedStart(holder);
    if (!holder) {
        qCWarning(lcLibrary) << "Mem::Section: attempt to write deleted memory";
        return;
    }
    if (start && size() > 0)
        memset(start, c, size_t(size()));
}

void Section::fillWithZeros() const
{
    fill(0);
}

void Section::fillWithChar(char c) const
{
    fill(c);
}

void Section::setFrom(const ConstSection &source) const
{
    if (size() != source.size()) {
        qCWarning(lcLibrary) << "Mem::Section::setFrom - sizes don't match" << size() << source.size();
        return;
    }
    QSharedPointer<Block> targetHolder;
    unsigned char *target = lockedStart(targetHolder);
    // No return here, so a missing source is reported as well; the copy below needs both pointers.
    if (!targetHolder)
        qCWarning(lcLibrary) << "Mem::Section: attempt to write deleted memory";
    QSharedPointer<Block> sourceHolder;
    const unsigned char *from = source.lockedStart(sourceHolder);
    if (!sourceHolder)
        qCWarning(lcLibrary) << "Mem::SectionBase: attempt to read deleted memory";
    if (target && from && size() > 0)
        memmove(target, from, size_t(size())); // the two may overlap within one block
}

void Section::setPartialFrom(const ConstSection &source) const
{
    qint32 n = source.size();
    if (size() < n) {
        qCWarning(lcLibrary) << "Mem::Section::setPartialFrom - truncating" << source.size() << "to fit" << size();
        n = size();
    }
    // Both sides are cut to n, which meets setFrom's demand for equal sizes. A 10-byte source
    // fills a 6-byte target with its first 6 bytes; a 4-byte source leaves the target's last 2
    // untouched.
    left(n).setFrom(source.left(n));
}

} // namespace Mem
