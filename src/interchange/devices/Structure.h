#pragma once

#include "interchange/devices/StructureAsset.h"
#include "media/streams/FileDataResult.h"
#include "records/mappings/ImportExportFormat.h"
#include "util/core/Counter.h"
#include "util/core/Maybe.h"

#include <QDir>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QRecursiveMutex>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// What a card tells of itself.
struct DeviceInfo
{
    QString name;
    QString model;
    QString serial;
    QString disc;
    // 1-based number among the cards of a combined structure; a count of 0 leaves it open.
    int cardNumber = 1;
    int cardCount = 1;
    bool noFullSearch = false;
};

class Structure;
using StructurePtr = QExplicitlySharedDataPointer<Structure>;

// The layout of one camera card, or of cards that belong together, under a root folder: it
// walks the card's files as locations, groups them into assets and answers the clip, proxy and
// metadata questions of its card. Shared by reference count.
//
// The walk state belongs to the structure, so one caller at a time: callers on other threads
// than the GUI thread hold lock() around every call.
class Structure : public QSharedData, public Counter<Structure>
{
public:
    class Validator
    {
    public:
        virtual ~Validator();
        virtual bool isValid() const = 0;
    };

    Structure();
    explicit Structure(const QDir &root);
    virtual ~Structure();

    virtual bool hasMediaFiles() const;
    virtual bool isUnknown() const;
    virtual DeviceInfo deviceInfo() const = 0;
    // What the card's metadata says of the clip of the video file; empty when nothing.
    virtual Media::FileDataResult clipData(const QString &videoFile) const;
    virtual QString clipNameForVideoFile(const QString &videoFile) const;
    // Empty when the file has none.
    virtual QString proxyFileForVideoFile(const QString &videoFile) const;
    // The value at the element path of the video file's metadata file, as the type.
    virtual QVariant metaDataForVideoFile(
        const QString &videoFile, const QString &elementPath, QVariant::Type type) const;
    virtual QString metaDataFile(const QString &videoFile) const;
    virtual Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const;

    virtual void startWalk() = 0;
    virtual bool hasNextLocation() const = 0;
    virtual StructureLocation nextLocation() = 0;
    virtual bool hasNextSubStructure() const = 0;
    virtual StructurePtr takeSubStructure() = 0;
    virtual void setAllowAndIgnoreLists(
        const QStringList &fileAllowList, const QStringList &fileIgnoreList, const QStringList &dirIgnoreList);
    // Never null for a location of the structure's own walk.
    virtual StructureAssetPtr assetForLocation(const StructureLocation &location) const = 0;
    virtual bool letParentWalkIntoStructure() const;

    // This structure itself when the two do not combine.
    virtual StructurePtr combine(const StructurePtr &other);
    // The single-card structures this one is made of.
    virtual QList<StructurePtr> leaves() const;

    virtual QVariant toJSON() const;
    virtual bool fromJSON(const QVariant &json);
    virtual QString getTypeName() const;
    static QString typeName();

    // Owned by the caller; null for a structure that is always valid.
    virtual Validator *createValidator() const;

    QDir rootDir() const { return m_root; }
    StructurePtr sharedFromThis() const;

    // One walk of the card, grouped into assets in walk order.
    QList<StructureAssetPtr> assets() const;
    bool isValid() const;
    // What is left of this structure without the other's leaves; null when nothing.
    StructurePtr remove(const StructurePtr &other) const;
    // The structures of the list that did not combine with this one, then the combination.
    QList<StructurePtr> combineMulti(const QList<StructurePtr> &others) const;

    // Held around every call from a thread other than the GUI thread; recursive, so composite
    // structures take their parts' locks inside their own.
    QRecursiveMutex &lock() const { return m_lock; }

    // Whether the path lies in the folder (or is it): a string test that needs a separator after
    // the folder's path, so CARD2 is not inside CARD.
    static bool pathIsInside(const QString &path, const QString &folder);

protected:
    void setRootDir(const QDir &root) { m_root = root; }

private:
    Structure(const Structure &) = delete;
    Structure &operator=(const Structure &) = delete;

    QDir m_root;
    mutable std::unique_ptr<Validator> m_validator;
    mutable QRecursiveMutex m_lock;
};

// Takes the structure's lock for the scope.
class StructureLocker
{
public:
    explicit StructureLocker(const Structure *structure)
        : m_structure(structure)
    {
        if (m_structure)
            m_structure->lock().lock();
    }
    ~StructureLocker()
    {
        if (m_structure)
            m_structure->lock().unlock();
    }
    StructureLocker(const StructureLocker &) = delete;
    StructureLocker &operator=(const StructureLocker &) = delete;

private:
    const Structure *m_structure;
};
