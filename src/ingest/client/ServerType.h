#pragma once

namespace Ingest {

// The kind of server an ingest client talks to; it chooses the scheme and port, and the reply
// form of the output-format list.
enum ServerType : int {
    IngestServer = 0, // HTTPS, port 12114
    TovaxServer = 1, // HTTP, port 12111
    TranscodeServer = 2, // HTTPS, port 12184
};

} // namespace Ingest
