#pragma once

#include "LibraryLogging.h"
#include "services/rpc/Exception.h"

namespace Ingest {

// Whether an answer of the ingest server is a refusal; a refusal is warned of under the label.
template<typename Reply>
bool replyFailed(const Reply &reply, const char *label)
{
    try {
        reply.get();
        return false;
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << label << e.type() << e.reason();
    }
    return true;
}

} // namespace Ingest
