#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

// One object per import or export call: it turns one metadata file (or, for mappings, a map of
// named values) into asset metadata records, and the own XML's records back into bytes. The
// entry points create it, hand it the target records and custom fields, call parse, then per
// merged record updateCustomFields and checkFrameRates, and read the lists back. Fatal import
// errors are thrown as their translated text (QString).
namespace AssetIO {

class MetaDataImportBase
{
public:
    MetaDataImportBase() = default;
    virtual ~MetaDataImportBase() = default;
    MetaDataImportBase(const MetaDataImportBase &) = delete;
    MetaDataImportBase &operator=(const MetaDataImportBase &) = delete;

    virtual QList<AssetMetaData> parse(const QByteArray &bytes) = 0;
    virtual QList<AssetMetaData> parse(const QMap<QString, QVariant> &values);
    // Empty for every format but the own XML.
    virtual QByteArray exportAssets(const QList<AssetMetaData> &records) = 0;
    // Warns on the merged record when its video rate differs from the clip it was imported into.
    virtual void checkFrameRates(AssetMetaData &merged);
    virtual void updateCustomFields(AssetMetaData &merged);
    // The mapping applied; null for a built-in format.
    virtual const Qorm::MetadataMapping *mapping() const;

    // The fields of the list that extend that kind, in list order.
    static QList<Qorm::CustomMetaDataFieldData> customFieldsExtending(
        const QList<Qorm::CustomMetaDataFieldData> &fields, Qorm::CustomMetaDataFieldData::Extends extends);

    MatchFunction matchFunction = nullptr;
    QList<Qorm::CustomMetaDataFieldData> customFields;
    // The target records before parsing; the merged ones after the import.
    QList<AssetMetaData> assets;
};

// A user-defined metadata mapping, through the mapping reader of its base format.
class MetaDataMapping : public MetaDataImportBase
{
public:
    MetaDataMapping() = default;
    explicit MetaDataMapping(const Qorm::MetadataMapping &mapping);

    // One record per target (one from a default record without targets), each scanned from the
    // start of the bytes.
    QList<AssetMetaData> parse(const QByteArray &bytes) override;
    QList<AssetMetaData> parse(const QMap<QString, QVariant> &values) override;
    QByteArray exportAssets(const QList<AssetMetaData> &records) override;
    // New texts of string fields join their allowed values where the field's mapping allows.
    void updateCustomFields(AssetMetaData &merged) override;
    const Qorm::MetadataMapping *mapping() const override { return &metadataMapping; }

    // The target's custom values re-keyed from field keys to the user names the readers use;
    // values under no asset field's key are dropped.
    AssetMetaData prepareTarget(AssetMetaData target) const;

    Qorm::MetadataMapping metadataMapping;
};

// The built-in formats. create() gives an object when the lower-case suffix is "xml" and the
// document holds the format's element (before any XML error), else null.
class MetaDataFCPXML : public MetaDataImportBase
{
public:
    static QSharedPointer<MetaDataImportBase> create(const QString &suffix, const QByteArray &bytes);
    QList<AssetMetaData> parse(const QByteArray &bytes) override;
    QByteArray exportAssets(const QList<AssetMetaData> &records) override;
};

class MetaDataCatDVXML : public MetaDataImportBase
{
public:
    static QSharedPointer<MetaDataImportBase> create(const QString &suffix, const QByteArray &bytes);
    QList<AssetMetaData> parse(const QByteArray &bytes) override;
    QByteArray exportAssets(const QList<AssetMetaData> &records) override;
};

// Log entries at the rate of the targets' video (the last target with video wins).
class MetaDataSportsCodeXML : public MetaDataImportBase
{
public:
    static QSharedPointer<MetaDataImportBase> create(const QString &suffix, const QByteArray &bytes);
    QList<AssetMetaData> parse(const QByteArray &bytes) override;
    QByteArray exportAssets(const QList<AssetMetaData> &records) override;
};

// Through the metadata service's reading of the AAF, onto the database's clips.
class MetaDataAAF : public MetaDataImportBase
{
public:
    QList<AssetMetaData> parse(const QByteArray &bytes) override;
    QByteArray exportAssets(const QList<AssetMetaData> &records) override;
};

// Exactly one record.
class MetaDataEVSXML : public MetaDataImportBase
{
public:
    static QSharedPointer<MetaDataImportBase> create(const QString &suffix, const QByteArray &bytes);
    QList<AssetMetaData> parse(const QByteArray &bytes) override;
    QByteArray exportAssets(const QList<AssetMetaData> &records) override;
};

class MetaDataQormXML : public MetaDataImportBase
{
public:
    static QSharedPointer<MetaDataImportBase> create(const QString &suffix, const QByteArray &bytes);
    QList<AssetMetaData> parse(const QByteArray &bytes) override;
    QByteArray exportAssets(const QList<AssetMetaData> &records) override;
};

} // namespace AssetIO
