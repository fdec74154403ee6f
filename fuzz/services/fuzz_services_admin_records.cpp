// Reads fuzzed JSON as the admin service's plain records: login results, tokens, login and
// logout requests, notifications, channel use, client packages, backup schedules and jobs. The
// first byte picks the record, the rest is the JSON. Whatever a record read, its JSON form reads
// back to a record that writes the same form again, and no debug form shows a password.
#include "FuzzSupport.h"

#include "records/storage/DaemonConfigurationJob.h"
#include "services/admin/AdminLoginToken.h"
#include "services/admin/ChannelUse.h"
#include "services/admin/ClientPackage.h"
#include "services/admin/DatabaseBackupData.h"
#include "services/admin/NotificationData.h"
#include "services/admin/UserLoginRequest.h"
#include "services/admin/UserLoginResult.h"
#include "services/admin/UserLogoutRequest.h"
#include "util/json/JSON.h"

#include <QDebug>

#include <cstdint>

namespace {

const QString planted = QStringLiteral("fuzz-secret-\u00e9");

// Read, written, read into a fresh record and written again: the two forms agree. The first
// reading may hold what a form does not keep (milliseconds, letter case), so the written forms
// are compared, not the records.
template<typename Record, typename Read>
void roundTrip(const QVariant &value, Read read)
{
    Record first;
    if (!read(first, value))
        return;
    const QByteArray written = JSON::VariantToJSON(first.toJSON());
    Record second;
    check(read(second, JSON::JSONToVariant(written)));
    const QByteArray again = JSON::VariantToJSON(second.toJSON());
    Record third;
    check(read(third, JSON::JSONToVariant(again)));
    check(JSON::VariantToJSON(third.toJSON()) == again);
}

template<typename Record>
bool plainRead(Record &record, const QVariant &value)
{
    return record.fromJSON(value);
}

template<typename Record>
void checkDebugForm(Record record)
{
    record.password = planted;
    QString text;
    QDebug(&text) << record;
    check(!text.contains(planted));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QVariant value = JSON::JSONToVariant(fuzzBytes(data, size, 1));
    switch (data[0] % 10) {
    case 0:
        roundTrip<Qorm::UserLoginResult>(value, plainRead<Qorm::UserLoginResult>);
        break;
    case 1: {
        roundTrip<Qorm::AdminLoginToken>(value, plainRead<Qorm::AdminLoginToken>);
        Qorm::AdminLoginToken token;
        token.fromJSON(value);
        checkDebugForm(token);
        break;
    }
    case 2: {
        roundTrip<Qorm::UserLoginRequest>(value, plainRead<Qorm::UserLoginRequest>);
        Qorm::UserLoginRequest request;
        request.fromJSON(value);
        check(request.lease == -1 || request.lease > 0);
        checkDebugForm(request);
        break;
    }
    case 3:
        roundTrip<Qorm::UserLogoutRequest>(value, plainRead<Qorm::UserLogoutRequest>);
        break;
    case 4:
        roundTrip<Admin::NotificationData>(value, plainRead<Admin::NotificationData>);
        break;
    case 5: {
        roundTrip<Admin::ServerChannelUse>(value, plainRead<Admin::ServerChannelUse>);
        Admin::ServerChannelUse use;
        use.fromJSON(value);
        for (int channel : use.usedChannels())
            check(channel > 0 && !use.usedBy(channel).isEmpty());
        for (int channel : use.unusedChannels())
            check(channel > 0 && use.usedBy(channel).isEmpty());
        break;
    }
    case 6:
        roundTrip<Admin::ChannelUse>(value, plainRead<Admin::ChannelUse>);
        break;
    case 7:
        roundTrip<Qorm::ClientPackage>(value, plainRead<Qorm::ClientPackage>);
        break;
    case 8:
        roundTrip<Qorm::DatabaseBackupData>(value, [](Qorm::DatabaseBackupData &schedule, const QVariant &v) {
            QString error;
            const bool read = schedule.fromJSON(v, error);
            check(read == error.isEmpty());
            return read;
        });
        break;
    default:
        roundTrip<Qorm::DaemonConfigurationJob>(value, plainRead<Qorm::DaemonConfigurationJob>);
        break;
    }
    return 0;
}
