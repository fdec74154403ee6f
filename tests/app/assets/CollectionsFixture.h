#pragma once

// What the collections panel's tests share: the asset database with the collections of the
// test (MariaDB fixture), the metadata stand-in that serves the members' live assets and the
// files stand-in their pictures, and a bus over the in-memory broker whose published messages
// the tests read.

#include "DatabaseTestSupport.h"
#include "FakeBroker.h"
#include "LocalServices.h"
#include "TestFilesService.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "app/assets/AssetCollectionsPanel.h"
#include "database/assets/AssetCollection.h"
#include "database/core/Connection.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/QormAPI.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace CollectionsTest {

// The panel's own asset: clip 1 of asset 100. Members: clips 11 to 14 of assets 101 to 104
// (named "Clip 101" and so on), image 21 of asset 201, file 31 of asset 301; asset 105 is a clip
// asset without clip row, and clip 16 of asset 106 has a row but no record on the stand-in.
constexpr int ownAsset = 100;
constexpr int ownClip = 1;

inline int clipOfAsset(int assetId)
{
    return assetId - 90;
}

inline QString clipName(int assetId)
{
    return QStringLiteral("Clip %1").arg(assetId);
}

inline Qorm::ClipData clipRecord(int clipId, int assetId, const QString &name)
{
    Qorm::ClipData record;
    record.setClipID(clipId);
    record.assetData().setAssetDataType(Qorm::ClipAssetType);
    record.assetData().setAssetID(assetId);
    record.metaData().setClipName(name);
    record.clearDirty();
    return record;
}

// The live clip of asset 103 with a copy on this machine at the path (a small file is written).
inline Qorm::ClipPtr localClipOfAsset103(const QString &path)
{
    QFile media(path);
    if (!media.open(QIODevice::WriteOnly))
        return {};
    media.write("media");
    media.close();
    Qorm::ClipData record = clipRecord(clipOfAsset(103), 103, QStringLiteral("Clip 103"));
    Qorm::VideoEssenceData video;
    Qorm::FileLocationData file;
    file.fileData().setFileID(77);
    file.setLocalFile(QFileInfo(path));
    video.setFileLocationData(file);
    record.setVideoEssence({video});
    record.clearDirty();
    return Qorm::Clip::getClip(record);
}

