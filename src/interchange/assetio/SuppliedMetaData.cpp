#include "interchange/assetio/SuppliedMetaData.h"
#include "LibraryLogging.h"

namespace AssetIO {

namespace {

bool isInternalName(const QString &name)
{
    return name.startsWith(QLatin1String("field_"));
}

void setFieldValue(const Qorm::CustomMetaDataFieldData &field, QVariant value, Qorm::AssetData &asset)
{
    // An invalid value counts as a match but is not set.
    if (!value.isValid())
        return;
    qCDebug(lcLibrary) << "using supplied value for" << field.name() << "value is" << value;
    if (field.type() == QVariant::Bool)
        value = value.toBool();
    asset.setCustomData(field.key(), value);
}

} // namespace

ScanAssetMetaData toScanAssetMetaData(const AssetMetaData &data)
{
    ScanAssetMetaData scan;
    scan.clipName = data.clip.metaData().clipName();
    scan.scene = data.clip.metaData().scene();
    scan.take = data.clip.metaData().take();
    scan.project = data.clip.capture().project();
    scan.tape = data.clip.capture().tape();
    scan.comments = data.asset.comments();
    scan.customData = data.asset.customData();
    scan.logEntries = data.logEntries;
    scan.markers = data.markers;
    return scan;
}

void addSuppliedClipMetaData(const ScanAssetMetaData &supplied, Qorm::ClipData &clip)
{
    if (!supplied.comments.isEmpty()) {
        qCDebug(lcLibrary) << "using supplied comments:" << supplied.comments;
        clip.assetData().setComments(supplied.comments);
    }
    if (!supplied.clipName.isEmpty()) {
        qCDebug(lcLibrary) << "using supplied clipname:" << supplied.clipName;
        clip.metaData().setClipName(supplied.clipName);
    }
    if (!supplied.scene.isEmpty()) {
        qCDebug(lcLibrary) << "using supplied scene:   " << supplied.scene;
        clip.metaData().setScene(supplied.scene);
    }
    if (!supplied.take.isEmpty()) {
        qCDebug(lcLibrary) << "using supplied take:    " << supplied.take;
        clip.metaData().setTake(supplied.take);
    }
    if (!supplied.tape.isEmpty()) {
        qCDebug(lcLibrary) << "using supplied tape:    " << supplied.tape;
        clip.capture().setTape(supplied.tape);
    }
    if (!supplied.project.isEmpty()) {
        qCDebug(lcLibrary) << "using supplied project: " << supplied.project;
        clip.capture().setProject(supplied.project);
    }
}

void addSuppliedCustomMetaData(const ScanAssetMetaData &supplied, Qorm::AssetData &asset)
{
    for (auto it = supplied.customData.constBegin(); it != supplied.customData.constEnd(); ++it) {
        if (isInternalName(it.key())) {
            qCDebug(lcLibrary) << " setting" << it.key() << "to" << it.value();
            asset.setCustomData(it.key(), it.value());
        } else {
            qCWarning(lcLibrary)
                << "addSuppliedCustomMetaData: looks like a user name was supplied custom data instead of a username";
        }
    }
}

void addSuppliedCustomMetaData(
    const ScanAssetMetaData &supplied, const QList<Qorm::CustomMetaDataFieldData> &fields, Qorm::AssetData &asset)
{
    if (supplied.customData.isEmpty())
        return;
    if (!isInternalName(supplied.customData.firstKey())) {
        addSuppliedCustomMetaDataFromUserNames(supplied, fields, asset);
        return;
    }
    for (auto it = supplied.customData.constBegin(); it != supplied.customData.constEnd(); ++it) {
        if (!isInternalName(it.key())) {
            qCWarning(lcLibrary)
                << "addSuppliedCustomMetaData: looks like a user name was supplied custom data instead of a username";
            continue;
        }
        bool matched = false;
        for (const Qorm::CustomMetaDataFieldData &field : fields) {
            if (field.extends() != Qorm::CustomMetaDataFieldData::Assets || field.key() != it.key())
                continue;
            matched = true;
            setFieldValue(field, it.value(), asset);
        }
        if (!matched)
            qCWarning(lcLibrary) << "no match for supplied field" << it.key() << it.value();
    }
}

void addSuppliedCustomMetaDataFromUserNames(
    const ScanAssetMetaData &supplied, const QList<Qorm::CustomMetaDataFieldData> &fields, Qorm::AssetData &asset)
{
    for (auto it = supplied.customData.constBegin(); it != supplied.customData.constEnd(); ++it) {
        if (isInternalName(it.key())) {
            qCWarning(lcLibrary) << "addSuppliedCustomMetaDataFromUserNames: looks like an internal name used in "
                                    "supplied custom data instead of a username";
            continue;
        }
        bool matched = false;
        for (const Qorm::CustomMetaDataFieldData &field : fields) {
            if (field.extends() != Qorm::CustomMetaDataFieldData::Assets || field.name() != it.key())
                continue;
            matched = true;
            setFieldValue(field, it.value(), asset);
        }
        if (!matched)
            qCWarning(lcLibrary) << "no match for user supplied field" << it.key() << it.value();
    }
}

} // namespace AssetIO
