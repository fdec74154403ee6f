#pragma once

#include "services/rpc/Exception.h"

#include <QLoggingCategory>

namespace Ingest {

// Whether an answer of the ingest server is a refusal; a refusal is warned of under the label,
// in the caller's category.
template<typename Reply>
bool replyFailed(const QLoggingCategory &category, const Reply &reply, const char *label)
{
    try {
        reply.get();
        return false;
    } catch (const QRPC::Exception &e) {
        qCWarning(category) << label << e.type() << e.reason();
    }
    return true;
}

} // namespace Ingest
