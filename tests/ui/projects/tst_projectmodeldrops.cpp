// Drags out of the project tree and drops onto it, over an in-memory project tree on the metadata
// stand-in: rows moved within the tree (and moves the tree must refuse or the service refuses),
// clips, ranges and log entries placed in folders and sequences, AAF files, and drops of another
// process or of cut-short payloads. Clips are live clips made from records; owners' ids come from
// the users of the MariaDB fixture.
#include "DatabaseTestSupport.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "RequestTargets.h"
#include "SequenceTestClips.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "dragexport/PictureEncodes.h"
#include "model/assets/AssetRegister.h"
#include "model/dragexport/DragPayload.h"
#include "model/logging/LogDragPayloads.h"
#include "model/users/User.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectModel.h"
#include "ui/resources/KitResources.h"
#include "ui/sequences/SequenceDrops.h"
#include "util/thread/BackgroundCall.h"

#include <QAbstractItemModelTester>
#include <QDataStream>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using SequenceTest::frame;

namespace {

// Folder and entry records written by the helpers carry this id, and init() gives it to the
// project that showTree() displays. The read-only project made by one test uses 6, so the two do
// not mix.
const int ProjectId = 5;

// "application/internal/item.id" as the layout has it: a count, then the numbers.
QByteArray itemNumbers(const QList<qint32> &numbers, qint32 count = -1)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A count of -1 writes the real size; any other value is written as it stands, so a payload
    // can announce numbers it does not hold. QDataStream writes big-endian, four bytes each:
    // itemNumbers({11}) is 00 00 00 01 00 00 00 0B.
    out << (count == -1 ? qint32(numbers.size()) : count);
    for (qint32 number : numbers)
        out << number;
    return bytes;
}

// One range of a clip as a log drag carries it. The in and out values are plain frame numbers that
// logEntryList() passes through frame(), and a logEntryId of -1 marks a range with no stored log
// entry behind it.
struct LogRecord
{
    qint32 clipId;
    qint64 in;
    qint64 out;
    QString name;
    qint32 logEntryId;
};

// "application/log.entry.list": a count, then clip id, in, out, name, comment, log entry id and
// picture per record.
QByteArray logEntryList(const QList<LogRecord> &records)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(records.size());
    // The stream has no field names, so the order written here is the layout itself. The comment
    // and the picture are written empty, but they must still be written, or the reader would take
    // the next record's bytes for them.
    for (const LogRecord &record : records)
        out << record.clipId << frame(record.in) << frame(record.out) << record.name << QString() << record.logEntryId
            << QImage();
    return bytes;
}

// The big-endian ids of the media browser's id lists, with no count.
QByteArray idList(const QList<qint32> &ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Without a count, the number of ids follows from the length: idList({701, 702}) is eight
    // bytes, two ids of four. A length that is no multiple of four therefore cannot be a whole
    // list.
    for (qint32 id : ids)
        out << id;
    return bytes;
}

} // namespace

// Most tests follow one path: showTree() fills the service and builds the model, a payload is
// packed into QMimeData, dropMimeData() is called as a view would, and the outcome is read twice,
// from the rows of the model and from the records or requests of the service. Many of the writes
// run on background threads, so the reading helpers wait for them first. The service object and
// its client live as long as the whole run; init() empties the service, and cleanup() drops the
// model and clips after each test.
class TestProjectModelDrops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void formatsAndActions();
    void dragOfRows_data();
    void dragOfRows();
    void moves_data();
    void moves();
    void refusedMoveGoesBack();
    void dropsLeaveTheGuiThreadFree_data();
    void dropsLeaveTheGuiThreadFree();
    void clipIdsOntoAFolder();
    void logEntriesOntoAFolder();
    void folderRemovedDuringADrop();
    void clipEntryOfARefusedEntryIsDeleted();
    void clipsTheServiceCannotPlace_data();
    void clipsTheServiceCannotPlace();
    void imagesAndFiles();
    void readOnlyProjectTakesNothing();
    void ontoASequence_data();
    void ontoASequence();
    void files_data();
    void files();
    void importShowsWhatItMade_data();
    void importShowsWhatItMade();

private:
    // Project 5 ("Features"): folders Rushes (10, holding Inner 12, which holds Deepest 14) and
    // Cuts (11), the log entry Sunrise (20 over log entry 30); all fetched.
    void showTree();
    // Names, one line per row, indented per level.
    QStringList treeText(const QModelIndex &parent = QModelIndex(), int depth = 0) const;
    // A parent of -1 puts the folder at the top of the project. The record goes straight into the
    // service without a request, so a model that has already read its rows does not notice it.
    void putFolder(int id, const QString &name, int parent = -1);
    // itemKey is the field that says what the entry holds, such as log_entry_id or sequence_id,
    // and itemId is the id stored under it. extra adds further fields, for example the owner of a
    // sequence.
    void putEntry(int id, const QString &itemKey, int itemId, int parent = -1, const QVariantMap &extra = {});
    void putLogEntry(int id, const QString &name);
    QModelIndex rowNamed(const QString &path) const;
    QStringList writes() const;
    // Waits for the writes and reads a drop started on background threads.
    void settle() const
    {
        // qWaitFor runs the event loop while it polls, so queued calls are handled here as well.
        // Both conditions have to hold at the same moment, since a finished write may be followed
        // by a read. After 30 seconds it only warns and lets the caller's own comparison fail with
        // the values it found.
        if (!QTest::qWaitFor([this] { return !m_model->writesUnderWay() && !m_model->loadsUnderWay(); }, 30000))
            qWarning("the drop's requests did not answer");
    }
    Qorm::ClipPtr clip(int id, const QString &name);
    // The records the service made from that id on, in id order.
    QList<QVariantMap> createdSince(const QString &collection, int first) const;

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // Mutable because the const helpers, writes() and createdSince() among them, ask it for its
    // requests and records.
    mutable TestMetadataService m_service;
    // QormAPI is handed the bare pointer, so this object has to stay alive until cleanupTestCase()
    // has taken it out again.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    std::unique_ptr<ProjectModel> m_model;
    // Watches m_model and aborts the run on a breach of the model rules. It is reset before the
    // model wherever both go.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Holds a reference to every clip that clip() made, so that an id in a payload has a live clip
    // to lead to until the test ends.
    QList<Qorm::ClipPtr> m_clips;
    Qorm::ProjectData m_features;
    // Read through the function that init() installs, at the time of the drop, so a test sets its
    // keys simply by assigning here.
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    // The id the database gave the user ada. The row is inserted afresh for each test, so the id
    // is read afresh too and must not be assumed to stay the same.
    int m_ada = -1;
};

