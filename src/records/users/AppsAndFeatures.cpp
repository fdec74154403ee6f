#include "records/users/AppsAndFeatures.h"
#include "LibraryLogging.h"

#include "util/settings/Settings.h"

#include <QDataStream>
#include <QDebug>

namespace Qorm {

namespace {

// Registered before main, so variants, queued signals and streams know the four types.
const int appAndFeatureMetaTypeIds = [] {
    qRegisterMetaType<App>("Qorm::App");
    qRegisterMetaTypeStreamOperators<App>("Qorm::App");
    qRegisterMetaType<Apps>("Qorm::Apps");
    qRegisterMetaTypeStreamOperators<Apps>("Qorm::Apps");
    qRegisterMetaType<Feature>("Qorm::Feature");
    qRegisterMetaTypeStreamOperators<Feature>("Qorm::Feature");
    qRegisterMetaType<Features>("Qorm::Features");
    qRegisterMetaTypeStreamOperators<Features>("Qorm::Features");
    return 0;
}();

struct AppNames
{
    App app;
    const char *internalName;
    const char *userName;
};

// In ascending value order, the order of every name list.
const AppNames appNames[] = {
    {AppNone, "none", "none"},
    {AppBrowse, "browse", "Browse"},
    {AppControl, "control", "Control"},
    {AppZuredi, "zuredi", "Zuredi"},
    {AppAutomation, "automation", "Automation"},
    {AppPelorin, "pelorin", "Pelorin"},
    {AppPanel, "panel", "Panel"},
    {AppStory, "story", "Edit"},
    {AppIngest, "ingest", "Ingest"},
    {AppInternal, "internal", "Internal"},
    {AppMos, "mos", "MOS"},
    {AppStudio, "studio", "Studio"},
    {AppConnect, "connect", "Connect"},
    {AppAll, "all", "all"},
};

const char unknownName[] = "unknown";
const char legacyPanelName[] = "premiere_panel";

const Settings::Key defaultUserFeaturesKey("default-user-features");

// The containment rule of every name list and rights test.
bool contains(qint32 set, qint32 member)
{
    if (member == 0)
        return set == 0;
    return (member & ~set) == 0;
}

const QMap<App, QString> &appMap()
{
    static const QMap<App, QString> map = buildAppMap();
    return map;
}

const QMap<Feature, QString> &featureMap()
{
    // Function-local statics are built once, also when threads make their first call together.
    static const QMap<Feature, QString> map = [] {
        QMap<Feature, QString> names;
        names.insert(FeatureNone, QStringLiteral("none"));
        names.insert(FeatureIngest, QStringLiteral("ingest"));
        names.insert(FeatureScheduling, QStringLiteral("scheduling"));
        names.insert(FeatureDevices, QStringLiteral("devices"));
        names.insert(FeatureMetaDataWrites, QStringLiteral("meta_data_writes"));
        names.insert(FeatureKebFileRestore, QStringLiteral("keb_file_restore"));
        names.insert(FeatureDeleteOwnFiles, QStringLiteral("delete_own_files"));
        names.insert(FeatureDeleteAllFiles, QStringLiteral("delete_all_files"));
        names.insert(FeatureScan, QStringLiteral("scan"));
        names.insert(FeatureUpdateAllMetaData, QStringLiteral("update_all_meta_data"));
        names.insert(FeatureUpdateAvidPmr, QStringLiteral("update_avid_pmr"));
        names.insert(FeatureUpload, QStringLiteral("upload"));
        names.insert(FeatureDownload, QStringLiteral("download"));
        names.insert(FeatureCreateProjects, QStringLiteral("create_projects"));
        names.insert(FeatureCreateDiskFolders, QStringLiteral("create_disk_folders"));
        names.insert(FeatureMulticam, QStringLiteral("multicam"));
        names.insert(FeatureExpedat, QStringLiteral("expedat"));
        names.insert(FeatureStoryLocalExport, QStringLiteral("story_local_export"));
        names.insert(FeatureEditingProxyAccess, QStringLiteral("editing_proxy_access"));
        return names;
    }();
    return map;
}

// The member named, walking the table in ascending value order; found tells whether one was.
template<typename Member>
Member memberNamed(const QMap<Member, QString> &map, const QString &name, bool *found)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value() == name) {
            *found = true;
            return it.key();
        }
    }
    *found = false;
    return Member(0);
}

template<typename Member>
QStringList containedNames(const QMap<Member, QString> &map, qint32 set)
{
    QStringList names;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (contains(set, it.key()))
            names << it.value();
    }
    return names;
}

template<typename Member>
qint32 setFromNames(const QMap<Member, QString> &map, const QStringList &names, const char *warning)
{
    qint32 set = 0;
    for (const QString &name : names) {
        bool found = false;
        const Member member = memberNamed(map, name, &found);
        if (!found) {
            qCWarning(lcLibrary) << warning << name;
            continue;
        }
        set |= member;
    }
    return set;
}

template<typename Value>
QDataStream &writeInt(QDataStream &stream, Value value)
{
    return stream << qint32(value);
}

template<typename Value>
QDataStream &readInt(QDataStream &stream, Value &value)
{
    qint32 raw = 0;
    stream >> raw;
    value = Value(raw);
    return stream;
}

} // namespace

