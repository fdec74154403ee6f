#pragma once

#include "util/json/JSON.h"
#include "util/rest/JSONClient.h"
#include "util/rest/JSONClientLastError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Qorm {

// The stored record a reply carries, read over `stored` (a fresh record, or a copy of the
// caller's to keep what the reply leaves out): it replaces the caller's record only when the
// reply is a JSON object that reads as a valid record. Anything else (an HTML page, an empty
// body, an error object) keeps the caller's record and fails with "Invalid reply".
template<class Record>
bool takeStoredRecord(Util::JSONClientLastError &scope, const QByteArray &reply, Record &record, Record stored)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.type() != QVariant::Map || Util::JSONClient::isErrorReply(reply) || !stored.fromJSON(value)
        || !stored.isValid()) {
        scope.set(QStringLiteral("Invalid reply"));
        return false;
    }
    record = stored;
    return true;
}

} // namespace Qorm