void TestProjectModelDrops::initTestCase()
{
    KitResources::install();
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // The service has to be running before the client is built, because the client is given its
    // port.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestProjectModelDrops::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DatabaseTest::DirectConnection direct;
    // The table is emptied first, so that exactly one row named ada exists and the query by name
    // below finds the id of this insert.
    QVERIFY(direct.empty({QStringLiteral("admin.users")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.users ( username ) VALUES( 'ada' )")));
    m_ada = direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username='ada'")).toInt();
    User::current().setUserName(QStringLiteral("ada"));
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
    m_modifiers = Qt::NoModifier;
    // The lambda reads the member on each call rather than copying its value, which is what lets
    // ontoASequence() change the keys after this point.
    SequenceDrops::setModifiersForTesting([this] { return m_modifiers; });
    // Records from the test before go here. The id fields are then named for each collection whose
    // records the tests look up or let the service create.
    m_service.reset();
    m_service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    m_service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    m_service.setIdKey(QStringLiteral("project_clips"), QStringLiteral("project_clip_id"));
    m_service.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    // The service names every entry it makes by a UUID of its own.
    m_service.setUuidKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_uuid"));
    m_service.setPostAssignsUuid(QStringLiteral("project_entries"));
    // The project is owned by the same name that was set as the current user above. The record put
    // into the service comes from this very object, so the model's project and the service's agree
    // on name, id, UUID and owner.
    m_features = Qorm::ProjectData(QStringLiteral("Features"), ProjectId);
    m_features.setUuid(QUuid::createUuid());
    m_features.setOwner(QStringLiteral("ada"));
    m_service.put(QStringLiteral("projects"), ProjectId, m_features.toJSON(0).toMap());
}

// Runs after a failed test as well. The import function set by some tests captures their locals by
// reference, so it has to be removed before the next test could reach it. The rest goes in order
// of dependence: the tester before the model it watches, the model before the clips, and the
// register last.
void TestProjectModelDrops::cleanup()
{
    ProjectModel::setAafImport(nullptr);
    SequenceDrops::setModifiersForTesting(nullptr);
    m_tester.reset();
    m_model.reset();
    m_clips.clear();
    m_register.reset();
}

void TestProjectModelDrops::cleanupTestCase()
{
    // Withdrawn here because m_client is destroyed with the test object, after which the pointer
    // held by QormAPI would dangle.
    QormAPI::setClientForTesting(nullptr);
    // If initTestCase() fails, no test opens the connection, yet this function still runs; then
    // there is nothing to remove.
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

void TestProjectModelDrops::putFolder(int id, const QString &name, int parent)
{
    // The top of the project is stored as an invalid QVariant, not as the number -1.
    // refusedMoveGoesBack() relies on this when it compares the stored parent with QVariant().
    QVariantMap folder {{QStringLiteral("project_folder_id"), id}, {QStringLiteral("project_id"), ProjectId},
        {QStringLiteral("name"), name}, {QStringLiteral("parent_folder_id"), parent == -1 ? QVariant() : parent}};
    m_service.put(QStringLiteral("project_folders"), id, folder);
}

void TestProjectModelDrops::putEntry(int id, const QString &itemKey, int itemId, int parent, const QVariantMap &extra)
{
    // The copy of extra comes first, so the fields inserted below win if extra names one of them
    // too.
    QVariantMap entry = extra;
    entry.insert(QStringLiteral("project_entry_id"), id);
    entry.insert(QStringLiteral("project_entry_uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    entry.insert(QStringLiteral("project_id"), ProjectId);
    entry.insert(QStringLiteral("parent_folder_id"), parent == -1 ? QVariant() : parent);
    // putEntry(20, "log_entry_id", 30) thus stores entry 20 with log_entry_id 30, which is the
    // Sunrise row once the model has looked up that log entry's name.
    entry.insert(itemKey, itemId);
    m_service.put(QStringLiteral("project_entries"), id, entry);
}

void TestProjectModelDrops::putLogEntry(int id, const QString &name)
{
    m_service.put(
        QStringLiteral("log_entries"), id, {{QStringLiteral("log_entry_id"), id}, {QStringLiteral("name"), name}});
}

// Everything is put into the service before the model is built, so the model's first reads already
// find it. A test that needs another row from the start, as ontoASequence() does, has to put it
// there before calling this.
void TestProjectModelDrops::showTree()
{
    putFolder(10, QStringLiteral("Rushes"));
    putFolder(11, QStringLiteral("Cuts"));
    putFolder(12, QStringLiteral("Inner"), 10);
    putFolder(14, QStringLiteral("Deepest"), 12);
    putLogEntry(30, QStringLiteral("Sunrise"));
    putEntry(20, QStringLiteral("log_entry_id"), 30);
    m_model = std::make_unique<ProjectModel>(QList<Qorm::ProjectData> {m_features});
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester expands the project; that read answers later.
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->loadsUnderWay(), 30000);
    m_model->forceFetchMore(m_model->index(0, 0));
    // The order matters: rowNamed() sees only rows that have been read, so Rushes must be fetched
    // before Inner can be found, and Inner before Deepest. Reading all of them now means a later
    // drop meets folders whose rows are known.
    for (const QString &path : {"Features/Rushes", "Features/Cuts", "Features/Rushes/Inner"})
        m_model->forceFetchMore(rowNamed(path));
    m_model->forceFetchMore(rowNamed(QStringLiteral("Features/Rushes/Inner/Deepest")));
    // Forgets the reads made while building the tree, so that the requests counted later belong to
    // the drop under test.
    m_service.server().clearRequests();
}

// Only the outermost call waits, as the recursion passes a depth of at least 1. Depth counts from
// the given parent: Deepest shows as three spaces and its name from the root, while the rows of a
// folder passed in start with no indent. The wait can change rows, so a plain index passed as
// parent must belong to a row that stays in place.
QStringList TestProjectModelDrops::treeText(const QModelIndex &parent, int depth) const
{
    if (depth == 0)
        settle();
    QStringList lines;
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        lines << QString(depth, QLatin1Char(' ')) + index.data().toString();
        lines << treeText(index, depth + 1);
    }
    return lines;
}

// Goes down one level per name and takes the first row that matches. Nothing is fetched, so a row
// not read yet counts as missing. The result for a missing row is an invalid index, which a model
// also takes for its root; callers that depend on the row should check it. The match is on the
// displayed text, so a folder shown as "Cuts (adding…)" is not found as "Cuts".
QModelIndex TestProjectModelDrops::rowNamed(const QString &path) const
{
    QModelIndex at;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        QModelIndex found;
        for (int row = 0; row < m_model->rowCount(at) && !found.isValid(); ++row) {
            if (m_model->index(row, 0, at).data().toString() == name)
                found = m_model->index(row, 0, at);
        }
        if (!found.isValid())
            return QModelIndex();
        at = found;
    }
    return at;
}

// The requests that change something on the service, in order.
QStringList TestProjectModelDrops::writes() const
{
    settle();
    QStringList lines;
    // Each target is a line such as "PUT /project_folders/11". Reads are left out, since
    // background loads add them in numbers that the tests do not predict.
    for (const QString &line : TestHttp::targets(m_service.server().requests())) {
        if (!line.startsWith(QLatin1String("GET ")))
            lines << line;
    }
    return lines;
}

QList<QVariantMap> TestProjectModelDrops::createdSince(const QString &collection, int first) const
{
    settle();
    QList<QVariantMap> records;
    // The upper bound is read after the wait, so it covers what the drop created in the
    // background. One run of ids serves all collections: an id that belongs to another collection
    // gives an empty record and is passed over. Callers take nextId() before the drop and pass it
    // as first.
    for (int id = first; id < m_service.nextId(); ++id) {
        const QVariantMap record = m_service.record(collection, id);
        if (!record.isEmpty())
            records << record;
    }
    return records;
}

Qorm::ClipPtr TestProjectModelDrops::clip(int id, const QString &name)
{
    SequenceTest::ClipSpec spec;
    spec.id = id;
    spec.name = name;
    // Fifty frames from 100 cover 100 to 149, and the ranges the tests drag, such as 100 to 120 or
    // 141 to 145, lie within them.
    spec.start = 100;
    spec.frames = 50;
    const Qorm::ClipPtr made = SequenceTest::makeClip(spec);
    m_clips << made;
    return made;
}

void TestProjectModelDrops::formatsAndActions()
{
    showTree();
    // The comparison is sensitive to order, so rearranging the model's list fails here even if it
    // holds the same formats.
    QCOMPARE(m_model->mimeTypes(),
        QStringList({"text/uri-list", "application/clip.id.list", "application/image.id.list",
            "application/file.id.list", "application/clip.mark.in.out", "application/sequence.entry.list",
            "application/log.entry.list", "application/internal/item.id"}));
    // Rows dragged within the tree arrive as moves, clips and files from elsewhere as copies, so
    // both actions have to be offered.
    QCOMPARE(m_model->supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
    QCOMPARE(m_model->supportedDragActions(), Qt::CopyAction | Qt::MoveAction);
}

void TestProjectModelDrops::dragOfRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("numbers");
    QTest::newRow("one folder") << QStringList {"Features/Rushes"} << 0 << 1;
    QTest::newRow("folder and entry") << QStringList {"Features/Cuts", "Features/Sunrise"} << 0 << 2;
    // A row is named by its cell in column 0. Two rows picked by their column 1 cells alone
    // therefore give no item numbers.
    QTest::newRow("cells of column 1 only") << QStringList {"Features/Cuts", "Features/Sunrise"} << 1 << 0;
}

void TestProjectModelDrops::dragOfRows()
{
    QFETCH(QStringList, rows);
    QFETCH(int, column);
    QFETCH(int, numbers);
    showTree();
    QModelIndexList indexes;
    for (const QString &row : rows)
        indexes << rowNamed(row).siblingAtColumn(column);
    // mimeData() hands its result to the caller, who has to delete it. It must return an object
    // even when no cell counts as a row; the item format is then simply absent.
    std::unique_ptr<QMimeData> data(m_model->mimeData(indexes));
    QVERIFY(data);
    QCOMPARE(data->hasFormat(QStringLiteral("application/internal/item.id")), numbers > 0);
    if (numbers == 0)
        return;
    QList<int> read;
    QVERIFY(Logging::readItemNumbers(data->data(QStringLiteral("application/internal/item.id")), &read));
    QCOMPARE(read.size(), numbers);
    QCOMPARE(data->data(QStringLiteral("application/internal/process.token")), Logging::processToken());
    // Reads the same payload through the second reader, the one that is given the whole QMimeData,
    // and expects it to agree with the reader of the bare bytes.
    QCOMPARE(SequenceDrops::readItemNumbers(data.get()), read);
}

void TestProjectModelDrops::moves_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    // "own", "foreign", "none", "truncated", "huge"
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("writes");
    // A refused move must leave the tree exactly like this and send no write.
    const QStringList unchanged {"Features", " Rushes", "  Inner", "   Deepest", " Cuts", " Sunrise"};
    // A folder that moves goes behind the folders already there, so Cuts follows Inner. One PUT
    // for the moved row is enough.
    QTest::newRow("folder into a sibling")
        << "Features/Cuts"
        << "Features/Rushes"
        << "own" << true << QStringList {"Features", " Rushes", "  Inner", "   Deepest", "  Cuts", " Sunrise"}
        << QStringList {"PUT /project_folders/11"};
    QTest::newRow("entry into a folder deep down")
        << "Features/Sunrise"
        << "Features/Rushes/Inner/Deepest"
        << "own" << true << QStringList {"Features", " Rushes", "  Inner", "   Deepest", "    Sunrise", " Cuts"}
        << QStringList {"PUT /project_entries/20"};
    // Inner takes Deepest along, yet only Inner's own record changes. At its new level it stands
    // after the folder Cuts but before the entry Sunrise, because folders come before entries.
    QTest::newRow("folder up to its project")
        << "Features/Rushes/Inner"
        << "Features"
        << "own" << true << QStringList {"Features", " Rushes", " Cuts", " Inner", "  Deepest", " Sunrise"}
        << QStringList {"PUT /project_folders/12"};
    // The folder is already there, so nothing would change and the drop counts as refused.
    QTest::newRow("folder onto its own parent") << "Features/Rushes/Inner"
                                                << "Features/Rushes"
                                                << "own" << false << unchanged << QStringList();
    QTest::newRow("folder onto itself") << "Features/Rushes"
                                        << "Features/Rushes"
                                        << "own" << false << unchanged << QStringList();
    // Taking this move would make Rushes its own ancestor and cut the whole branch off from the
    // project. The next case has the target one level further down, so a check of direct children
    // alone would not catch it.
    QTest::newRow("folder into its own child") << "Features/Rushes"
                                               << "Features/Rushes/Inner"
                                               << "own" << false << unchanged << QStringList();
    QTest::newRow("folder into its grandchild") << "Features/Rushes"
                                                << "Features/Rushes/Inner/Deepest"
                                                << "own" << false << unchanged << QStringList();
    // An entry cannot hold rows, so it is no target for a move, whichever row is dragged.
    QTest::newRow("entry onto an entry") << "Features/Cuts"
                                         << "Features/Sunrise"
                                         << "own" << false << unchanged << QStringList();
    QTest::newRow("another process") << "Features/Cuts"
                                     << "Features/Rushes"
                                     << "foreign" << false << unchanged << QStringList();
    QTest::newRow("no token") << "Features/Cuts"
                              << "Features/Rushes"
                              << "none" << false << unchanged << QStringList();
    QTest::newRow("count cut short") << "Features/Cuts"
                                     << "Features/Rushes"
                                     << "truncated" << false << unchanged << QStringList();
    QTest::newRow("huge count") << "Features/Cuts"
                                << "Features/Rushes"
                                << "huge" << false << unchanged << QStringList();
}

void TestProjectModelDrops::moves()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, token);
    QFETCH(bool, moved);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, writes);
    showTree();
    // The payload comes from the model's own drag and is altered afterwards, so each refused case
    // differs from an accepted one in a single respect.
    std::unique_ptr<QMimeData> data(m_model->mimeData({rowNamed(dragged)}));
    QList<int> numbers;
    QVERIFY(Logging::readItemNumbers(data->data(QStringLiteral("application/internal/item.id")), &numbers));
    QCOMPARE(numbers.size(), 1);
    // One number makes eight bytes. Cut to six, the count of 1 is whole but only two of the
    // number's four bytes are left. The huge case announces 2147483647 numbers and holds one, so a
    // reader has to measure the count against the bytes that are there.
    if (token == QLatin1String("foreign"))
        data->setData(QStringLiteral("application/internal/process.token"), QByteArrayLiteral("another"));
    else if (token == QLatin1String("none"))
        data->removeFormat(QStringLiteral("application/internal/process.token"));
    else if (token == QLatin1String("truncated"))
        data->setData(QStringLiteral("application/internal/item.id"), itemNumbers({numbers.first()}).left(6));
    else if (token == QLatin1String("huge"))
        data->setData(QStringLiteral("application/internal/item.id"), itemNumbers({numbers.first()}, 0x7fffffff));
    // Row -1 means on the target itself rather than between two of its children.
    QCOMPARE(m_model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, rowNamed(target)), moved);
    QCOMPARE(treeText(), tree);
    // The fetched column is also called writes and hides the method, hence this->.
    QCOMPARE(this->writes(), writes);
    // The rows may look right while the service was sent the wrong parent, so the stored record is
    // looked at as well. Cuts moves successfully in one case, into Rushes, whose id is 10.
    if (moved && dragged == QLatin1String("Features/Cuts")) {
        const QVariantMap stored = m_service.record(QStringLiteral("project_folders"), 11);
        QCOMPARE(stored.value(QStringLiteral("parent_folder_id")).toInt(), 10);
    }
}

