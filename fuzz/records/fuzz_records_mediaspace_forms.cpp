// Feeds fuzzed bytes to the readers of media spaces, mount points, media-space locations,
// proxy settings and proxy links, as the admin and metadata services and remote calls hand
// them over, and to the share lookup through a fuzzed mount table. The first byte picks the
// reader. Whatever was read writes a form that reads back to the same form; no location and no
// path resolved in a mounted share climbs out of its folder.
#include "RecordFuzzing.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/mediaspaces/MediaSpaceLocation.h"
#include "records/mediaspaces/MountPoint.h"
#include "records/mediaspaces/StorageCapabilities.h"
#include "records/proxies/ProxyData.h"
#include "records/proxies/ProxyLinkData.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

using RecordFuzzing::check;

QTemporaryDir *scratch = nullptr;

bool staysInside(const QString &path)
{
    return !path.startsWith(QLatin1Char('/')) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

void checkLocation(const Qorm::MediaSpaceLocation &location)
{
    check(staysInside(location.userFullPath()));
    check(!location.usernameForDatabase().split(QLatin1Char('/')).contains(QStringLiteral("..")));
}

void fuzzMediaSpace(const QVariant &value)
{
    using F = Qorm::SystemData;
    RecordFuzzing::jsonRoundTrip<Qorm::MediaSpaceData>(value,
        {0, F::DirtyOnly, F::ItemsCount | F::UserNames | F::InheritedUsers | F::Groups, F::UserEntries, F::Summary,
            F::MaskPasswords});
    Qorm::MediaSpaceData space;
    space.fromJSON(value);
    // Browse access never carries the storage's secrets, in any form.
    space.setUserAccessLevel(Qorm::AccessBrowse);
    for (int flags : {0, int(F::DirtyOnly), int(F::Summary)})
        check(!space.toJSON(flags).toMap().contains(QStringLiteral("credentials")));
    space.adaptCapabilitesForUser(Qorm::Features(0xFFFFF));
    space.getSpeedMetric();
    const Util::MountPoint mount(space);
    check(Util::MountPoint(space) == mount);
    mount.isValidDirectory(space.defaultDirectory(Qorm::MXFOpAtom), Qorm::MXFOpAtom);
}

void fuzzLocationTexts(const QByteArray &bytes)
{
    const QStringList parts = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    const QString name = parts.value(0);
    const QString path = parts.value(1);
    const auto structure = Qorm::MediaSpaceData::MediaSpaceStructureType(bytes.isEmpty() ? 0 : bytes.at(0) % 14);
    checkLocation(Qorm::MediaSpaceLocation::fromStorageLocalPath(path));
    checkLocation(Qorm::MediaSpaceLocation::fromKebLocalPath(path));
    checkLocation(Qorm::MediaSpaceLocation::fromSpaceNameAndTopLevelPath(name, path));
    checkLocation(Qorm::MediaSpaceLocation::fromSpaceTypeAndTopLevelPath(structure, name, path));
    checkLocation(Qorm::MediaSpaceLocation::fromSpaceTypeAndStorageLocalPath(structure, name, path));
    const Qorm::MediaSpaceLocation view
        = Qorm::MediaSpaceLocation::fromSpaceTypeAndUserViewOfPath(structure, name, parts.value(2), path);
    checkLocation(view);
    view.toTopLevelPath(structure);
    view.userFullPath(parts.value(2));
    view.baseName();
    Util::_isValidDirectory(path, structure, Qorm::Wrapper(bytes.size() % 13));
}

void fuzzLocationData(const QVariant &value)
{
    Qorm::MediaSpaceLocationData data;
    data.fromJSON(value);
    const Qorm::MediaSpaceLocation location(data);
    checkLocation(location);
    Qorm::MediaSpaceLocationData again;
    again.fromJSON(data.toJSON(1));
    check(again.mediaSpaceName == data.mediaSpaceName && again.userPath == data.userPath);
}

// The fuzzed text as the mount table, and a fuzzed path resolved in the share it mounts.
void fuzzMountTable(const QByteArray &bytes)
{
    const QString table = scratch->filePath(QStringLiteral("mountinfo"));
    QFile file(table);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
    file.close();
    Settings::instance()->setValue(Settings::Key("mediaspaces/mount-table"), table, Settings::MemoryStore);
    Settings::instance()->setValue(
        Settings::Key("mediaspaces/mount-root"), scratch->filePath(QStringLiteral("none")), Settings::MemoryStore);
    Qorm::SMBCredentials smb;
    smb.share = QStringLiteral("media");
    const Util::MountPoint mount(QStringLiteral("Space"), smb);
    QDir folder;
    if (!mount.isLocallyMounted(&folder))
        return;
    const QString root = QDir::cleanPath(folder.absolutePath());
    const QString resolved = mount.absoluteFilePath(QString::fromUtf8(bytes.right(16)));
    check(resolved.isEmpty() || resolved == root || resolved.startsWith(root.endsWith('/') ? root : root + '/'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(RecordFuzzing::quiet);
    scratch = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = fuzzBytes(data, size, 1);
    const auto json = [&rest] { return JSON::JSONToVariant(rest); };
    const auto *bytes = reinterpret_cast<const uint8_t *>(rest.constData());
    switch (data[0] % 13) {
    case 0:
        fuzzMediaSpace(json());
        break;
    case 1:
        RecordFuzzing::plainRoundTrip<Util::MountPoint>(json(), Qorm::SystemData::MaskPasswords);
        break;
    case 2:
        RecordFuzzing::streamRoundTrip<Util::MountPoint>(bytes, size_t(rest.size()));
        break;
    case 3:
        fuzzLocationTexts(rest);
        break;
    case 4:
        fuzzLocationData(json());
        break;
    case 5: {
        Qorm::MediaSpaceLocation location;
        if (RecordFuzzing::readStream(rest, location))
            checkLocation(location);
        break;
    }
    case 6:
        RecordFuzzing::plainRoundTrip<Qorm::ProxyData>(json(), 0);
        break;
    case 7:
        RecordFuzzing::streamRoundTrip<Qorm::ProxyData>(bytes, size_t(rest.size()));
        break;
    case 8:
        RecordFuzzing::plainRoundTrip<Qorm::ProxyLinkData>(json(), 0);
        break;
    case 9:
        RecordFuzzing::plainRoundTrip<Qorm::ClipLocation>(json(), 0);
        break;
    case 10:
        RecordFuzzing::plainRoundTrip<Qorm::ClipProxyLinkData>(json(), 0);
        break;
    case 11:
        fuzzMountTable(rest);
        break;
    default: {
        Qorm::StorageCapabilities report({}, false, false);
        const QVariant before = report.toJSON();
        report.fromJSON(json());
        check(report.toJSON() == before);
        break;
    }
    }
    return 0;
}
