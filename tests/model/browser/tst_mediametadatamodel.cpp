// The base of the browser models: what each column shows for clips, images, files and
// sequences, the sort columns, view modes and the custom columns of the current template.
#include "BrowserRows.h"
#include "CustomUIWait.h"
#include "LocalServices.h"
#include "PinnedTimeZone.h"
#include "StandInTemplates.h"
#include "TestMetadataService.h"

#include "model/browser/EntryValues.h"
#include "model/browser/MediaMetaDataModel.h"
#include "model/customui/CustomUI.h"
#include "model/users/User.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "services/metadata/QormAPI.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace BrowserRows;
using Qorm::CustomMetaDataFieldData;

namespace {

// The least concrete model: one row per current entry of the store, the fixed columns and the
// custom columns of the template, display role only.
class TestModel : public MediaMetaDataModel
{
public:
    using MediaMetaDataModel::MediaMetaDataModel;

    // Swaps the store inside one model reset. From then on the store's own begin and end signals
    // drive the row notifications, so no test has to announce rows by hand. A null store leaves
    // the model with no rows and no connections.
    void setStore(AssetDataStore *store) override
    {
        // Cuts every connection from the old store to this model. Without it, the old store would
        // go on announcing rows for a model that now counts the rows of another.
        if (m_store)
            disconnect(m_store, nullptr, this, nullptr);
        beginResetModel();
        m_store = store;
        endResetModel();
        if (!store)
            return;
        // rowCount() reads the store directly, so the two signals must enclose the change: the
        // first while the count is still the old one, the second once it is the new one. Views
        // rely on that order.
        connect(store, &AssetDataStore::beginInsert, this, [this](int row) { beginInsertRows({}, row, row); });
        connect(store, &AssetDataStore::endInsert, this, [this] { endInsertRows(); });
        connect(store, &AssetDataStore::beginRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
        connect(store, &AssetDataStore::endRemove, this, [this] { endRemoveRows(); });
        // Clearing is passed on as a reset and not as row removals, so persistent indexes are
        // dropped in one go.
        connect(store, &AssetDataStore::beginClear, this, [this] { beginResetModel(); });
        connect(store, &AssetDataStore::endClear, this, [this] { endResetModel(); });
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        // hasIndex() checks against rowCount() and columnCount(), which are 0 under a valid
        // parent, so this is also what keeps the model flat. The index carries no pointer; at()
        // finds the entry again by its row.
        return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_store ? 0 : m_store->count();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Does not depend on a store: a model without one still has its 22 fixed columns, plus one
        // for each custom field taken from the template.
        return parent.isValid() ? 0 : FixedColumnCount + m_customColumns.size();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // at() gives null for an invalid index or a model without a store. The null is passed on,
        // and displayRole() must answer it with a null variant, which defaults() checks.
        return role == Qt::DisplayRole ? displayRole(at(index), index.column()) : QVariant();
    }

    // Returns a copy, or a blank entry where the index leads to none, so the caller never holds a
    // pointer into the store.
    AssetEntry entry(const QModelIndex &index) const override { return at(index) ? *at(index) : AssetEntry(); }
    // This and the overrides after it find the entry with at() and hand it on unchecked, so for an
    // invalid index EntryValues receives a null pointer.
    QString displayName(const QModelIndex &index) const override { return EntryValues::displayName(at(index)); }
    qint64 fileSize(const QModelIndex &index) const override { return EntryValues::fileSize(at(index)); }
    QDateTime captured(const QModelIndex &index) const override { return EntryValues::captured(at(index)); }
    QDateTime modified(const QModelIndex &index) const override { return EntryValues::modified(at(index)); }
    QString videoCodec(const QModelIndex &index) const override { return EntryValues::videoCodec(at(index)); }
    QString mediaSpace(const QModelIndex &index) const override { return EntryValues::mediaSpace(at(index)); }
    QString directory(const QModelIndex &index) const override { return EntryValues::directory(at(index)); }
    QString fileName(const QModelIndex &index) const override { return EntryValues::fileName(at(index)); }
    int frameWidth(const QModelIndex &index) const override { return EntryValues::frameWidth(at(index)); }
    int frameHeight(const QModelIndex &index) const override { return EntryValues::frameHeight(at(index)); }
    Media::AspectRatio displayAspectRatio(const QModelIndex &index) const override
    {
        return EntryValues::displayAspectRatio(at(index));
    }
    Media::Timecode timecodeStart(const QModelIndex &index) const override
    {
        return EntryValues::timecodeStart(at(index));
    }
    Media::Timecode timecodeEnd(const QModelIndex &index) const override { return EntryValues::timecodeEnd(at(index)); }
    Media::Timecode duration(const QModelIndex &index) const override { return EntryValues::duration(at(index)); }
    int status(const QModelIndex &index) const override { return EntryValues::status(at(index)); }
    QString extension(const QModelIndex &index) const override { return EntryValues::extension(at(index)); }
    QString comments(const QModelIndex &index) const override { return EntryValues::comments(at(index)); }
    QString scene(const QModelIndex &index) const override { return EntryValues::scene(at(index)); }
    QString take(const QModelIndex &index) const override { return EntryValues::take(at(index)); }
    QString tape(const QModelIndex &index) const override { return EntryValues::tape(at(index)); }
    QString project(const QModelIndex &index) const override { return EntryValues::project(at(index)); }
    QStringList backups(const QModelIndex &index) const override { return EntryValues::backups(at(index)); }

    // Nothing in this class listens for a change of template, so a test must select one first and
    // then call this. The name is the prefix of the debug message that customColumns() expects,
    // and the number is where custom columns start, 22.
    void templateChanged() { rebuildCustomColumns("FileModel", FixedColumnCount); }
    // The keys come in column order: the key at position i belongs to column 22 + i.
    QStringList customKeys() const
    {
        QStringList keys;
        for (const CustomModelField &field : m_customColumns)
            keys << field.key;
        return keys;
    }

private:
    // Model rows and store positions are the same numbers, with no sorting or mapping in between.
    AssetEntry *at(const QModelIndex &index) const
    {
        return index.isValid() && m_store ? m_store->entry(index.row()) : nullptr;
    }
};

// Empty stands for an entry that holds no asset at all, which is different from an asset that has
// become invalid.
enum class Kind { Clip, Image, File, Sequence, Empty };

// The entry the display tables look at, made from the row's records.
AssetEntry *makeEntry(Kind kind, const ClipRecord &record)
{
    // The caller owns the entry returned; the tests put it in a unique_ptr. Only the clip and the
    // sequence use the whole record. An image takes its file part and frame size, a file its file
    // part alone.
    switch (kind) {
    case Kind::Clip:
        return entryOf(makeClip(record));
    case Kind::Image: {
        // Works on a copy because the record is const and its file type has to become that of a
        // picture.
        FileRecord file = record.file;
        file.type = Util::FileType::fromSuffix(QStringLiteral("jpg"));
        return entryOf(makeImage(7, file, record.frameSize));
    }
    case Kind::File:
        return entryOf(makeFile(record.file));
    case Kind::Sequence:
        // The record describes the one clip inside the sequence. The sequence has a fixed name, so
        // tables expect "Cut" and not the name of the clip.
        return entryOf(makeSequence({makeClip(record)}, Qorm::Sequence::SEQUENCE_DATABASE, QStringLiteral("Cut")));
    case Kind::Empty:
        break;
    }
    return new AssetEntry();
}

// Starts from the default record and applies one change, so a table row states only how it differs
// from the plain clip.
ClipRecord with(std::function<void(ClipRecord &)> change)
{
    ClipRecord record;
    change(record);
    return record;
}

// The same names serve to set the id key and to store the records, so both steps address the same
// collection.
const QString templatesCollection = QStringLiteral("custom_metadata_configurations");
const QString fieldsCollection = QStringLiteral("custom_metadata_fields");

using StandInTemplates::field;
using StandInTemplates::templateRecord;

} // namespace

// QTest::addColumn() and QFETCH carry values through QVariant, which needs these declarations.
// They must stand at global scope, after the types are complete.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(BrowserRows::ClipRecord)
Q_DECLARE_METATYPE(MediaMetaDataModel::ViewMode)

class TestMediaMetaDataModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name. The first two run once around the whole test, init() and
    // cleanup() around each data row. A _data function runs before the init() of its first row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void defaults();
    void storeSettings_data();
    void storeSettings();
    void setViewMode_data();
    void setViewMode();
    void columnPosition_data();
    void columnPosition();
    void displayRole_data();
    void displayRole();
    void nameLines_data();
    void nameLines();
    void customColumns_data();
    void customColumns();
    void customValues_data();
    void customValues();
    void modelFollowsTheStore();

private:
    // Both directories last as long as the test object: the first holds the settings, the second
    // the local files that nameLines_data() refers to.
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    // Members are destroyed in reverse order, so the client, which talks to the port of this
    // service, goes before the service does.
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<PinnedTimeZone> m_zone;
};

