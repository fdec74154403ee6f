#pragma once

#include "records/ingestserver/AcquiredSource.h"
#include "records/ingestserver/JobDescription.h"
#include "records/ingestserver/Source.h"
#include "services/rpc/Wire.h"

// The ingest records whose lists the stubs read with the records' own list readers: the same
// readers as for settings values, their counts bounded by the bytes left.
namespace QRPC::Wire {

template<>
struct HasOwnListReader<Ingest::Source> : std::true_type
{
};

template<>
struct HasOwnListReader<Ingest::AcquiredSource> : std::true_type
{
};

template<>
struct HasOwnListReader<Ingest::JobDescription> : std::true_type
{
};

} // namespace QRPC::Wire