void TestProjectModelDrops::refusedMoveGoesBack()
{
    showTree();
    // Two rows in one drag: the first the service refuses stays where it was, the second moves.
    std::unique_ptr<QMimeData> data(m_model->mimeData({rowNamed("Features/Cuts"), rowNamed("Features/Sunrise")}));
    // The failure is armed for this one path, so the PUT for entry 20 in the same drag goes
    // through.
    m_service.failNext("PUT", QStringLiteral("/project_folders/11"), 500);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    // True although one row is refused: the return value says that the move was begun, and the
    // service's answer comes later.
    QVERIFY(m_model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, rowNamed("Features/Rushes/Inner")));
    QCOMPARE(treeText(), QStringList({"Features", " Rushes", "  Inner", "   Deepest", "   Sunrise", " Cuts"}));
    QCOMPARE(writes(), QStringList({"PUT /project_folders/11", "PUT /project_entries/20"}));
    QCOMPARE(
        m_service.record(QStringLiteral("project_folders"), 11).value(QStringLiteral("parent_folder_id")), QVariant());
    // Back at its own row, announced.
    QCOMPARE(rowNamed("Features/Cuts").row(), 1);
    // Cuts and Sunrise are each inserted under Inner, and Cuts is inserted once more at its old
    // place, which makes at least three.
    QVERIFY(inserted.count() >= 3);

    m_service.server().clearRequests();
    m_service.failNext("PUT", QStringLiteral("/project_folders/11"), 500);
    std::unique_ptr<QMimeData> alone(m_model->mimeData({rowNamed("Features/Cuts")}));
    // The row moves at once; the refusal puts it back.
    QVERIFY(m_model->dropMimeData(alone.get(), Qt::MoveAction, -1, 0, rowNamed("Features/Rushes")));
    QCOMPARE(treeText(), QStringList({"Features", " Rushes", "  Inner", "   Deepest", "   Sunrise", " Cuts"}));
}

