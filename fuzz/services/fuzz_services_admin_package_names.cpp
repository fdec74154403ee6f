// Describes client packages by fuzzed file names. A package keeps its name as given, names a
// platform of the known set when it names one at all, and its JSON form reads back to the same
// package.
#include "FuzzSupport.h"

#include "services/admin/ClientPackage.h"
#include "util/json/JSON.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(fuzzBytes(data, size));
    const Qorm::ClientPackage package(name);
    check(package.fileName == name);
    static const QStringList platforms {QString(), QStringLiteral("windows"), QStringLiteral("mac"),
        QStringLiteral("linux"), QStringLiteral("independent")};
    check(platforms.contains(package.platform));
    check(package.isValid() == (package.product != Qorm::AppNone));
    const QByteArray written = JSON::VariantToJSON(package.toJSON());
    Qorm::ClientPackage back;
    back.fromJSON(JSON::JSONToVariant(written));
    check(JSON::VariantToJSON(back.toJSON()) == written);
    return 0;
}
