#pragma once

#include "TestHttpServer.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

// An odd reply of the admin stand-in in the form the client asked for: a JSON text, or what it
// decodes to as a data stream; bytes that decode to nothing (and raw ones) go as they are.
inline TestHttp::Reply oddAdminReply(
    const TestHttp::Request &request, const QByteArray &body, bool raw, int status = 200)
{
    if (!request.header("Accept").contains(Util::QVariantContentType))
        return TestHttp::Reply::json(body, status);
    const QVariant value = raw ? QVariant() : JSON::JSONToVariant(body);
    return TestHttp::Reply::text(
        status, value.isValid() ? Util::qvariantToByteArray(value) : body, Util::QVariantContentType);
}