void TestMediaMetaDataModel::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_files.isValid());
    // The configuration paths must point into the temporary directory before the first use of
    // Settings::instance() below, or the test would work on the settings of whoever runs it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    Settings::setConfFile(m_home.filePath(QStringLiteral("zuredi.conf")));
    // In POSIX notation the sign is reversed, so this is one hour ahead of UTC. It names no
    // daylight saving, so the shift is the same in May as in January: 07:08 UTC shows as 08:08 on
    // any machine.
    m_zone = std::make_unique<PinnedTimeZone>("ZUR-1");
    User::current().setUserName(QStringLiteral("editor"));

    // Templates 1 to 4 over six fields; none is the default, so the provider starts without one.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // Only a raw pointer is handed over and m_client stays the owner, which is why
    // cleanupTestCase() takes it back before the client is destroyed.
    QormAPI::setClientForTesting(m_client.get());
    m_service.setIdKey(fieldsCollection, QStringLiteral("custom_field_id"));
    m_service.setIdKey(templatesCollection, QStringLiteral("configuration_id"));
    // The types are chosen to tell the cases apart: text, list and date fields become columns,
    // while the log field "shot" and the map "rights" must not. Template 2 therefore has four
    // fields but yields three columns.
    const CustomMetaDataFieldData reporter = field(1, "reporter", QVariant::String);
    const CustomMetaDataFieldData tags = field(2, "tags", QVariant::StringList);
    const CustomMetaDataFieldData shot = field(3, "shot", QVariant::String, CustomMetaDataFieldData::Logs);
    const CustomMetaDataFieldData rights = field(4, "rights", QVariant::Map);
    const CustomMetaDataFieldData aired = field(5, "aired", QVariant::Date);
    const CustomMetaDataFieldData place = field(6, "place", QVariant::String);
    for (const CustomMetaDataFieldData &each : {reporter, tags, shot, rights, aired, place})
        m_service.put(fieldsCollection, each.customFieldID(), each.toJSON(0).toMap());
    m_service.put(templatesCollection, 1, templateRecord(1, false, {reporter, shot, tags}));
    m_service.put(templatesCollection, 2, templateRecord(2, false, {reporter, rights, aired, tags}));
    m_service.put(templatesCollection, 3, templateRecord(3, false, {place, aired, reporter}));
    m_service.put(templatesCollection, 4, templateRecord(4, false, {shot, rights}));
    m_service.setUserTemplates({1, 2, 3, 4});
    CommandLineParser::resetForTesting();
    // No template may be selected at the start. The stored choice is removed before the custom UI
    // is waited for, and the last check confirms that no valid configuration came out of it.
    Settings::instance()->remove(Settings::Key("template"));
    QVERIFY(CustomUIWait::settled());
    QVERIFY(!CustomUI::instance()->configuration().isValid());
}