// Settles queued reports of the broker and deferred deletes.
inline void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Waits until the panel has shown its last read (or finished its removal); false when it did not
// within the time.
inline bool waitForPanel(const AssetCollections::Panel &panel)
{
    QElapsedTimer waited;
    waited.start();
    while (panel.isBusy() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !panel.isBusy();
}

// A bus on the in-memory broker with its timers stopped: posted messages leave when sent() ticks.
class Bus
{
public:
    Bus()
        : m_handler(QStringLiteral("tst_collections"), environment())
    {
        m_handler.setProviders({QStringLiteral("10.0.0.1")});
    }

    SystemMessageHandler *handler() { return &m_handler; }

    // Opens the publishers with a message of its own and forgets it; false when that failed.
    bool open()
    {
        m_handler.postMessage(SystemMessage(QStringLiteral("warm:up"), QVariant()));
        tick();
        settle();
        tick();
        settle();
        const bool opened = !m_broker.published.isEmpty();
        m_broker.published.clear();
        return opened;
    }

    // The messages posted since the last call, as published.
    QList<QJsonObject> sent()
    {
        tick();
        QList<QJsonObject> messages;
        for (const FakeBroker::Published &published : qAsConst(m_broker.published))
            messages << QJsonDocument::fromJson(published.message.payload()).object();
        m_broker.published.clear();
        return messages;
    }

private:
    SystemMessageHandlerEnvironment environment()
    {
        SystemMessageHandlerEnvironment environment;
        environment.transportFactory = m_broker.factory();
        environment.startTimers = false;
        return environment;
    }
    void tick() { QMetaObject::invokeMethod(&m_handler, "onTimeout", Qt::DirectConnection); }

    FakeBroker m_broker;
    SystemMessageHandler m_handler;
};

// The database, the stand-in and the register; set up once per test case, filled per test.
class Fixture
{
public:
    // False with the reason when a service is missing.
    bool start(QString *reason)
    {
        if (!m_environment.isValid() || !DatabaseTest::useFixtureServer(reason))
            return false;
        if (!Database::Connection::instance()->openIfNecessary()) {
            *reason = QStringLiteral("no database connection");
            return false;
        }
        if (!m_service.start() || !m_files.start()) {
            *reason = QStringLiteral("the metadata or files stand-in did not start");
            return false;
        }
        TestMetadata::routeServicesToLocalHost();
        Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
        m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
        QormAPI::setClientForTesting(m_client.get());
        return true;
    }

    void stop()
    {
        Metadata::JSONClient::setFilesHttpPortForTesting(0);
        QormAPI::setClientForTesting(nullptr);
        if (Database::Connection::haveInstance())
            Database::Connection::remove();
    }

    // Empties the tables and the stand-in and makes a new register; the members' rows and
    // records, no collection yet.
    bool reset()
    {
        m_register.reset();
        m_register = std::make_unique<Qorm::AssetRegister>();
        m_service.reset();
        m_files.server().clearRequests();
        m_files.setReplyDelay(0);
        DatabaseTest::DirectConnection direct;
        if (!direct.empty({QStringLiteral("velmorant.asset_collections"),
                QStringLiteral("velmorant.asset_collection_links"), QStringLiteral("velmorant.clips"),
                QStringLiteral("velmorant.images"), QStringLiteral("velmorant.files")}))
            return false;
        const QString clip = QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id) VALUES (?, ?)");
        bool ok = direct.exec(clip, {ownClip, ownAsset});
        m_service.put(
            QStringLiteral("clips"), ownClip, clipRecord(ownClip, ownAsset, QStringLiteral("Own")).toJSON(0).toMap());
        for (int asset = 101; asset <= 104; ++asset) {
            ok = ok && direct.exec(clip, {clipOfAsset(asset), asset});
            m_service.put(QStringLiteral("clips"), clipOfAsset(asset),
                clipRecord(clipOfAsset(asset), asset, clipName(asset)).toJSON(0).toMap());
        }
        ok = ok && direct.exec(clip, {clipOfAsset(106), 106});
        ok = ok
            && direct.exec(
                QStringLiteral("INSERT INTO velmorant.images (image_id, file_id, asset_id) VALUES (21, 32, 201)"));
        ok = ok && direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, asset_id) VALUES (31, 301)"));
        Qorm::ImageEssenceData image;
        image.setEssenceID(21);
        image.assetData().setAssetDataType(Qorm::ImageAssetType);
        image.assetData().setAssetID(201);
        m_service.put(QStringLiteral("images"), 21, image.toJSON(0).toMap());
        Qorm::FileLocationData file;
        file.fileData().setFileID(31);
        m_service.put(QStringLiteral("files"), 31, file.toJSON(0).toMap());
        return ok;
    }

    // The panel's own asset, live and valid.
    Qorm::AssetPtr ownClipAsset()
    {
        return Qorm::AssetPtr(Qorm::Clip::getClip(clipRecord(ownClip, ownAsset, QStringLiteral("Own"))).data());
    }

    // Stores a collection with its members in order; its UUID is made from its id.
    static bool addCollection(int id, const QString &name, const QList<QPair<int, Qorm::AssetDataType>> &members)
    {
        DatabaseTest::DirectConnection direct;
        bool ok = direct.exec(QStringLiteral("INSERT INTO velmorant.asset_collections (collection_id, "
                                             "collection_uuid, name) VALUES (?, ?, ?)"),
            {id, collectionUuid(id), name});
        for (const auto &member : members)
            ok = ok
                && direct.exec(QStringLiteral("INSERT INTO velmorant.asset_collection_links (linked_collection_id, "
                                              "linked_asset_id, linked_asset_type, name) VALUES (?, ?, ?, ?)"),
                    {id, member.first, int(member.second), QStringLiteral("member %1").arg(member.first)});
        return ok;
    }

    static QString collectionUuid(int id)
    {
        return QStringLiteral("00000000-0000-4000-8000-%1").arg(id, 12, 10, QLatin1Char('0'));
    }

    // The member asset ids stored for the collection, in the table's order.
    static QList<int> storedMembers(int collectionId)
    {
        QList<int> ids;
        const Qorm::AssetCollectionData collection = SQL::AssetCollection::getAssetCollection(collectionId);
        for (const Qorm::AssetCollectionMember &member : collection.members())
            ids << member.assetID();
        return ids;
    }

    static bool collectionExists(int collectionId)
    {
        DatabaseTest::DirectConnection direct;
        return direct.count(QStringLiteral("velmorant.asset_collections WHERE collection_id = ?"), {collectionId}) == 1;
    }

    TestMetadataService &service() { return m_service; }
    TestFilesService &files() { return m_files; }

