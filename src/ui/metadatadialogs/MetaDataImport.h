#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "model/entries/AssetEntry.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>

namespace AssetIO {

// One run of a metadata import: a sidecar file read through one mapping into one bundle per
// chosen entry, and the result text shown to the user. Nothing changes on the assets, nor on the
// service's fields, until the caller asks: apply() writes an entry's values to its live asset,
// and the fields the run gathered new allowed values in are the caller's to write on acceptance.
class MetaDataImport
{
public:
    virtual ~MetaDataImport() = default;
    // Sets the comments, custom values and clip values read for the entry on its live asset (each
    // written on the asset register's update thread), and forgets the bundle applied.
    virtual void apply(const AssetEntry &entry) = 0;
    // The bundle read for the entry; an empty one when the import holds none.
    virtual AssetMetaData metaDataFor(const AssetEntry &entry) const = 0;
    virtual QString resultText() const = 0;
    // The run read nothing of the file (its result text says why): there is nothing to import.
    virtual bool failed() const { return false; }
    // The fields the file added allowed values to, as the run's copy holds them: what acceptance
    // writes to the service. Empty when the run failed or added none.
    virtual QList<Qorm::CustomMetaDataFieldData> updatedFields() const { return {}; }

    // What a run takes from the GUI thread: copies only, so that the reading may go elsewhere.
    struct Job
    {
        QString path;
        Qorm::MetadataMapping mapping;
        // One bundle per entry, in the entries' order. The entries stay on the GUI thread: their
        // rows hold pictures.
        QList<AssetMetaData> bundles;
        // All fields of the current template, whatever they extend.
        QList<Qorm::CustomMetaDataFieldData> fields;
        // Key and name of the template's asset fields, in the template's order.
        QList<QPair<QString, QString>> assetFieldNames;
    };

    // The job for the entries, from the current template (GUI thread).
    static Job prepare(const QString &path, const Qorm::MetadataMapping &mapping, const QList<AssetEntry> &entries);
    // Reads the file and builds the result; touches nothing but the job's copies, so it may run
    // on any thread. Never null; the entries are set on it afterwards, on the GUI thread.
    static QSharedPointer<class MetaDataImportDefault> run(const Job &job);
    // Both at once, on the calling thread.
    static QSharedPointer<MetaDataImport> import(
        const QString &path, const Qorm::MetadataMapping &mapping, const QList<AssetEntry> &entries);
};

class MetaDataImportDefault : public MetaDataImport
{
public:
    void apply(const AssetEntry &entry) override;
    AssetMetaData metaDataFor(const AssetEntry &entry) const override;
    QString resultText() const override { return text; }
    bool failed() const override { return !error.isEmpty(); }
    QList<Qorm::CustomMetaDataFieldData> updatedFields() const override { return fields; }

    QList<AssetMetaData> assets;
    // The entries of the run, and for each bundle the index of the entry it was made for; -1 for
    // the bundles the file added. An entry without a primary file path matches only its own.
    QList<AssetEntry> entries;
    QList<int> origins;
    QString text;
    // Why the run failed; empty when it read the file.
    QString error;
    QList<Qorm::CustomMetaDataFieldData> fields;

private:
    // The indexes of the bundles the entry matches, in order.
    QList<int> matching(const AssetEntry &entry) const;
    bool madeFor(int index, const AssetEntry &entry) const;
};

} // namespace AssetIO