void TestMediaMetaDataModel::cleanupTestCase()
{
    QVERIFY(CustomUIWait::use(-1, false));
    QormAPI::setClientForTesting(nullptr);
    m_zone.reset();
}

// A store reads its subclip setting on a background thread that outlives it; its messages must not
// reach the test logger while it moves on to the next test function.
void TestMediaMetaDataModel::cleanup()
{
    Thread::backgroundPool()->waitForDone();
}

void TestMediaMetaDataModel::init()
{
    // Every data row starts without a template. Otherwise a row that ended with template 2 would
    // pass its selection on to the next.
    QVERIFY(CustomUIWait::use(-1, false));
}

void TestMediaMetaDataModel::rows_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ClipRecord>("record");
    QTest::addColumn<bool>("makeInvalid");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("statusBits");

    const ClipRecord plain;
    // The expected bits, as the rows show them: 0x1 online, 0x2 archive, 0x20 recording, 0x200
    // subclip. A clip being recorded is also online, which gives 0x21, and an online subclip gives
    // 0x201.
    QTest::newRow("clip online") << Kind::Clip << plain << false << true << 0x1;
    QTest::newRow("clip recording") << Kind::Clip << with([](ClipRecord &r) { r.recording = true; }) << false << true
                                    << 0x21;
    QTest::newRow("clip on an archive space") << Kind::Clip << with([](ClipRecord &r) {
        // Replaces the default location instead of adding to it. With an archive space as the only
        // location, bit 0x2 appears and bit 0x1 must be gone.
        r.file.online = {spaceLocation("Vault", "a.mov", 12, QUuid(), 1, true)};
    }) << false << true << 0x2;
    // Being invalid does not change the status: the clip keeps its online bit, and only isValid()
    // turns false.
    QTest::newRow("clip made invalid") << Kind::Clip << plain << true << false << 0x1;
    QTest::newRow("audio-only clip") << Kind::Clip << with([](ClipRecord &r) { r.essence = Essence::AudioOnly; })
                                     << false << true << 0x1;
    QTest::newRow("virtual subclip") << Kind::Clip << with([](ClipRecord &r) { r.virtualParentClipId = 39; }) << false
                                     << true << 0x201;
    QTest::newRow("spanned clip of a capture") << Kind::Clip << with([](ClipRecord &r) {
        r.captureId = 5;
        r.captureSource = QStringLiteral("SDI 1");
        r.chunkGroupId = 8;
        r.chunkGroupIndex = 2;
    }) << false << true << 0x1;
    QTest::newRow("image") << Kind::Image << plain << false << true << 0x1;
    QTest::newRow("file") << Kind::File << plain << false << true << 0x1;
    QTest::newRow("sequence") << Kind::Sequence << plain << false << true << 0x1;
}

// The shared rows are what they say they are.
void TestMediaMetaDataModel::rows()
{
    QFETCH(Kind, kind);
    QFETCH(ClipRecord, record);
    QFETCH(bool, makeInvalid);
    QFETCH(bool, valid);
    QFETCH(int, statusBits);
    const std::unique_ptr<AssetEntry> entry(makeEntry(kind, record));
    // Done after the entry is built, to show that the entry asks its asset each time and does not
    // remember an earlier answer.
    if (makeInvalid)
        entry->asset()->makeInvalid();
    QCOMPARE(entry->isValid(), valid);
    // The mask keeps bits 0x1, 0x2, 0x4, 0x20 and 0x200. Other status bits may be set without
    // failing the row, so a row makes no statement about them.
    QCOMPARE(entry->status() & 0x227, statusBits);
    QCOMPARE(entry->isSubclip(), bool(statusBits & 0x200));
    if (kind == Kind::Clip) {
        // Only a clip entry has its clip pointer followed here; for the other kinds it must not be
        // dereferenced.
        QCOMPARE(entry->clip->capture().captureID(), record.captureId);
        QCOMPARE(entry->clip->capture().chunkGroupIndex(), record.chunkGroupIndex);
    }
}

