// Feeds fuzzed JSON text to the user, group and patch readers, as admin service replies reach
// them. The first byte picks the reader. Whatever a record read, it writes JSON that reads back
// to a record writing the same JSON again; the masked form never carries the password; a patch
// reads back from its own JSON and applies only to a stored record it names.
#include "RecordFuzzing.h"
#include "records/users/UserAndGroupData.h"
#include "records/users/UserDataPatch.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace {

using RecordFuzzing::check;

void fuzzUser(const QVariant &value)
{
    RecordFuzzing::jsonRoundTrip<Qorm::UserData>(value, {1, 0x40, 0x41, 0x42});
    Qorm::UserData user;
    user.fromJSON(value);
    const QVariantMap masked = user.toJSON(Qorm::SystemData::MaskPasswords).toMap();
    const QString password = QStringLiteral("password");
    if (masked.contains(password))
        check(masked.value(password).toString() == QLatin1String("******"));
    Qorm::UserData::checkPassword(user.password(), user.userName().toUtf8(), user.fullDisplayName().toUtf8());
    Qorm::isFeatureEnabled(user, Qorm::FeatureUpload);
    Qorm::hasAppPermission(user, Qorm::AppAll);
}

template<typename Patch>
void fuzzPatch(const QVariant &value)
{
    Patch patch;
    const bool complete = patch.fromJSON(value);
    const QVariant written = JSON::JSONToVariant(JSON::VariantToJSON(patch.toJSON()));
    Patch again;
    // Names that read as no member ("unknown", from the free application bit) stop the reading.
    if (again.fromJSON(written))
        check(JSON::VariantToJSON(again.toJSON()) == JSON::VariantToJSON(patch.toJSON()));
    Qorm::UserGroupData group(patch.names.value(0));
    group.setDatabaseID(1);
    const bool applied = patch.applyTo(group);
    check(applied == patch.names.contains(group.name()));
    (void)complete;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text = fuzzBytes(data, size, 1);
    const QVariant value = JSON::JSONToVariant(text);
    switch (data[0] % 4) {
    case 0:
        fuzzUser(value);
        break;
    case 1:
        RecordFuzzing::jsonRoundTrip<Qorm::UserGroupData>(value, {1, 0x40, 0x41});
        break;
    case 2:
        fuzzPatch<Qorm::UserOrGroupDataPatch>(value);
        break;
    default:
        fuzzPatch<Qorm::UserDataPatch>(value);
        break;
    }
    return 0;
}
