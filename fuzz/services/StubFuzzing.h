#pragma once

// What the stub targets share: a stub whose calls are answered with the reply that the input
// holds, without a server, and whose signal decoder the target calls directly. A call must
// return or throw a QRPC::Exception.
#include "FuzzSupport.h"

#include "services/rpc/ClientObject.h"
#include "services/rpc/Exception.h"

#include <functional>

namespace StubFuzzing {

template<typename Stub>
class Harness : public Stub
{
public:
    // Makes the call with the reply; only RPC exceptions may come out of it.
    void callWith(const QByteArray &reply, const std::function<void(Stub &)> &call)
    {
        m_reply = reply;
        try {
            call(*this);
        } catch (const QRPC::Exception &) {
        }
    }

    void decode(const QByteArray &payload) { Stub::doSignalFromServer(payload); }

protected:
    QByteArray exchange(const char *, const QByteArray &request) const override
    {
        // The request is built whole: a method index first.
        check(request.size() >= 4);
        return m_reply;
    }

private:
    QByteArray m_reply;
};

} // namespace StubFuzzing