void TestMediaMetaDataModel::defaults()
{
    TestModel model;
    QCOMPARE(model.viewMode(), MediaMetaDataModel::ListViewMode);
    QVERIFY(!model.excludeSubclips());
    QVERIFY(!model.filterOnExtension());
    QCOMPARE(model.columnCount(), int(MediaMetaDataModel::FixedColumnCount));
    // The plain number is checked next to the constant on purpose: the tables below write custom
    // columns as 22 to 25, and a new fixed column would shift them all.
    QCOMPARE(model.columnCount(), 22);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.displayRole(nullptr, 0).isNull());
    // The first column, one in the middle, the last fixed one and one past the end. The base class
    // gives the same description for each, ascending by clip name.
    for (int column : {0, 5, 21, 22}) {
        const Search::SortDescription description = model.columnDescription(column);
        QCOMPARE(description.fixedField, Search::CLIPNAME);
        QVERIFY(description.customFieldName.isEmpty());
        QCOMPARE(description.order, Qt::AscendingOrder);
    }
}

void TestMediaMetaDataModel::storeSettings_data()
{
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<bool>("filter");
    // The two values are opposite in both rows, so a model that mixed up the two settings would
    // fail.
    QTest::newRow("exclude, no filter") << true << false;
    QTest::newRow("filter, no exclude") << false << true;
}

void TestMediaMetaDataModel::storeSettings()
{
    QFETCH(bool, exclude);
    QFETCH(bool, filter);
    TestStore store;
    store.setExcludeSubclips(exclude);
    store.setFilterOnExtension(filter);
    TestModel model;
    // setStore() copies no settings, so the values have to come from the attached store. Once it
    // is detached below, both answers fall back to false.
    model.setStore(&store);
    QCOMPARE(model.excludeSubclips(), exclude);
    QCOMPARE(model.filterOnExtension(), filter);
    model.setStore(nullptr);
    QVERIFY(!model.excludeSubclips());
    QVERIFY(!model.filterOnExtension());
}

void TestMediaMetaDataModel::setViewMode_data()
{
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<int>("resets");
    QTest::addColumn<int>("last");

    // The modes are written as numbers, and 2 is the list mode a new model starts in. Setting it
    // again must not reset the model, since a needless reset costs views their selection and
    // scroll position.
    QTest::newRow("the current mode") << QList<int> {2} << 0 << 2;
    QTest::newRow("details") << QList<int> {0} << 1 << 0;
    // Only the first call changes anything, so two calls give one reset.
    QTest::newRow("details twice") << QList<int> {0, 0} << 1 << 0;
    QTest::newRow("icons, capture, directory, list") << QList<int> {1, 4, 5, 2} << 4 << 2;
}

void TestMediaMetaDataModel::setViewMode()
{
    QFETCH(QList<int>, modes);
    QFETCH(int, resets);
    QFETCH(int, last);
    TestModel model;
    QSignalSpy begun(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy ended(&model, &QAbstractItemModel::modelReset);
    for (int mode : modes)
        model.setViewMode(MediaMetaDataModel::ViewMode(mode));
    // Equal counts on both spies show that each reset that was begun was also ended.
    QCOMPARE(begun.count(), resets);
    QCOMPARE(ended.count(), resets);
    QCOMPARE(int(model.viewMode()), last);
}

void TestMediaMetaDataModel::columnPosition_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<int>("column");

    // Covers columns 0 to 20. Column 21, the backups, has no search field in this list.
    const QList<QPair<Search::Field, int>> fixed = {{Search::CLIPNAME, 0}, {Search::FILE_SIZE, 1},
        {Search::FRAME_SIZE, 2}, {Search::CAPTURED, 3}, {Search::MODIFIED, 4}, {Search::FILE_TYPE, 5},
        {Search::VIDEO_CODEC, 6}, {Search::FRAME_RATE, 7}, {Search::CLIP_START_TIME, 8}, {Search::CLIP_END_TIME, 9},
        {Search::CLIP_DURATION, 10}, {Search::MEDIA_SPACES_NAMES, 11}, {Search::DIR, 12}, {Search::FILENAME, 13},
        {Search::STATUS, 14}, {Search::ASPECT_RATIO, 15}, {Search::COMMENTS, 16}, {Search::SCENE, 17},
        {Search::TAKE, 18}, {Search::TAPE, 19}, {Search::PROJECT, 20}};
    for (const auto &each : fixed)
        QTest::addRow("field %d", int(each.first)) << int(each.first) << QString() << each.second;
    // These rows use bare numbers, so renumbering the search fields fails here even though the
    // rows built from the names would still pass.
    QTest::newRow("the numbers: CLIPNAME 10") << 10 << QString() << 0;
    QTest::newRow("the numbers: FILE_EXT 62") << 62 << QString() << -1;
    QTest::newRow("no field") << 0 << QString() << -1;
    QTest::newRow("custom field") << 0 << "reporter" << -1;
    // The clip name alone would give column 0. The answer -1 shows that a custom name outranks the
    // fixed field beside it.
    QTest::newRow("custom field with a fixed field") << int(Search::CLIPNAME) << "reporter" << -1;
}

