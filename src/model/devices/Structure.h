#pragma once

#include "model/devices/StructureAsset.h"
#include "records/mappings/ImportExportFormat.h"
#include "util/core/Maybe.h"

#include <QDir>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>

// What a card tells of itself.
struct DeviceInfo
{
    QString name;
    QString model;
    QString serial;
    QString disc;
    int cardNumber = 0;
    int cardCount = 0;
    bool noFullSearch = false;
};

// The layout of one camera card: which files make its clips, where their proxies and metadata
// sidecars lie. This base is the structure of a folder that no card kind recognises: it lists
// nothing. Card kinds derive from it; shared between devices by reference count.
class Structure : public QSharedData
{
public:
    explicit Structure(const QDir &root);
    virtual ~Structure();

    QDir root() const { return m_root; }

    virtual bool isUnknown() const;
    // Unknown structures stay valid; card kinds answer whether their files are still there.
    virtual bool isValid() const;
    virtual DeviceInfo deviceInfo() const;
    // The structure's walk, in its order.
    virtual QList<StructureAssetPtr> assets() const;
    // Empty when the file has none.
    virtual QString proxyFileForVideoFile(const QString &path) const;
    virtual QString metaDataFile(const QString &path) const;
    virtual Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const;

private:
    QDir m_root;
};

using StructurePtr = QExplicitlySharedDataPointer<Structure>;