void TestProjectModelDrops::dropsLeaveTheGuiThreadFree_data()
{
    QTest::addColumn<bool>("targetGone"); // Cuts is removed while the first clip entry is held
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("clips onto a folder") << false << QStringList {"one", "two"}
                                         << QStringList {"POST /project_clips", "POST /project_entries",
                                                "POST /project_clips", "POST /project_entries"};
    // The entry of the first clip is still sent after its clip entry was held, although the folder
    // has gone by then. The second clip is not begun, so two requests remain of the four.
    QTest::newRow("the folder gone meanwhile")
        << true << QStringList() << QStringList {"POST /project_clips", "POST /project_entries"};
}

// The service holds the first creation: the event loop turns, the folder says it takes rows,
// and the rows follow in the order of the drop; a folder gone meanwhile takes nothing more.
void TestProjectModelDrops::dropsLeaveTheGuiThreadFree()
{
    QFETCH(bool, targetGone);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, writes);
    showTree();
    clip(701, QStringLiteral("one"));
    clip(702, QStringLiteral("two"));
    QMimeData data;
    data.setData(QStringLiteral("application/clip.id.list"), idList({701, 702}));
    // A persistent index follows the row while others change and turns invalid when the row is
    // removed. Looking the folder up again by name would fail, as its text changes during the
    // drop.
    const QPersistentModelIndex cuts = rowNamed("Features/Cuts");
    m_service.server().clearRequests();
    // The hold has to be set before the drop, or the first request could be answered before the
    // test looks.
    m_service.holdNext("POST", QStringLiteral("/project_clips"));
    GuiGapProbe probe;
    QVERIFY(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, cuts));
    // From here until releaseHeld() the first creation is unanswered. Five further ticks in that
    // time show that the GUI thread's event loop keeps turning instead of waiting for the service.
    QTRY_VERIFY(m_service.heldWaiting());
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QCOMPARE(cuts.data().toString(), QStringLiteral("Cuts (adding…)"));
    QCOMPARE(m_model->rowCount(cuts), 0);
    QVERIFY(m_model->writesUnderWay());
    // Takes the folder out of the model directly, with the first request still held, so the drop
    // comes back to a target that no longer exists.
    if (targetGone)
        m_model->updateRemoveFolder(11);
    // The release has to come before writes(), which waits until no write is under way and would
    // otherwise run into its time limit.
    m_service.releaseHeld();
    QCOMPARE(this->writes(), writes);
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    QCOMPARE(cuts.isValid(), !targetGone);
    if (!targetGone) {
        QCOMPARE(treeText(cuts), rows);
        QCOMPARE(cuts.data().toString(), QStringLiteral("Cuts"));
    }
}