void TestMediaMetaDataModel::columnPosition()
{
    QFETCH(int, field);
    QFETCH(QString, custom);
    QFETCH(int, column);
    // The table holds the field as an int, hence the cast. The descending order differs from the
    // default and must have no influence on the position.
    Search::SortDescription description(Search::Field(field), Qt::DescendingOrder);
    description.customFieldName = custom;
    // A fresh model has no custom columns, so no custom name can be found in it.
    QCOMPARE(TestModel().columnPosition(description), column);
}

void TestMediaMetaDataModel::displayRole_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ClipRecord>("record");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");

    const ClipRecord plain;
    const ClipRecord recording = with([](ClipRecord &r) { r.recording = true; });
    // Adds to the default location in Space A, so the two columns that join values have two to
    // join: "Space A, Space B" and "clips/, media/".
    const ClipRecord twoSpaces = with([](ClipRecord &r) {
        r.file.online << spaceLocation("Space B", "media/b.mov", 21, QUuid::createUuid());
        r.file.backups = {Qorm::BackupLocationData(Qorm::TapeBackup, "LTO", "/tapes/a.mov", 1, QStringList {"T7"})};
    });
    const ClipRecord noWidth = with([](ClipRecord &r) { r.frameSize = Media::FrameSize(0, 1080); });
    const ClipRecord noRatio = with([](ClipRecord &r) { r.aspectRatio = Media::AspectRatio(); });
    const ClipRecord commented = with([](ClipRecord &r) { r.comments = QStringLiteral("Good light"); });
    const ClipRecord captured = with([](ClipRecord &r) { r.captured = utc(2023, 5, 6, 7, 8); });

    QTest::newRow("clip size") << Kind::Clip << plain << 1 << QVariant("2.00 KB");
    QTest::newRow("recording size") << Kind::Clip << recording << 1 << QVariant("Recording");
    QTest::newRow("resolution") << Kind::Clip << plain << 2 << QVariant("1920 x 1080");
    QTest::newRow("resolution, width 0") << Kind::Clip << noWidth << 2 << QVariant("-");
    QTest::newRow("image resolution") << Kind::Image << plain << 2 << QVariant("1920 x 1080");
    QTest::newRow("captured, local time")
        << Kind::Clip << captured << 3 << QVariant(QDateTime(QDate(2023, 5, 6), QTime(8, 8), Qt::LocalTime));
    QTest::newRow("captured from the file")
        << Kind::Clip << plain << 3 << QVariant(QDateTime(QDate(2024, 1, 2), QTime(13, 0), Qt::LocalTime));
    QTest::newRow("modified, local time")
        << Kind::Clip << plain << 4 << QVariant(QDateTime(QDate(2024, 2, 3), QTime(13, 0), Qt::LocalTime));
    QTest::newRow("file type") << Kind::Clip << plain << 5 << QVariant("MOV");
    QTest::newRow("codec") << Kind::Clip << plain << 6 << QVariant("DNxHD 145");
    QTest::newRow("frame rate") << Kind::Clip << plain << 7 << QVariant("25 fps");
    QTest::newRow("frame rate of a file") << Kind::File << plain << 7 << QVariant("-");
    QTest::newRow("start") << Kind::Clip << plain << 8 << QVariant("10:00:00:00");
    QTest::newRow("start while recording") << Kind::Clip << recording << 8 << QVariant("10:00:00:00");
    QTest::newRow("end") << Kind::Clip << plain << 9 << QVariant("10:00:10:00");
    QTest::newRow("end while recording") << Kind::Clip << recording << 9 << QVariant("--:--:--:--");
    // The last frame counts too. From 10:00:00:00 to 10:00:10:00 at 25 fps is 250 frames, plus one
    // makes 251, which is ten seconds and one frame.
    QTest::newRow("duration, both ends in") << Kind::Clip << plain << 10 << QVariant("00:00:10:01");
    QTest::newRow("duration while recording") << Kind::Clip << recording << 10 << QVariant("--:--:--:--");
    QTest::newRow("media spaces") << Kind::Clip << twoSpaces << 11 << QVariant("Space A, Space B");
    QTest::newRow("directories") << Kind::Clip << twoSpaces << 12 << QVariant("clips/, media/");
    QTest::newRow("file name") << Kind::Clip << plain << 13 << QVariant("a.mov");
    QTest::newRow("status") << Kind::Clip << plain << 14 << QVariant("Online, No Proxy");
    QTest::newRow("status while recording") << Kind::Clip << recording << 14 << QVariant("Recording");
    QTest::newRow("aspect ratio") << Kind::Clip << plain << 15 << QVariant("16:9");
    QTest::newRow("no aspect ratio") << Kind::File << noRatio << 15 << QVariant("-");
    QTest::newRow("comment") << Kind::Clip << commented << 16 << QVariant("Good light");
    QTest::newRow("comment of an image") << Kind::Image
                                         << with([](ClipRecord &r) { r.file.comments = QStringLiteral("Still"); }) << 16
                                         << QVariant("Still");
    QTest::newRow("scene") << Kind::Clip << plain << 17 << QVariant("12");
    QTest::newRow("take") << Kind::Clip << plain << 18 << QVariant("3");
    QTest::newRow("tape") << Kind::Clip << plain << 19 << QVariant("T1");
    QTest::newRow("project") << Kind::Clip << plain << 20 << QVariant("Doc");
    QTest::newRow("backups") << Kind::Clip << twoSpaces << 21 << QVariant("T7");
    QTest::newRow("name in another mode") << Kind::Clip << plain << 0 << QVariant("Interview");
    // A sequence has no size of its own; that of the clip inside it is not counted.
    QTest::newRow("sequence size") << Kind::Sequence << plain << 1 << QVariant("0.00 B");
    // Runs over columns 16 to 21 with a blank entry; each must give a null variant and not an
    // empty string or a dash.
    for (int column = MediaMetaDataModel::CommentColumn; column <= MediaMetaDataModel::BackupsColumn; ++column)
        QTest::addRow("no asset, column %d", column) << Kind::Empty << plain << column << QVariant();
    // Column 22 would be the first custom one. This model has none, so even a complete clip gives
    // a null variant there.
    QTest::newRow("no asset, past the custom columns") << Kind::Clip << plain << 22 << QVariant();
}

