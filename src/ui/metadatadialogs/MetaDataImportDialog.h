#pragma once

#include "interchange/assetio/AssetMetaData.h"

#include <QDialog>
#include <QList>
#include <QSharedPointer>

class AssetEntry;
class QLabel;

namespace AssetIO {

// What an accepted import hands to the view: the metadata read for each entry, and the means to
// write it into the entry's live asset.
class MetaDataImport
{
public:
    virtual ~MetaDataImport() = default;
    // Sets the comments, custom values and clip values read for the entry on its live asset.
    virtual void applyTo(const AssetEntry &entry) = 0;
    // The metadata read for the entry's primary file path; empty when the import holds none.
    virtual AssetMetaData metaDataFor(const AssetEntry &entry) const = 0;
};

} // namespace AssetIO

// Imports a metadata file into the chosen assets. So far it takes the entries and offers no file
// format: accepting it imports nothing; the choice of file and the reading join it later.
class MetaDataImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MetaDataImportDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setAssetEntries(const QList<AssetEntry> &entries);
    QList<AssetEntry> assetEntries() const;
    // The import made on acceptance; null when nothing was imported.
    QSharedPointer<AssetIO::MetaDataImport> data() const { return m_import; }
    // Hands over an import made for the entries (what the file reading gives once it is here).
    void setData(const QSharedPointer<AssetIO::MetaDataImport> &import) { m_import = import; }

private:
    QList<AssetEntry> m_entries;
    QSharedPointer<AssetIO::MetaDataImport> m_import;
    QLabel *m_summary = nullptr;
};
