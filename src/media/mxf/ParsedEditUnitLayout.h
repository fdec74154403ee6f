#pragma once

#include "media/mxf/EditUnitLayout.h"

#include <QList>

namespace Mxf {

class File;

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
