#pragma once

namespace Http {

// The scheme a client speaks.
enum ConnectionMode { HTTP = 0, HTTPS = 1 };

} // namespace Http