void TestProjectModelDrops::clipIdsOntoAFolder()
{
    showTree();
    clip(701, QStringLiteral("one"));
    clip(702, QStringLiteral("two"));
    clip(703, QStringLiteral("three"));
    QMimeData data;
    data.setData(QStringLiteral("application/clip.id.list"), idList({701, 702, 703}));
    const QModelIndex cuts = rowNamed("Features/Cuts");
    // Taken before the drop, so that every record the drop creates has an id from here on.
    const int first = m_service.nextId();
    QVERIFY(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, cuts));
    const QList<QVariantMap> entries = createdSince(QStringLiteral("project_entries"), first);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(createdSince(QStringLiteral("project_clips"), first).size(), 3);
    QStringList clipIds;
    // A clip is placed by two records: a clip entry holding the clip_id, and a project entry that
    // points to it by project_clip_id. The loop follows that link, which checks that each entry
    // leads to its own clip and that the order of the drop is kept.
    for (const QVariantMap &entry : entries) {
        QCOMPARE(entry.value(QStringLiteral("parent_folder_id")).toInt(), 11);
        QCOMPARE(entry.value(QStringLiteral("project_id")).toInt(), ProjectId);
        const QVariantMap clipEntry
            = m_service.record(QStringLiteral("project_clips"), entry.value(QStringLiteral("project_clip_id")).toInt());
        clipIds << clipEntry.value(QStringLiteral("clip_id")).toString();
    }
    QCOMPARE(clipIds, QStringList({"701", "702", "703"}));
    // Three rows at the end of the folder, named as the clips.
    QCOMPARE(treeText(cuts), QStringList({"one", "two", "three"}));
    // A DELETE would mean that a clip entry was made and then taken back, which must happen only
    // when its project entry is refused.
    QCOMPARE(writes().filter(QStringLiteral("DELETE")), QStringList());
}

void TestProjectModelDrops::logEntriesOntoAFolder()
{
    showTree();
    putLogEntry(31, QStringLiteral("Dawn"));
    clip(701, QStringLiteral("one"));
    QMimeData data;
    // Four records give three entries: the two that name log entry 31 fall together, while each
    // record with -1 becomes a clip entry of its own, even though both come from clip 701. A
    // sequence treats such repeats differently and keeps both, as ontoASequence() shows.
    data.setData(QStringLiteral("application/log.entry.list"),
        logEntryList({{701, 100, 120, "Dawn", 31}, {701, 100, 120, "Dawn", 31}, {701, 130, 140, "Unstored", -1},
            {701, 141, 145, "Unstored too", -1}}));
    const QModelIndex cuts = rowNamed("Features/Cuts");
    const int first = m_service.nextId();
    QVERIFY(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, cuts));
    // The stored log entry once; the two unstored ranges as clip entries of their own.
    const QList<QVariantMap> entries = createdSince(QStringLiteral("project_entries"), first);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.first().value(QStringLiteral("log_entry_id")).toInt(), 31);
    QCOMPARE(createdSince(QStringLiteral("project_clips"), first).size(), 2);
    QCOMPARE(m_model->rowCount(cuts), 3);
    QCOMPARE(m_model->index(0, 0, cuts).data().toString(), QStringLiteral("Dawn"));
}