QMap<App, QString> buildAppMap()
{
    QMap<App, QString> map;
    for (const AppNames &names : appNames)
        map.insert(names.app, QString::fromLatin1(names.internalName));
    return map;
}

QString appToInternalName(App app)
{
    return appMap().value(app, QString::fromLatin1(unknownName));
}

App internalNameToApp(const QString &name)
{
    if (name == QLatin1String(legacyPanelName))
        return AppPanel;
    bool found = false;
    const App app = memberNamed(appMap(), name, &found);
    if (!found)
        qCWarning(lcLibrary) << "internalNameToMap: unknown App:" << name;
    return app;
}

QStringList appsToInternalNames(Apps apps)
{
    return containedNames(appMap(), qint32(apps));
}

Apps appsFromInternalNames(const QStringList &names)
{
    return Apps(setFromNames(appMap(), names, "Qorm::appsFromInternalNames: unknown app:"));
}

QString appUserName(App app)
{
    for (const AppNames &names : appNames) {
        if (names.app == app)
            return QString::fromLatin1(names.userName);
    }
    return QString::fromLatin1(unknownName);
}

QList<App> allApps()
{
    return {AppBrowse, AppControl, AppZuredi, AppAutomation, AppPelorin, AppPanel, AppStory, AppIngest, AppMos};
}

Apps defaultApps()
{
    return Apps(AppBrowse | AppZuredi | AppAutomation | AppPelorin | AppPanel | AppStory | AppIngest);
}

Apps defaultGroupApps()
{
    return Apps();
}

Apps adminApps()
{
    return Apps(AppBrowse | AppControl | AppZuredi | AppAutomation | AppPelorin | AppPanel | AppStory);
}

QList<App> decomposeApps(Apps apps)
{
    QList<App> members;
    for (App app : allApps()) {
        if (contains(qint32(apps), app))
            members << app;
    }
    return members;
}

QMap<Feature, QString> getFeaturesMap()
{
    return featureMap();
}

QString featureToString(Feature feature)
{
    return featureMap().value(feature);
}

QString featureToName(Feature feature)
{
    return featureToString(feature);
}

Feature featureFromName(const QString &name)
{
    bool found = false;
    const Feature feature = memberNamed(featureMap(), name, &found);
    if (!found)
        qCWarning(lcLibrary) << "Qorm::featureFromName: unknown feature:" << name;
    return feature;
}

QStringList featuresToNames(Features features)
{
    return containedNames(featureMap(), qint32(features));
}

Features featuresFromNames(const QStringList &names)
{
    return Features(setFromNames(featureMap(), names, "Qorm::featuresFromNames: unknown feature:"));
}

const QList<Feature> &allFeatures()
{
    static const QList<Feature> features = [] {
        QList<Feature> list = featureMap().keys();
        list.removeAll(FeatureNone);
        return list;
    }();
    return features;
}

Features defaultFeatures()
{
    const QStringList names
        = Settings::instance()->value(defaultUserFeaturesKey, QStringList(), Settings::DefaultStore).toStringList();
    Features features = featuresFromNames(names);
    features &= ~Features(FeatureDeleteOwnFiles);
    return features;
}

Features defaultGroupFeatures()
{
    return Features();
}

Features adminFeatures()
{
    Features features;
    for (Feature feature : allFeatures())
        features |= feature;
    return features & ~Features(FeatureDeleteOwnFiles | FeatureExpedat);
}

QDataStream &operator<<(QDataStream &stream, const App &app)
{
    return writeInt(stream, app);
}

QDataStream &operator>>(QDataStream &stream, App &app)
{
    return readInt(stream, app);
}

QDataStream &operator<<(QDataStream &stream, const Apps &apps)
{
    return writeInt(stream, qint32(apps));
}

QDataStream &operator>>(QDataStream &stream, Apps &apps)
{
    qint32 raw = 0;
    stream >> raw;
    apps = Apps(raw);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const Feature &feature)
{
    return writeInt(stream, feature);
}

QDataStream &operator>>(QDataStream &stream, Feature &feature)
{
    return readInt(stream, feature);
}

QDataStream &operator<<(QDataStream &stream, const Features &features)
{
    return writeInt(stream, qint32(features));
}

QDataStream &operator>>(QDataStream &stream, Features &features)
{
    qint32 raw = 0;
    stream >> raw;
    features = Features(raw);
    return stream;
}

QDebug operator<<(QDebug debug, App app)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << appToInternalName(app);
    return debug;
}

QDebug operator<<(QDebug debug, Apps apps)
{
    // "none" is left out: an empty set writes empty text.
    static const App debugOrder[] = {AppInternal, AppBrowse, AppControl, AppZuredi, AppAutomation, AppPelorin, AppPanel,
        AppStory, AppIngest, AppMos, AppStudio, AppConnect, AppAll};
    QStringList names;
    for (App app : debugOrder) {
        if (contains(qint32(apps), app))
            names << appToInternalName(app);
    }
    QDebugStateSaver saver(debug);
    debug.noquote() << names.join(QStringLiteral(", "));
    return debug;
}

QDebug operator<<(QDebug debug, Feature feature)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << featureToString(feature);
    return debug;
}

QDebug operator<<(QDebug debug, Features features)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << (features ? featuresToNames(features).join(QStringLiteral(", ")) : QStringLiteral("none"));
    return debug;
}

} // namespace Qorm
