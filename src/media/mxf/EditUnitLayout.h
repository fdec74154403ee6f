#pragma once

#include "media/mxf/IndexEntries.h"

#include <QList>

namespace Mxf {

class File;

// Where the components of one edit unit lie: each starts in a slice, at a byte offset from the
// start of that slice.
class EditUnitLayout
{
public:
    virtual ~EditUnitLayout() = default;
    virtual int componentCount() const = 0;
    virtual int sliceNum(int component) const = 0;
    virtual long long delta(int component) const = 0;
};

// An edit unit of one component, indexed without delta entries.
class SingleComponentEditUnitLayout : public EditUnitLayout
{
public:
    int componentCount() const override { return 1; }
    int sliceNum(int) const override { return 0; }
    long long delta(int) const override { return 0; }
};

// The layout that the delta entries of an index table segment give.
class IndexedEditUnitLayout : public EditUnitLayout
{
public:
    explicit IndexedEditUnitLayout(const QList<DeltaEntry> &deltas)
        : m_deltas(deltas)
    {
    }
    int componentCount() const override { return m_deltas.size(); }
    // A component outside the list lies at the start of slice 0.
    int sliceNum(int component) const override;
    long long delta(int component) const override;

private:
    QList<DeltaEntry> m_deltas;
};

// The layout learnt from the KLV items of the first edit unit, for files that index a system
// item and essence as one component.
class ParsedEditUnitLayout : public EditUnitLayout
{
public:
    // Every item that starts from start up to, not including, end is a component.
    ParsedEditUnitLayout(File *file, long long start, long long end);
    int componentCount() const override { return m_deltas.size(); }
    int sliceNum(int) const override { return 0; }
    long long delta(int component) const override;

private:
    QList<long long> m_deltas;
};

} // namespace Mxf