// A drop of this program's own log entries, whose stored pictures have not come, reads them at
// once and runs no event loop: a message removing the folder dropped on, come meanwhile, is
// handled after the drop, which placed its entry there while the folder was.
void TestProjectModelDrops::folderRemovedDuringADrop()
{
    showTree();
    putLogEntry(31, QStringLiteral("Dawn"));
    const Qorm::ClipPtr one = clip(701, QStringLiteral("one"));
    PictureEncodes encodes;
    encodes.holdWorkers();
    Qorm::SequenceEntry entry(
        one, SequenceTest::frame(100), SequenceTest::frame(120), QStringLiteral("Dawn"), QImage(), QString());
    entry.setLogEntryID(31);
    // The entry names a stored picture but carries a null image, which is the state of an entry
    // whose picture has not been read yet.
    entry.setThumbnailID(QStringLiteral("stored-dawn.png"));
    DeferredMimeData data;
    data.setPayload(
        QStringLiteral("application/log.entry.list"), Logging::logEntryListPayload(QList<Qorm::SequenceEntry> {entry}));
    SystemMessageHandlerInterface *messages = nullptr;
    // The handler is not reachable through the model's interface, so it is searched for by type
    // among the model's child objects.
    for (QObject *child : m_model->children()) {
        if (auto *found = qobject_cast<SystemMessageHandlerInterface *>(child))
            messages = found;
    }
    QVERIFY(messages);
    // Queued before the drop, so the removal runs at the first turn of the event loop. If
    // dropMimeData() ran a loop inside, the folder would be gone before it returned.
    QMetaObject::invokeMethod(
        m_model.get(),
        [messages] {
            messages->handleMessage(QStringLiteral("project:folder:removed"),
                QVariantMap {{QStringLiteral("project_id"), ProjectId}, {QStringLiteral("project_folder_id"), 11}});
        },
        Qt::QueuedConnection);

    const int first = m_service.nextId();
    const QPersistentModelIndex cuts = rowNamed("Features/Cuts");
    QVERIFY(cuts.isValid());
    QVERIFY(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, cuts));
    // The index still being valid right after the call proves that the queued removal has not run.
    // The line below turns the loop, and the folder goes.
    QVERIFY(cuts.isValid());
    QTRY_VERIFY(!cuts.isValid());
    settle();
    const QList<QVariantMap> entries = createdSince(QStringLiteral("project_entries"), first);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().value(QStringLiteral("log_entry_id")).toInt(), 31);
    // The workers are let go before the pool is waited for, and both happen before the locals of
    // this test are destroyed.
    encodes.releaseWorkers();
    Thread::backgroundPool()->waitForDone();
}

void TestProjectModelDrops::clipEntryOfARefusedEntryIsDeleted()
{
    showTree();
    clip(701, QStringLiteral("one"));
    QMimeData data;
    data.setData(QStringLiteral("application/clip.id.list"), idList({701}));
    // The clip entry succeeds and the project entry that should point to it fails. Left alone, the
    // clip entry would stay behind with nothing leading to it.
    m_service.failNext("POST", QStringLiteral("/project_entries"), 500);
    const QModelIndex cuts = rowNamed("Features/Cuts");
    // Sent; the service's refusal leaves no row.
    QVERIFY(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, cuts));
    settle();
    QCOMPARE(m_service.count(QStringLiteral("project_clips")), 0);
    // The one entry left is Sunrise, which showTree() put there.
    QCOMPARE(m_service.count(QStringLiteral("project_entries")), 1);
    QCOMPARE(m_model->rowCount(cuts), 0);
    const QStringList sent = writes();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.mid(0, 2), QStringList({"POST /project_clips", "POST /project_entries"}));
    // Only the start is compared, because the service chooses the id of the clip entry.
    QVERIFY2(sent.at(2).startsWith(QLatin1String("DELETE /project_clips/")), qPrintable(sent.join(", ")));
}

// An empty failure means that the payload itself is unusable and the drop must return false.
// Otherwise failure is the path whose POST the service answers with 500, which happens after the
// drop has already returned true.
void TestProjectModelDrops::clipsTheServiceCannotPlace_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("failure");
    QTest::newRow("clip named by no record") << QByteArray("application/clip.id.list") << idList({999}) << QString();
    QTest::newRow("clip entry refused") << QByteArray("application/clip.id.list") << idList({701}) << "/project_clips";
    QTest::newRow("log entry refused") << QByteArray("application/log.entry.list")
                                       << logEntryList({{701, 100, 120, "Dawn", 31}}) << "/project_entries";
    // Twenty bytes hold the count and the clip id, eight together, and break off twelve bytes
    // later inside the first record.
    QTest::newRow("log entries cut short") << QByteArray("application/log.entry.list")
                                           << logEntryList({{701, 100, 120, "Dawn", 31}}).left(20) << QString();
    // The length is given explicitly, since the text would otherwise end at its first zero byte.
    // Three bytes are less than the four of one id.
    QTest::newRow("id list of three bytes")
        << QByteArray("application/clip.id.list") << QByteArray("\0\0\2", 3) << QString();
}

void TestProjectModelDrops::clipsTheServiceCannotPlace()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, payload);
    QFETCH(QString, failure);
    showTree();
    putLogEntry(31, QStringLiteral("Dawn"));
    clip(701, QStringLiteral("one"));
    if (!failure.isEmpty())
        m_service.failNext("POST", failure, 500);
    QMimeData data;
    data.setData(QString::fromLatin1(format), payload);
    const QModelIndex cuts = rowNamed("Features/Cuts");
    // Refused at once, or sent and refused by the service: no row either way.
    QCOMPARE(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, cuts), !failure.isEmpty());
    settle();
    QCOMPARE(m_model->rowCount(cuts), 0);
    QCOMPARE(m_service.count(QStringLiteral("project_clips")), 0);
    QCOMPARE(m_service.count(QStringLiteral("project_entries")), 1);
}

void TestProjectModelDrops::imagesAndFiles()
{
    showTree();
    // One drag may carry several formats. Both are taken here, the image first and then the files
    // in their order. Such an entry holds image_id or file_id itself and needs no second record,
    // unlike a clip.
    QMimeData data;
    data.setData(QStringLiteral("application/image.id.list"), idList({41}));
    data.setData(QStringLiteral("application/file.id.list"), idList({51, 52}));
    const int first = m_service.nextId();
    QVERIFY(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, m_model->index(0, 0)));
    const QList<QVariantMap> entries = createdSince(QStringLiteral("project_entries"), first);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).value(QStringLiteral("image_id")).toInt(), 41);
    QCOMPARE(entries.at(1).value(QStringLiteral("file_id")).toInt(), 51);
    QCOMPARE(entries.at(2).value(QStringLiteral("file_id")).toInt(), 52);
    // At the project's top: no parent folder.
    QVERIFY(entries.at(2).value(QStringLiteral("parent_folder_id")).isNull());
    // Rushes, Cuts and Sunrise were there before, and the drop adds three more.
    QCOMPARE(m_model->rowCount(m_model->index(0, 0)), 3 + 3);
}

