#pragma once

// What the stub targets share: a stub whose calls are answered with the reply that the input
// holds, without a server, and whose signal decoder the target calls directly. A call must
// return or throw a QRPC::Exception.
#include "FuzzSupport.h"

#include "services/rpc/ClientObject.h"
#include "services/rpc/Exception.h"

#include <cstddef>
#include <cstdint>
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

// The first byte picks one of the calls, which gets the rest of the input as its reply
// payload, or, for the next signalChoices values, the signal decoder, which takes the rest as a
// signal packet. False, with nothing done, for the values after those.
template<typename Stub, size_t N>
bool callOrDecode(
    const uint8_t *data, size_t size, const std::function<void(Stub &)> (&calls)[N], int signalChoices = 256)
{
    static Harness<Stub> *const stub = new Harness<Stub>;
    if (size < 1)
        return true;
    const QByteArray rest = fuzzBytes(data, size, 1);
    if (data[0] < N)
        stub->callWith(rest, calls[data[0]]);
    else if (data[0] < N + size_t(signalChoices))
        stub->decode(rest);
    else
        return false;
    return true;
}

// A record that reads from the bytes, written and read again, is the same record.
template<typename T>
void roundTrip(const QByteArray &bytes)
{
    T value;
    if (!readStream(bytes, value))
        return;
    T again;
    check(readStream(streamed(value), again));
    check(again == value);
}

using RoundTrip = void (*)(const QByteArray &);

// As callOrDecode with 16 values for the signal decoder; the values after them pick a record
// type, read from the rest of the input.
template<typename Stub, size_t N, size_t R>
void callDecodeOrRoundTrip(
    const uint8_t *data, size_t size, const std::function<void(Stub &)> (&calls)[N], const RoundTrip (&records)[R])
{
    const size_t signalChoices = 16;
    if (!callOrDecode(data, size, calls, int(signalChoices)))
        records[(data[0] - N - signalChoices) % R](fuzzBytes(data, size, 1));
}

} // namespace StubFuzzing
