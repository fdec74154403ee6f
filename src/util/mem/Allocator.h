#pragma once

#include <QString>

namespace Mem {

// What an allocator hands out and takes back. The third value belongs to the allocator.
struct Allocation
{
    Allocation() = default;
    Allocation(unsigned char *pointer, qint32 size, qint32 reserved)
        : pointer(pointer)
        , size(size)
        , reserved(reserved)
    {
    }

    unsigned char *pointer = nullptr;
    qint32 size = 0;
    qint32 reserved = 0;
};

class Allocator
{
public:
    explicit Allocator(const QString &name = QString())
        : m_name(name)
    {
    }
    virtual ~Allocator() = default;

    // A null pointer in the result means the bytes could not be had.
    virtual Allocation allocate(qint32 size) = 0;
    virtual void deallocate(const Allocation &allocation) = 0;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    QString m_name;
};

} // namespace Mem
