#pragma once

#include "records/mappings/MetadataMapping.h"

namespace Qorm {

// A mapping filled from an exported mapping's JSON: takes over its settings and field mappings
// (as new records, under this mapping's identity) and drops targets its validation rejects.
class JSONMetadataMapping : public MetadataMapping
{
public:
    explicit JSONMetadataMapping(AssetIO::ImportExportFormat format);
    QString import(const QStringList &customFieldNames) override;
};

// Media containers cannot be sampled: their import always refuses.
class MXFMetadataMapping : public MetadataMapping
{
public:
    MXFMetadataMapping();
    QString import(const QStringList &customFieldNames) override;
};

class R3DMetadataMapping : public MetadataMapping
{
public:
    R3DMetadataMapping();
    QString import(const QStringList &customFieldNames) override;
};

} // namespace Qorm