// In details mode; the several-line name is nameLines'.
void TestMediaMetaDataModel::displayRole()
{
    QFETCH(Kind, kind);
    QFETCH(ClipRecord, record);
    QFETCH(int, column);
    QFETCH(QVariant, expected);
    TestModel model;
    // A new model is in list mode, where column 0 holds several lines; the table expects the bare
    // name.
    model.setViewMode(MediaMetaDataModel::DetailsViewMode);
    const std::unique_ptr<AssetEntry> entry(makeEntry(kind, record));
    const QVariant shown = model.displayRole(entry.get(), column);
    // QDateTime compares moments in time, so 07:08 UTC would equal 08:08 local time and pass the
    // comparison below. The time spec is checked separately to make sure that the value really is
    // in local time.
    if (expected.type() == QVariant::DateTime) {
        QCOMPARE(shown.type(), QVariant::DateTime);
        QCOMPARE(shown.toDateTime().timeSpec(), Qt::LocalTime);
    }
    QCOMPARE(shown, expected);
}

void TestMediaMetaDataModel::nameLines_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ClipRecord>("record");
    QTest::addColumn<QString>("expected");

    const ClipRecord plain;
    QTest::newRow("clip") << Kind::Clip << plain << "Interview\nSpace A/clips/a.mov\n2.00 KB\nDNxHD 145 (1920 x 1080)";
    // A frame size with one side 0 counts as unknown. The last line then shows the duration in
    // place of codec and resolution.
    QTest::newRow("clip with height 0: its duration")
        << Kind::Clip << with([](ClipRecord &r) { r.frameSize = Media::FrameSize(1920, 0); })
        << "Interview\nSpace A/clips/a.mov\n2.00 KB\n10s";
    QTest::newRow("recording clip") << Kind::Clip << with([](ClipRecord &r) { r.recording = true; })
                                    << "Interview\nSpace A/clips/a.mov\nRecording\nDNxHD 145 (1920 x 1080)";
    QTest::newRow("two spaces, archived once") << Kind::Clip << with([](ClipRecord &r) {
        r.file.online << spaceLocation("Space B", "b/a.mov", 21);
        r.file.archive = {spaceLocation("Vault", "old/a.mov", 31, QUuid(), 1, true)};
    })
                                               << "Interview\nSpace A/clips/a.mov\nSpace B/b/a.mov\nVault/old/a.mov "
                                                  "[archived]\n2.00 KB\nDNxHD 145 (1920 x 1080)";
    // Without an online location, the deleted places come first and the archived ones after them,
    // each marked as such.
    QTest::newRow("gone and archived") << Kind::Clip << with([](ClipRecord &r) {
        r.file.archive = {spaceLocation("Vault", "old/a.mov", 31)};
        r.file.gone = {spaceLocation("Space C", "x/a.mov", 41)};
        r.file.online.clear();
    }) << "Interview\nSpace C/x/a.mov [deleted]\nVault/old/a.mov [archived]\n2.00 KB\nDNxHD 145 (1920 x 1080)";
    // The location line stays in place when it is empty, hence the two line breaks in a row.
    QTest::newRow("no location") << Kind::Clip << with([](ClipRecord &r) { r.file.online.clear(); })
                                 << "Interview\n\n2.00 KB\nDNxHD 145 (1920 x 1080)";
    // A local path counts only if the file exists. This one is never created, so the text falls
    // back to the media space locations.
    QTest::newRow("local file missing: the locations")
        << Kind::Clip << with([this](ClipRecord &r) { r.file.localPath = m_files.filePath("missing.mov"); })
        << "Interview\nSpace A/clips/a.mov\n2.00 KB\nDNxHD 145 (1920 x 1080)";
    // The file is made here because the data function runs before its rows do. It stays empty, yet
    // the row expects 2.00 KB, since the size comes from the record and not from the disk.
    const QString local = m_files.filePath(QStringLiteral("here.mov"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTest::newRow("local file: its path alone") << Kind::Clip << with([local](ClipRecord &r) {
        r.file.localPath = local;
        r.file.gone = {spaceLocation("Space C", "x/a.mov", 41)};
    }) << "Interview\n" + local + "\n2.00 KB\nDNxHD 145 (1920 x 1080)";
    // Text put together with chained QString::arg() calls would replace a %1 inside the name by
    // the next value. Such a name must come through unchanged.
    QTest::newRow("name with place markers")
        << Kind::Clip << with([](ClipRecord &r) { r.name = QStringLiteral("Take %1 of %2"); })
        << "Take %1 of %2\nSpace A/clips/a.mov\n2.00 KB\nDNxHD 145 (1920 x 1080)";
    QTest::newRow("image") << Kind::Image << with([](ClipRecord &r) { r.frameSize = Media::FrameSize(640, 480); })
                           << "a\nSpace A/clips/a.mov\n2.00 KB (640 x 480)";
    // The same danger twice over: the marker is in the name, which an image takes from its file,
    // and again in the location.
    QTest::newRow("image named with a place marker")
        << Kind::Image << with([](ClipRecord &r) { r.file.online = {spaceLocation("Space A", "stills/%1.jpg")}; })
        << "%1\nSpace A/stills/%1.jpg\n2.00 KB (1920 x 1080)";
    QTest::newRow("file") << Kind::File << plain << "a\nSpace A/clips/a.mov\n2.00 KB";
    QTest::newRow("sequence: the name") << Kind::Sequence << plain << "Cut";
}

void TestMediaMetaDataModel::nameLines()
{
    QFETCH(Kind, kind);
    QFETCH(ClipRecord, record);
    QFETCH(QString, expected);
    // The view mode is left alone because the list mode of a new model is the one that gives
    // several lines.
    TestModel model;
    const std::unique_ptr<AssetEntry> entry(makeEntry(kind, record));
    QCOMPARE(model.displayRole(entry.get(), MediaMetaDataModel::NameColumn).toString(), expected);
}

void TestMediaMetaDataModel::customColumns_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Each list holds the first and last column of the one expected notification; an empty list
    // means that there must be none.
    QTest::addColumn<QList<int>>("inserted");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QStringList>("keys");

    // Template 1: reporter, a log field, tags. 2: reporter, a map, aired, tags. 3: place, aired,
    // reporter. 4: a log field and a map.
    QTest::newRow("none to 1") << -1 << 1 << QList<int> {22, 23} << QList<int>() << QStringList {"reporter", "tags"};
    // Only the difference in number is announced, at the end. "aired" lands in column 23, yet the
    // notification is for 24, because two custom columns became three.
    QTest::newRow("1 to 2: one more") << 1 << 2 << QList<int> {24, 24} << QList<int>()
                                      << QStringList {"reporter", "aired", "tags"};
    // Three columns before and after: their contents change, but no column is inserted or removed.
    QTest::newRow("2 to 3: as many, no notification")
        << 2 << 3 << QList<int>() << QList<int>() << QStringList {"place", "aired", "reporter"};
    QTest::newRow("2 to 1: one fewer") << 2 << 1 << QList<int>() << QList<int> {24, 24}
                                       << QStringList {"reporter", "tags"};
    QTest::newRow("1 to none") << 1 << -1 << QList<int>() << QList<int> {22, 23} << QStringList();
    // Neither field of template 4 can be a column, so the three columns 22 to 24 all go, although
    // a template is selected.
    QTest::newRow("3 to 4: no asset field left") << 3 << 4 << QList<int>() << QList<int> {22, 24} << QStringList();
    QTest::newRow("none to none") << -1 << -1 << QList<int>() << QList<int>() << QStringList();
}

