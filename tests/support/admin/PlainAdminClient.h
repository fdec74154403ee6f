#pragma once

// The admin client on a loopback port over plain HTTP, one attempt per request.

#include "PlainServiceClient.h"

#include "services/admin/JSONClient.h"

namespace TestAdmin {

using PlainClient = TestHttp::PlainServiceClient<Admin::JSONClient>;

} // namespace TestAdmin