void TestProjectModelDrops::readOnlyProjectTakesNothing()
{
    Qorm::ProjectData locked(QStringLiteral("Locked"), 6);
    locked.setUuid(QUuid::createUuid());
    locked.setOwner(QStringLiteral("bob"));
    locked.setReadOnly(true);
    m_service.put(QStringLiteral("projects"), 6, locked.toJSON(0).toMap());
    m_model = std::make_unique<ProjectModel>(QList<Qorm::ProjectData> {locked});
    // The project's rows are read now, so that the reads are over before the requests are cleared
    // and the count of zero below speaks for the drop alone.
    m_model->forceFetchMore(m_model->index(0, 0));
    QVERIFY(m_model->isReadOnly(m_model->index(0, 0)));
    m_service.server().clearRequests();
    // The clip exists, so the refusal cannot be put down to an unknown id.
    clip(701, QStringLiteral("one"));
    QMimeData data;
    data.setData(QStringLiteral("application/clip.id.list"), idList({701}));
    data.setData(QStringLiteral("application/file.id.list"), idList({51}));
    QVERIFY(!m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, m_model->index(0, 0)));
    // Counts requests of every kind: the drop has to be turned down before anything is even asked
    // of the service.
    QCOMPARE(m_service.server().requests().size(), 0);
}

void TestProjectModelDrops::ontoASequence_data()
{
    QTest::addColumn<QString>("drop");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("clip id appended") << "clip" << Qt::KeyboardModifiers() << true
                                      << QStringList({"first", "second", "three"});
    QTest::newRow("one log entry twice") << "log twice" << Qt::KeyboardModifiers() << true
                                         << QStringList({"first", "second", "Dawn", "Dawn"});
    // An entry dropped back on its own sequence changes nothing. With Ctrl the same payload makes
    // a copy at the end, and with another process's token it is added without Ctrl too.
    QTest::newRow("own entry back") << "own" << Qt::KeyboardModifiers() << false << QStringList({"first", "second"});
    QTest::newRow("own entry with Ctrl") << "own" << Qt::KeyboardModifiers(Qt::ControlModifier) << true
                                         << QStringList({"first", "second", "first"});
    QTest::newRow("own entry from another process")
        << "foreign" << Qt::KeyboardModifiers() << true << QStringList({"first", "second", "first"});
}

void TestProjectModelDrops::ontoASequence()
{
    QFETCH(QString, drop);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, dropped);
    QFETCH(QStringList, names);
    // The owner fields name the current user, and the test checks below that the row is not
    // read-only. Both records have to be in place before showTree() builds the model.
    putEntry(22, QStringLiteral("sequence_id"), 72, -1,
        {{QStringLiteral("owner_name"), QStringLiteral("ada")}, {QStringLiteral("owner_id"), m_ada}});
    m_service.put(QStringLiteral("sequences"), 72, {{QStringLiteral("sequence_id"), 72}});
    showTree();
    // The sequence is the last row under the project, since entries follow the folders and 22
    // comes after 20. It is taken by position because its name is not loaded.
    const QModelIndex row = m_model->index(m_model->rowCount(m_model->index(0, 0)) - 1, 0, m_model->index(0, 0));
    const Qorm::SequencePtr sequence = m_model->entry(row).sequence;
    QVERIFY(sequence);
    QVERIFY(!m_model->isReadOnly(row));
    const Qorm::ClipPtr one = clip(701, QStringLiteral("one"));
    clip(703, QStringLiteral("three"));
    // The position -1 appends, so first comes before second. insertEntry() returns the entry's id,
    // which serves to name it here and to refer to it in the dragged record below.
    const int first = sequence->insertEntry(one, frame(100), frame(110), -1);
    sequence->setEntryName(sequence->entryByID(first), QStringLiteral("first"));
    sequence->setEntryName(
        sequence->entryByID(sequence->insertEntry(one, frame(111), frame(120), -1)), QStringLiteral("second"));
    m_modifiers = modifiers;

    QMimeData data;
    if (drop == QLatin1String("clip")) {
        data.setData(QStringLiteral("application/clip.id.list"), idList({703}));
    } else if (drop == QLatin1String("log twice")) {
        data.setData(QStringLiteral("application/log.entry.list"),
            logEntryList({{701, 100, 120, "Dawn", 31}, {701, 100, 120, "Dawn", 31}}));
    } else {
        // The own and foreign cases share this record and differ only in the token, so any
        // difference in outcome comes from the token or the modifiers.
        Logging::SequenceEntryRecord record;
        record.clipId = 701;
        record.start = frame(100);
        record.end = frame(110);
        record.name = QStringLiteral("first");
        record.entryId = first;
        data.setData(QStringLiteral("application/sequence.entry.list"), Logging::writeSequenceEntryList({record}));
        data.setData(QStringLiteral("application/internal/process.token"),
            drop == QLatin1String("own") ? Logging::processToken() : QByteArrayLiteral("another"));
    }
    // The action is CopyAction in every case, so it cannot be what tells an entry put back from a
    // copy. The entries are read straight after the call without waiting, so they must be in the
    // sequence when it returns.
    QCOMPARE(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, row), dropped);
    QStringList shown;
    for (const Qorm::SequenceEntry &entry : sequence->entries())
        shown << entry.name();
    QCOMPARE(shown, names);
}

void TestProjectModelDrops::files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<bool>("imported");
    // The capitals check that the ending is matched without regard to case.
    QTest::newRow("AAF in capitals onto the project") << "cut.AAF"
                                                      << "Features" << true << true;
    // The drop on a folder is reported as taken, yet no import is started for it.
    QTest::newRow("AAF onto a folder") << "cut.aaf"
                                       << "Features/Cuts" << true << false;
    QTest::newRow("text onto the project") << "notes.txt"
                                           << "Features" << false << false;
}