void TestMediaMetaDataModel::customColumns()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, inserted);
    QFETCH(QList<int>, removed);
    QFETCH(QStringList, keys);

    // Declared before the model so that it is destroyed after it; the model keeps a plain pointer
    // to the store.
    TestStore store;
    TestModel model;
    model.setStore(&store);
    store.add(entryOf(makeClip()));
    // The starting template is applied before the tester and the spies exist, so they see nothing
    // but the change from one template to the other.
    QVERIFY(CustomUIWait::use(from, false));
    model.templateChanged();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    QSignalSpy aboutToInsert(&model, &QAbstractItemModel::columnsAboutToBeInserted);
    QSignalSpy wereInserted(&model, &QAbstractItemModel::columnsInserted);
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::columnsAboutToBeRemoved);
    QSignalSpy wereRemoved(&model, &QAbstractItemModel::columnsRemoved);
    QVERIFY(CustomUIWait::use(to, false));
    // ignoreMessage() also fails the test if the message never arrives, so this checks the
    // template name as well. It is set up only where a template is selected.
    if (to > 0)
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("FileModel: using template: \"Template %1\"").arg(to)));
    model.templateChanged();

    // The arguments of these signals are parent, first and last, so the range is at 1 and 2. Only
    // the first signal is read; the counts below make sure that there is no second.
    const auto range = [](const QSignalSpy &spy) {
        return spy.isEmpty() ? QList<int>() : QList<int> {spy.first().at(1).toInt(), spy.first().at(2).toInt()};
    };
    QCOMPARE(aboutToInsert.count(), inserted.isEmpty() ? 0 : 1);
    QCOMPARE(wereInserted.count(), aboutToInsert.count());
    QCOMPARE(range(aboutToInsert), inserted);
    QCOMPARE(aboutToRemove.count(), removed.isEmpty() ? 0 : 1);
    QCOMPARE(wereRemoved.count(), aboutToRemove.count());
    QCOMPARE(range(aboutToRemove), removed);
    QCOMPARE(model.customKeys(), keys);
    QCOMPARE(model.columnCount(), 22 + keys.size());
}

