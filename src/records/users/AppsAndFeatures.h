#pragma once

#include <QFlags>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;
class QDebug;

namespace Qorm {

// The client applications of the product family that a user or group may use. Each member has
// a fixed internal name (its text in JSON, settings and service messages) and a name for
// display; 512 is a free bit without either.
enum App : qint32 {
    AppNone = 0,
    AppBrowse = 1,
    AppControl = 2,
    AppZuredi = 4,
    AppAutomation = 8,
    AppPelorin = 16,
    AppPanel = 32,
    AppStory = 64,
    AppIngest = 128,
    AppInternal = 256,
    AppMos = 1024,
    AppStudio = 2048,
    AppConnect = 4096,
    AppAll = 0xFFFF
};
Q_DECLARE_FLAGS(Apps, App)

// The rights a user or group may use within the applications. Features have internal names only.
enum Feature : qint32 {
    FeatureNone = 0,
    FeatureIngest = 1,
    FeatureScheduling = 2,
    FeatureDevices = 4,
    FeatureMetaDataWrites = 8,
    FeatureKebFileRestore = 16,
    FeatureDeleteOwnFiles = 32,
    FeatureDeleteAllFiles = 64,
    FeatureScan = 128,
    FeatureUpdateAllMetaData = 256,
    FeatureUpdateAvidPmr = 512,
    FeatureUpload = 1024,
    FeatureDownload = 2048,
    FeatureCreateProjects = 4096,
    FeatureCreateDiskFolders = 8192,
    FeatureMulticam = 0x4000,
    FeatureExpedat = 0x8000,
    FeatureStoryLocalExport = 0x10000,
    FeatureEditingProxyAccess = 0x20000
};
Q_DECLARE_FLAGS(Features, Feature)

// A member m is contained in a set s when all its bits are in s; "none" only in the empty set.
// Name lists are built in ascending value order of the members.

QMap<App, QString> buildAppMap();
// "unknown" for a value that is no member.
QString appToInternalName(App app);
// Also reads the legacy name "premiere_panel" as "panel"; 0 with a warning for other names.
App internalNameToApp(const QString &name);
QStringList appsToInternalNames(Apps apps);
// Names that are no member are warned about and skipped; "premiere_panel" is not read here.
Apps appsFromInternalNames(const QStringList &names);
// "unknown" for a value that is no member.
QString appUserName(App app);
// The nine applications a user can be given, in display order.
QList<App> allApps();
Apps defaultApps();
Apps defaultGroupApps();
Apps adminApps();
// The members of allApps() that the set contains, in that order.
QList<App> decomposeApps(Apps apps);

QMap<Feature, QString> getFeaturesMap();
// Empty text for a value that is no member.
QString featureToString(Feature feature);
QString featureToName(Feature feature);
// 0 with a warning for a name that is no member.
Feature featureFromName(const QString &name);
QStringList featuresToNames(Features features);
Features featuresFromNames(const QStringList &names);
// The eighteen features from 1 up, in ascending order.
const QList<Feature> &allFeatures();
// The names of the "default-user-features" setting, never with "delete_own_files".
Features defaultFeatures();
Features defaultGroupFeatures();
Features adminFeatures();

// Each as one signed 32-bit integer; reading takes the integer unchecked.
QDataStream &operator<<(QDataStream &stream, const App &app);
QDataStream &operator>>(QDataStream &stream, App &app);
QDataStream &operator<<(QDataStream &stream, const Apps &apps);
QDataStream &operator>>(QDataStream &stream, Apps &apps);
QDataStream &operator<<(QDataStream &stream, const Feature &feature);
QDataStream &operator>>(QDataStream &stream, Feature &feature);
QDataStream &operator<<(QDataStream &stream, const Features &features);
QDataStream &operator>>(QDataStream &stream, Features &features);

QDebug operator<<(QDebug debug, App app);
// The contained names joined with ", "; empty text for the empty set.
QDebug operator<<(QDebug debug, Apps apps);
QDebug operator<<(QDebug debug, Feature feature);
// The names joined with ", "; "none" for the empty set.
QDebug operator<<(QDebug debug, Features features);

} // namespace Qorm

Q_DECLARE_OPERATORS_FOR_FLAGS(Qorm::Apps)
Q_DECLARE_OPERATORS_FOR_FLAGS(Qorm::Features)
Q_DECLARE_METATYPE(Qorm::App)
Q_DECLARE_METATYPE(Qorm::Apps)
Q_DECLARE_METATYPE(Qorm::Feature)
Q_DECLARE_METATYPE(Qorm::Features)