void TestProjectModelDrops::files()
{
    QFETCH(QString, file);
    QFETCH(QString, target);
    QFETCH(bool, dropped);
    QFETCH(bool, imported);
    showTree();
    QStringList imports;
    // Stands in for the import and notes the file name and project it was called with. It captures
    // a local by reference, which is why cleanup() takes it out again.
    ProjectModel::setAafImport([&imports](const QString &path, const Qorm::ProjectData &project) {
        imports << QFileInfo(path).fileName() + QLatin1Char(' ') + project.name();
    });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMimeData data;
    // The path is only put together and no file is created under it, so the outcome here cannot
    // depend on a file's contents.
    data.setUrls({QUrl::fromLocalFile(dir.filePath(file))});
    QCOMPARE(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, rowNamed(target)), dropped);
    // The import waits for the event loop, after the drop.
    QVERIFY(imports.isEmpty());
    // An expected import is waited for. Where none is expected, the loop is turned once instead,
    // so that one queued by mistake would have run before the check.
    if (imported)
        QTRY_COMPARE(imports, QStringList({file + QStringLiteral(" Features")}));
    else
        QCoreApplication::processEvents();
    if (!imported)
        QVERIFY(imports.isEmpty());
    // The replaced import makes no requests, so any write found here would come from the drop
    // itself.
    QCOMPARE(writes(), QStringList());
}

// folder is the id of a folder the import makes, or -1 for none. under is the folder that receives
// the sequence, with -1 for the top of the project and -2 for no sequence at all. opened is a row
// whose children still have to be read before the trees are compared.
void TestProjectModelDrops::importShowsWhatItMade_data()
{
    QTest::addColumn<int>("folder");
    QTest::addColumn<int>("under");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("modelGoes");
    const QStringList before {"Features", " Rushes", "  Inner", "   Deepest", " Cuts", " Sunrise"};
    QTest::newRow("new folder holding the sequence") << 40 << 40 << "Features/AAF cuts"
                                                     << QStringList {"Features", " Rushes", "  Inner", "   Deepest",
                                                            " Cuts", " AAF cuts", "  sequence 80", " Sunrise"}
                                                     << false;
    QTest::newRow("sequence at the top") << -1 << -1 << QString()
                                         << QStringList {"Features", " Rushes", "  Inner", "   Deepest", " Cuts",
                                                " Sunrise", " sequence 80"}
                                         << false;
    QTest::newRow("sequence in a folder already read")
        << -1 << 11 << QString()
        << QStringList {"Features", " Rushes", "  Inner", "   Deepest", " Cuts", "  sequence 80", " Sunrise"} << false;
    QTest::newRow("sequence three folders down")
        << -1 << 14 << QString()
        << QStringList {"Features", " Rushes", "  Inner", "   Deepest", "    sequence 80", " Cuts", " Sunrise"}
        << false;
    // A failed import made nothing: the rows read again are not doubled.
    QTest::newRow("nothing made") << -1 << -2 << QString() << before << false;
    // The expected tree is empty because the test returns before it would compare one.
    QTest::newRow("model gone meanwhile") << 40 << 40 << QString() << QStringList() << true;
}

void TestProjectModelDrops::importShowsWhatItMade()
{
    QFETCH(int, folder);
    QFETCH(int, under);
    QFETCH(QString, opened);
    QFETCH(QStringList, tree);
    QFETCH(bool, modelGoes);
    showTree();
    // The stand-in takes what the import makes while it runs, as the dialog's requests would.
    bool imported = false;
    // Runs later from the event loop and uses the locals by reference, so the test must not end
    // before it has run; both ways out below wait for that. It writes straight into the service,
    // which is why no write request appears at the end.
    ProjectModel::setAafImport([&](const QString &, const Qorm::ProjectData &) {
        imported = true;
        if (folder != -1)
            putFolder(folder, QStringLiteral("AAF cuts"));
        if (under != -2) {
            m_service.put(QStringLiteral("sequences"), 80, {{QStringLiteral("sequence_id"), 80}});
            putEntry(41, QStringLiteral("sequence_id"), 80, under);
        }
        // Destroys the model while the model's own call to the import is still running, so the
        // code that made the call must not touch the model afterwards.
        if (modelGoes) {
            m_tester.reset();
            m_model.reset();
        }
    });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("cut.aaf")))});
    QVERIFY(m_model->dropMimeData(&data, Qt::CopyAction, -1, 0, rowNamed(QStringLiteral("Features"))));
    // There is no model left to read, so this case ends once the import has run.
    if (modelGoes) {
        QTRY_VERIFY(!m_model);
        return;
    }
    // Read again on background threads, with no second pick of the project.
    QTRY_VERIFY(imported);
    // The new folder shows up once the project has been read again, but its own rows are read
    // separately, so they are fetched here for the sequence inside to appear.
    if (!opened.isEmpty()) {
        QTRY_VERIFY(rowNamed(opened).isValid());
        // The model tester may have read it already.
        if (m_model->canFetchMore(rowNamed(opened)))
            m_model->fetchMore(rowNamed(opened));
    }
    // The sequences of this fixture are not loaded, so their rows go by their records' ids.
    std::function<QStringList(const QModelIndex &, int)> shown = [&](const QModelIndex &parent, int depth) {
        QStringList lines;
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            const Qorm::SequencePtr sequence = m_model->entry(index).sequence;
            // A row with a sequence is shown by the record's id, as in "sequence 80"; other rows
            // go by their displayed name.
            lines << QString(depth, QLatin1Char(' '))
                    + (sequence ? QStringLiteral("sequence %1").arg(sequence->db_id()) : index.data().toString());
            lines << shown(index, depth + 1);
        }
        return lines;
    };
    // The expression is evaluated anew on each attempt, so every try waits for running requests
    // and then walks the tree again. The extra parentheses keep the comma from splitting the
    // macro's arguments.
    QTRY_COMPARE((settle(), shown(QModelIndex(), 0)), tree);
    QCOMPARE(writes(), QStringList());
}

// Provides the application object whose event loop the waits above depend on, and runs the slots
// in the order they are declared.
QTEST_MAIN(TestProjectModelDrops)
#include "tst_projectmodeldrops.moc"