private:
    DatabaseTest::Environment m_environment;
    TestMetadataService m_service;
    TestFilesService m_files {&m_service};
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<Qorm::AssetRegister> m_register;
};

// The panel's blocks as texts: per block its header ("" for none) and its members in row order,
// each "assetId@row".
inline QList<QStringList> blocks(AssetCollections::Panel &panel)
{
    QList<QStringList> result;
    auto *inner = panel.findChild<QVBoxLayout *>(QStringLiteral("innerLayout"));
    if (!inner)
        return result;
    for (int i = 0; i < inner->count(); ++i) {
        auto *grid = qobject_cast<QGridLayout *>(inner->itemAt(i)->layout());
        if (!grid)
            continue;
        QStringList block;
        QString header;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem *first = grid->itemAtPosition(row, 0);
            auto *label = first ? qobject_cast<QLabel *>(first->widget()) : nullptr;
            if (label && label->objectName() == QLatin1String("group_header")) {
                header = label->text();
                continue;
            }
            QLayoutItem *second = grid->itemAtPosition(row, 1);
            if (auto *name = second ? qobject_cast<AssetCollections::ClickableLabel *>(second->widget()) : nullptr)
                block << QStringLiteral("%1@%2").arg(name->assetId()).arg(row);
        }
        block.prepend(header);
        result << block;
    }
    return result;
}

// The widgets of the current build, in layout order: retired ones are out of the layouts.
template<typename T>
QList<T *> shownWidgets(AssetCollections::Panel &panel)
{
    QList<T *> widgets;
    auto *inner = panel.findChild<QVBoxLayout *>(QStringLiteral("innerLayout"));
    for (int i = 0; inner && i < inner->count(); ++i) {
        QLayout *block = inner->itemAt(i)->layout();
        for (int j = 0; block && j < block->count(); ++j) {
            if (auto *widget = qobject_cast<T *>(block->itemAt(j)->widget()))
                widgets << widget;
        }
    }
    return widgets;
}

// The remove button of the member in the collection; null when there is none.
inline AssetCollections::AssetRemoveButton *removeButton(AssetCollections::Panel &panel, int collectionId, int assetId)
{
    for (AssetCollections::AssetRemoveButton *button : shownWidgets<AssetCollections::AssetRemoveButton>(panel)) {
        if (button->collectionId() == collectionId && button->assetId() == assetId)
            return button;
    }
    return nullptr;
}

// The thumbnail (first) or name label of the first member with the asset id.
inline AssetCollections::ClickableLabel *memberLabel(AssetCollections::Panel &panel, int assetId, bool name)
{
    for (AssetCollections::ClickableLabel *label : shownWidgets<AssetCollections::ClickableLabel>(panel)) {
        if (label->assetId() == assetId && label->text().isEmpty() != name)
            return label;
    }
    return nullptr;
}

inline AssetCollections::ClickableLabel *nameLabel(AssetCollections::Panel &panel, int assetId)
{
    return memberLabel(panel, assetId, true);
}

// The "members" of a published collection message.
inline QList<int> messageMembers(const QJsonObject &message)
{
    QList<int> ids;
    const QJsonArray members
        = message.value(QStringLiteral("value")).toObject().value(QStringLiteral("members")).toArray();
    for (const QJsonValue &member : members)
        ids << member.toInt();
    return ids;
}

} // namespace CollectionsTest
