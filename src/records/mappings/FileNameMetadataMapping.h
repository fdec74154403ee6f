#pragma once

#include "records/mappings/MetadataMapping.h"

namespace Qorm {

// A mapping that takes metadata from the tokens of an asset's file name: one field mapping per
// token of the sample name, matched by the token's position from 1.
class FileNameMetadataMapping : public MetadataMapping
{
public:
    FileNameMetadataMapping();
    // Never fails.
    QString import(const QStringList &customFieldNames) override;
};

// A mapping that takes metadata from the folders of an asset's path: one field mapping per
// level of the sample path below its volume, matched by a pattern with "?" at that level and
// "*" at every other.
class FilePathMetadataMapping : public MetadataMapping
{
public:
    FilePathMetadataMapping();
    // Never fails; a path without levels gives no field mappings.
    QString import(const QStringList &customFieldNames) override;
};

} // namespace Qorm
