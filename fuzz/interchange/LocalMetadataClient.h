#pragma once

// The metadata client of the fuzz targets: the local server's port on the loopback address over
// plain HTTP, one attempt per request.

#include "PlainServiceClient.h"

#include "services/metadata/JSONClient.h"

using LocalMetadataClient = TestHttp::PlainServiceClient<Metadata::JSONClient>;
