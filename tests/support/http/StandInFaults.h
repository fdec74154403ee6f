#pragma once

// The fault switches the service stand-ins share, applied to the reply a stand-in made.

#include "TestHttpServer.h"

namespace TestHttp {

// The reply later by delayMs; cut half-way through its body (with its status) while cutReplies,
// counted down here, lasts.
inline Reply withStandInFaults(Reply reply, int delayMs, int &cutReplies)
{
    if (delayMs > 0)
        reply.withDelay(delayMs);
    if (cutReplies <= 0)
        return reply;
    --cutReplies;
    Reply cut = Reply::closeMidReply(reply.body.isEmpty() ? QByteArray("{}") : reply.body);
    cut.status = reply.status;
    return cut;
}

} // namespace TestHttp