void TestMediaMetaDataModel::customValues_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QVariantMap>("custom");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");

    // Template 2: reporter 22, aired 23, tags 24.
    const QVariantMap values = {{"reporter", "Ann"}, {"tags", QStringList {"a", "b"}}, {"aired", QDate(2024, 3, 4)}};
    QTest::newRow("text") << Kind::Clip << values << 22 << QVariant("Ann");
    // The date stays a QDate and is not turned into text, unlike the lists, which are joined with
    // commas.
    QTest::newRow("date, unchanged") << Kind::Clip << values << 23 << QVariant(QDate(2024, 3, 4));
    QTest::newRow("string list") << Kind::Clip << values << 24 << QVariant("a, b");
    QTest::newRow("variant list") << Kind::Clip << QVariantMap {{"tags", QVariantList {1, "x"}}} << 24
                                  << QVariant("1, x");
    // An empty list gives an empty string, whereas a missing value in the next row gives a null
    // variant.
    QTest::newRow("empty list") << Kind::Clip << QVariantMap {{"tags", QStringList()}} << 24 << QVariant("");
    QTest::newRow("no value") << Kind::Clip << QVariantMap() << 22 << QVariant();
    QTest::newRow("file") << Kind::File << values << 24 << QVariant("a, b");
    QTest::newRow("image") << Kind::Image << values << 22 << QVariant("Ann");
    QTest::newRow("no asset") << Kind::Empty << values << 22 << QVariant();
    // Three custom columns fill 22 to 24, so 25 is the first number without a field.
    QTest::newRow("past the last") << Kind::Clip << values << 25 << QVariant();
}

void TestMediaMetaDataModel::customValues()
{
    QFETCH(Kind, kind);
    QFETCH(QVariantMap, custom);
    QFETCH(int, column);
    QFETCH(QVariant, expected);
    // The template must be in place before templateChanged(), which takes its fields from the
    // current one.
    QVERIFY(CustomUIWait::use(2, false));
    TestModel model;
    model.templateChanged();
    ClipRecord record;
    // The values go into both records because a file or an image is made from the file part alone
    // and would not see those of the clip.
    record.custom = custom;
    record.file.custom = custom;
    const std::unique_ptr<AssetEntry> entry(makeEntry(kind, record));
    QCOMPARE(model.displayRole(entry.get(), column), expected);
}

void TestMediaMetaDataModel::modelFollowsTheStore()
{
    QVERIFY(CustomUIWait::use(1, false));
    TestStore store;
    TestModel model;
    // Attached before the store and the template, so that every later insertion, removal and reset
    // is checked for consistency; a mistake aborts the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setStore(&store);
    model.templateChanged();

    // A pointer is kept so that this clip can be made invalid later, while its entry is in the
    // store.
    const Qorm::ClipPtr clip = makeClip();
    store.add(entryOf(clip));
    store.add(entryOf(makeImage(7, FileRecord())));
    store.add(entryOf(makeFile(FileRecord())));
    store.add(entryOf(makeSequence({makeClip()}, Qorm::Sequence::SEQUENCE_DATABASE, QStringLiteral("Cut"))));
    store.add(entryOf(invalidClip(with([](ClipRecord &r) { r.clipId = 41; }))));
    // Five entries were added but only four count: the store does not show the invalid clip.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("Cut"));

    QVERIFY(CustomUIWait::use(2, false));
    model.templateChanged();
    // Template 2 gives three columns, so 22 + 3, this time with rows present.
    QCOMPARE(model.columnCount(), 25);

    // A clip that stops being valid leaves the store through its update thread.
    clip->makeInvalid();
    // The removal comes from another thread, so the check repeats while events are processed; a
    // plain comparison could run too early.
    QTRY_COMPARE(model.rowCount(), 3);
    // The image has moved up from row 1 to row 0, which shows that the right row was removed.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("a\nSpace A/clips/a.mov\n2.00 KB (640 x 480)"));

    // Row 1 is now the file, which leaves the image and the sequence.
    store.removeEntry(store.entry(1));
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(CustomUIWait::use(-1, false));
    model.templateChanged();
    QCOMPARE(model.columnCount(), 22);
    store.clear();
    QCOMPARE(model.rowCount(), 0);
    // Adding after clear() shows that the connections survive the reset and that rows are
    // announced as before.
    store.add(entryOf(makeClip()));
    QCOMPARE(model.rowCount(), 1);
    model.setViewMode(MediaMetaDataModel::DetailsViewMode);
    // The same cell in details mode: the name alone, without the lines for location and size.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Interview"));
    // The store still holds a clip, so the count of 0 comes from the detached model and not from
    // an empty store.
    model.setStore(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

// Supplies main() with an application object, which the event loop needs. The moc file is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMediaMetaDataModel)
#include "tst_mediametadatamodel.moc"
