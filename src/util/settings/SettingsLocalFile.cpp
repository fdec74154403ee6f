// The local settings file: installing it at creation, version migration and the dump.

#include "LibraryLogging.h"
#include "util/app/Build.h"
#include "util/app/Version.h"
#include "util/settings/Settings.h"
#include "util/settings/SettingsImpl.h"
#include "util/settings/SettingsStore.h"
#include "util/unix/Privilege.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSettings>

#include <sys/stat.h>

namespace {

const char organization[] = "qorm";

// Creates the folders of a path that are missing, each readable by its owner only.
void makePrivateFolder(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path)
        makePrivateFolder(parent);
    ::mkdir(QFile::encodeName(path).constData(), 0700);
}

} // namespace

void Settings::installLocalStore()
{
    const QString explicitFile = SettingsImpl::confFile();
    if (!explicitFile.isEmpty()) {
        qCDebug(lcLibrary) << "Using explicit path:" << explicitFile;
        setStore(LocalStore, new SettingsStore(explicitFile));
    } else {
        const QString userFolder = SettingsStore::userFolder();
        const QString application = QCoreApplication::applicationName();

        // QSettings keeps its lock file beside the file it guards.
        const QString lockFile = userFolder + QLatin1Char('/') + QLatin1String(organization) + QLatin1Char('/')
            + application + QStringLiteral(".conf.lock");
        const QFileInfo lockInfo(lockFile);
        if (lockInfo.exists() && lockInfo.size() == 0) {
            qCWarning(lcLibrary) << "Settings: removing empty lock file" << lockFile;
            QFile::remove(lockFile);
        }

        const QString savedOrganization = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(QLatin1String(organization));

        makePrivateFolder(userFolder + QLatin1Char('/') + QLatin1String(organization));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, SettingsStore::systemFolder());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userFolder);

        setStore(LocalStore, new SettingsStore(QCoreApplication::organizationName(), application));
        QCoreApplication::setOrganizationName(savedOrganization);
    }

    qCDebug(lcLibrary) << "Using local settings:" << storeFile(LocalStore);

    migrate();
    flush();
    dump();
}

void Settings::migrate()
{
    static const Key buildKey("build", Key::Reset);
    static const Key versionKey("version", Key::Reset);

    QMutexLocker lock(&SettingsImpl::mutex());
    const bool reset = SettingsImpl::resetOnVersionChange();
    qCDebug(lcLibrary) << "Settings::migrate:" << (reset ? "true" : "false");

    const Version release = Build::releaseID();
    const QString storedBuild = value(buildKey, QVariant(), DefaultStore).toString();
    const QString runningBuild = Build::buildID();
    if (!storedBuild.isEmpty() && storedBuild != runningBuild)
        qCDebug(lcLibrary) << "build changed from" << storedBuild << "to" << runningBuild;

    if (Util::have_root_privileges())
        qCCritical(lcLibrary)
            << "Settings:: process has root privileges - .conf file might end up being owned by root!!!";

    if (reset) {
        Version stored;
        const QString storedText = value(versionKey, QVariant(), DefaultStore).toString();
        if (!storedText.isEmpty())
            stored = Version::fromString(storedText);

        if (stored == Version() || release != stored) {
            qCDebug(lcLibrary) << "version changed from" << stored << "to" << release << "- clearing settings.";
            QMap<Key, QVariant> kept;
            const QStringList keepList = SettingsImpl::keepList();
            for (const QString &path : keepList) {
                const Key key(path, Key::Reset);
                const QVariant saved = value(key, QVariant(), DefaultStore);
                if (saved.isValid())
                    kept.insert(key, saved);
            }
            clear();
            for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
                setValue(it.key(), it.value(), DefaultStore, Plain);
        }
    }

    setValue(versionKey, release.toString(Version::All), DefaultStore, Plain);
    setValue(buildKey, runningBuild, DefaultStore, Plain);
}

void Settings::dump()
{
    QMutexLocker lock(&SettingsImpl::mutex());
    const QString fileName = storeFile(LocalStore);
    if (!store(LocalStore))
        return;

    QDebug out = QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC)
                     .debug(lcLibrary())
                     .noquote()
                     .nospace();
    QFile file(fileName);
    if (!file.exists()) {
        out << "Local Settings (" << fileName << ") - file does not exist";
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        out << "Local Settings (" << fileName << ") - could not open";
        return;
    }
    if (file.size() == 0) {
        out << "Local Settings (" << fileName << ") - empty";
        return;
    }

    // Encoded values are shown only up to their marker; secrets written in plain (by hand, or
    // by an older version) are not shown at all.
    const QString marker = SettingsImpl::base64Marker();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const int at = line.indexOf(marker);
        const int eq = line.indexOf(QLatin1Char('='));
        if (at >= 0)
            line.truncate(at + marker.size());
        else if (eq > 0 && isSecretKeyName(line.left(eq).trimmed()))
            line = line.left(eq + 1) + QStringLiteral("******");
    }
    out << "Local Settings (" << fileName << "):\n\n" << lines.join(QLatin1Char('\n')) << "\n\n";
}
