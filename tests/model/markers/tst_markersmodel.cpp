// The markers model over the markers of a stored sequence on the metadata stand-in: rows and
// cells under the model tester while other clients and the timeline change the markers, custom
// columns from templates, edits, additions and removals, drags and drops.
#include "GuiGapProbe.h"
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "SequenceTestClips.h"
#include "StandInTemplates.h"
#include "dragexport/FakeDragExport.h"

#include "model/assets/AssetRegister.h"
#include "model/customui/CustomUI.h"
#include "model/dragexport/DragKeys.h"
#include "model/markers/MarkerDefaults.h"
#include "model/markers/MarkerListEntry.h"
#include "model/markers/MarkerRegister.h"
#include "model/markers/MarkersModel.h"
#include "model/markers/MarkersSortModel.h"
#include "model/markers/SequenceMarkers.h"
#include "model/sequences/Sequence.h"
#include "model/undo/QormSignals.h"
#include "records/logentries/Marker.h"
#include "records/projects/SequenceMarkerData.h"
#include "util/thread/GuiThreadCheck.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Markers::MarkerListEntry;
using Markers::MarkerRegister;
using Markers::MarkersModel;
using Markers::MarkersSortModel;
using Media::Timecode;
using namespace Qorm;
using namespace SequenceTest;

namespace {

const QString Collection = QStringLiteral("sequence_markers");
// The template with two marker fields: "take" (text) and "approved" (boolean).
const int MarkerTemplate = 7;

// Reaches cells past the rows and columns, as no view hands them out.
class ProbeModel : public MarkersModel
{
public:
    using MarkersModel::createIndex;
};

// The hub's marker signals as "added 5", in order.
class HubLog : public QObject
{
public:
    // Passing this as the context object ties the three connections to the log's lifetime, so a
    // log on a test's stack stops listening when the test returns. The lines carry the id the hub
    // sends, which the tests compare with MarkerListEntry::id() and not with the database id.
    HubLog()
    {
        QormSignals *hub = QormSignals::instance();
        connect(hub, &QormSignals::signalMarkerAdded, this,
            [this](int id) { lines << QStringLiteral("added %1").arg(id); });
        connect(hub, &QormSignals::signalMarkerRemoved, this,
            [this](int id) { lines << QStringLiteral("removed %1").arg(id); });
        connect(hub, &QormSignals::signalMarkerUpdated, this,
            [this](int id) { lines << QStringLiteral("updated %1").arg(id); });
    }
    // Tests clear this between steps so that each comparison covers one change alone. A log made
    // after show() starts empty, whatever was announced during the first read.
    QStringList lines;
};

// Builds the expected bytes of a marker drag: two 32-bit numbers, highest byte first, eight bytes
// in all. For example 1 and 258 give 00 00 00 01 00 00 01 02.
QByteArray bigEndianPair(qint32 first, qint32 second)
{
    QByteArray bytes;
    for (qint32 value : {first, second}) {
        // The shift goes 24, 16, 8, 0, which puts the highest byte first whatever the byte order
        // of the machine. Casting to unsigned before the shift keeps a negative value's sign bit
        // from being smeared into the bytes.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((quint32(value) >> shift) & 0xff));
    }
    return bytes;
}

} // namespace

// Each test follows the same path: putMarker() places records on the service, show() builds the
// model over a sequence and waits for the background read, then the test changes something through
// the model, the register, the sequence or the service and compares rows, signals and requests.
// The service runs for the whole class, while the sequence id, register, clip and models are new
// for each test and each data row.
class TestMarkersModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void followsOtherClients();
    void followsTheTimeline();
    void invalidatedMarkerThatStaysKeepsItsRow();
    void editedOutOfEveryEntryLeaves();
    void columnsFollowTheTemplate();
    void sortsCustomColumnsByTheirText();
    void cells_data();
    void cells();
    void checkBoxAndEmptyComment();
    void edits_data();
    void edits();
    void readOnly();
    void addDefaults_data();
    void addDefaults();
    void removal();
    void editsAndRemovalsOffTheGuiThread();
    void firstReadOffTheGuiThread();
    void newMarkerEditedAsThePanelCloses();
    void cellsPastTheRowsAndColumns();
    void lookups();
    void dragPayload_data();
    void dragPayload();
    void altDragOffersAnHtmlTable();
    void drops_data();
    void drops();

private:
    // The stored sequence with entries 101, 102 and 103 of clip 1, each ten frames: sources
    // 0-9, 20-29 and 40-49 at timeline 0-9, 10-19 and 20-29.
    SequencePtr storedSequence();
    // The n-th marker record of this test's sequence (database id sequence * 10 + n).
    int dbId(int n) const { return m_sequenceId * 10 + n; }
    // The frame counts in the clip's source, not from the start of the entry or on the timeline.
    // Frame 25 on entry 102, which covers sources 20-29 at timeline 10-19, therefore shows at
    // timeline frame 15.
    void putMarker(int n, int entryId, qint64 sourceFrame, const QString &comment = QStringLiteral("m"),
        const QColor &colour = Qt::red, const QVariantMap &custom = {});
    // The model (and a sorted view of it) over the sequence, both under the model tester.
    void show(const SequencePtr &sequence);
    // Everything the service has been asked so far, over all tests. Looking for one test's request
    // still works because the path holds a database id that belongs to that test's sequence.
    QStringList requests() const { return MetadataTest::targets(m_templates.service().server().requests()); }
    // The texts of one column from the top row to the bottom one in the source model's order, not
    // in the sorted order.
    QStringList column(int column, int role = Qt::DisplayRole) const;

    // Mutable because requests() is const yet has to go through the service to reach the server's
    // log.
    mutable StandInTemplates::Service m_templates;
    std::unique_ptr<AssetRegister> m_register;
    ClipPtr m_clip;
    // Raised before each test, so the first one uses 101 and its markers 1011, 1012 and so on.
    // With n below ten the ids of two sequences cannot meet: 1019 is the last of sequence 101 and
    // 1020 comes before the first used in 102.
    int m_sequenceId = 100;
    SequencePtr m_sequence;
    // The testers and the sorted view hold plain pointers to this model, so they have to go before
    // it; cleanup() resets them in that order.
    std::unique_ptr<ProbeModel> m_model;
    std::unique_ptr<MarkersSortModel> m_sorted;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QAbstractItemModelTester> m_sortedTester;
};

// Starts the service once for all tests and teaches it the marker collection: which keys hold the
// id and the uuid, and that lists can be narrowed by sequence.
void TestMarkersModel::initTestCase()
{
    QVERIFY(m_templates.start());
    TestMetadataService &service = m_templates.service();
    service.setIdKey(Collection, QStringLiteral("sequence_marker_id"));
    service.setUuidKey(Collection, QStringLiteral("sequence_marker_uuid"));
    // Nothing empties the collection between tests, so records of earlier sequences can still be
    // there. The filter on sequence_id is what keeps them out of the list read for the present
    // one.
    service.addListFilter(Collection, QStringLiteral("sequence_id"));
    using F = CustomMetaDataFieldData;
    const F take = StandInTemplates::field(20, QStringLiteral("take"), QVariant::String, F::Markers);
    const F approved = StandInTemplates::field(21, QStringLiteral("approved"), QVariant::Bool, F::Markers);
    // A field for logs, put between the two marker fields on purpose. A model that took in fields
    // of other kinds would have seven columns instead of six and show "approved" in column 6
    // instead of 5.
    const F shot = StandInTemplates::field(22, QStringLiteral("scene"), QVariant::String, F::Logs);
    m_templates.putTemplate(MarkerTemplate, {take, shot, approved});
}

void TestMarkersModel::cleanupTestCase()
{
    m_templates.stop();
}

void TestMarkersModel::init()
{
    // Qt Test calls init() before each data row as well as each plain test, so even two rows of
    // cells() work on different sequences and different database ids.
    ++m_sequenceId;
    m_register = std::make_unique<AssetRegister>();
    // Nothing loads or writes the sequences behind the tests' backs.
    m_register->finaliseUpdatesAndShutdown();
    m_clip = makeClip(ClipSpec());
    // Each test begins with a template that adds no marker columns, leaving the four fixed ones.
    // Tests that need "take" and "approved" switch to MarkerTemplate before they call show(), as
    // the columns are taken up when the sequence is set.
    StandInTemplates::Service::use(4);
}

// Takes things down from the outside in: testers, sorted view, model, then the sequence, clip and
// register beneath them. The wait sits after the model is gone, because closing it can still send
// a last edit, and before the sequence is let go.
void TestMarkersModel::cleanup()
{
    m_sortedTester.reset();
    m_tester.reset();
    m_sorted.reset();
    m_model.reset();
    // The lists' last updates are answered before the next test's service.
    QVERIFY(Markers::SequenceMarkers::waitForRequests(10000));
    m_sequence.reset();
    m_clip.reset();
    m_register.reset();
    // The key override and the installed exporter are global, so both are put back here even if a
    // drag test returned early on a failed check.
    DragKeys::setOverride(std::nullopt);
    DragExportAccess::install(nullptr);
}

// Only the sequence and its entries are built here, in memory; its markers come from the service
// when the model shows it. The entry ids are the same in each test, and the markers are told apart
// by their sequence id.
SequencePtr TestMarkersModel::storedSequence()
{
    SequencePtr sequence(new Sequence(Sequence::SEQUENCE_DATABASE, m_sequenceId));
    for (int i = 0; i < 3; ++i) {
        // The last frame is included: for i = 1 the entry covers sources 20 to 29. The gaps
        // between the sources make source and timeline frames differ from the second entry on, so
        // a mix-up of the two shows in the tests.
        SequenceEntry entry(m_clip, frame(i * 20), frame(i * 20 + 9));
        entry.setDatabaseEntryID(101 + i);
        entry.setIndexInSequence(m_sequenceId, i);
        sequence->insertEntry(entry, -1);
    }
    return sequence;
}

// Writes straight into the service's store, as another client would, so a model already showing
// the sequence hears nothing of it. The test has to announce the change through the register, or
// make the list read again. Calling it again with the same n replaces that marker's record.
void TestMarkersModel::putMarker(
    int n, int entryId, qint64 sourceFrame, const QString &comment, const QColor &colour, const QVariantMap &custom)
{
    SequenceMarkerData record;
    record.setDatabaseEntryID(dbId(n));
    record.setUuid(QUuid::createUuid());
    record.setSequenceID(m_sequenceId);
    record.setSequenceEntryID(entryId);
    record.setTimeInSequenceEntry(frame(sourceFrame));
    record.setComment(comment);
    record.setColor(colour);
    record.setCustomData(custom);
    m_templates.service().put(Collection, dbId(n), record.toJSON(0).toMap());
}

// Builds the model and a view of it sorted by time, and returns once the first read is in, so
// callers can compare rows at once. Tests of the loading itself set up their model by hand.
void TestMarkersModel::show(const SequencePtr &sequence)
{
    m_sequence = sequence;
    m_model = std::make_unique<ProbeModel>();
    // Attached before the sequence is set, so that the tester also watches the change from no
    // sequence to the loaded rows. In fatal mode a broken model rule ends the run at the signal
    // that broke it.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_model->setSequence(sequence);
    m_sorted = std::make_unique<MarkersSortModel>();
    // The sort model is handed the sequence as well as the source model, before the first sort.
    m_sorted->sequence = sequence;
    m_sorted->setSourceModel(m_model.get());
    m_sorted->setDynamicSortFilter(true);
    m_sorted->sort(MarkersModel::ColumnTime);
    m_sortedTester = std::make_unique<QAbstractItemModelTester>(
        m_sorted.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The markers are read in the background.
    QTRY_VERIFY(!m_model->isLoading());
}

QStringList TestMarkersModel::column(int column, int role) const
{
    QStringList texts;
    for (int row = 0; row < m_model->rowCount(); ++row)
        texts << m_model->index(row, column).data(role).toString();
    return texts;
}

// Plays another client's additions, updates and deletions through the marker register. The last
// argument of each announcement tells whether it comes from this client: true must change nothing,
// since the model already holds its own edits, and false must bring the change in.
void TestMarkersModel::followsOtherClients()
{
    putMarker(1, 101, 2, QStringLiteral("one"));
    putMarker(2, 102, 25, QStringLiteral("two"));
    show(storedSequence());
    QCOMPARE(column(MarkersModel::ColumnComment), QStringList({"one", "two"}));
    QCOMPARE(column(MarkersModel::ColumnNumber), QStringList({"001", "002"}));
    HubLog hub;
    MarkerRegister *reg = MarkerRegister::instance();

    putMarker(3, 103, 41, QStringLiteral("three"));
    // Another sequence's marker and this client's own announcement change nothing.
    reg->emitSequenceMarkerAdded(m_sequenceId + 1000, dbId(3), false);
    reg->emitSequenceMarkerAdded(m_sequenceId, dbId(3), true);
    // Checked at once and again by the exact list below: had one of the two ignored announcements
    // been acted on as well, the row or its hub line could turn up twice.
    QCOMPARE(m_model->rowCount(), 2);
    reg->emitSequenceMarkerAdded(m_sequenceId, dbId(3), false);
    // The list is read off this thread: the row comes with the answer.
    QTRY_COMPARE(column(MarkersModel::ColumnComment), QStringList({"one", "two", "three"}));
    // The hub gets the list's own id for the marker, which is why it is asked of the new row and
    // not taken from dbId(3). Exactly one line is expected for one addition.
    QCOMPARE(hub.lines, QStringList {QStringLiteral("added %1").arg(m_model->entry(m_model->index(2, 0)).id())});
    QCOMPARE(m_sorted->index(2, MarkersModel::ColumnComment).data().toString(), QStringLiteral("three"));

    hub.lines.clear();
    putMarker(2, 102, 25, QStringLiteral("two, later"));
    // The spy is set up before the announcement that must be ignored, so the single signal
    // expected further down also proves that the first one caused none.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    reg->emitSequenceMarkerUpdated(dbId(2), true);
    QVERIFY(changed.isEmpty());
    reg->emitSequenceMarkerUpdated(dbId(2), false);
    // Read off this thread: the row changes when the copy is in.
    QTRY_COMPARE(m_model->index(1, MarkersModel::ColumnComment).data().toString(), QStringLiteral("two, later"));
    QCOMPARE(changed.size(), 1);
    // An update from outside may touch any field, so the signal spans the whole row, columns 0 to
    // 3 with the present template. An edit made through setData() reports its one cell instead.
    QCOMPARE(changed.first().at(0).toModelIndex(), m_model->index(1, 0));
    QCOMPARE(changed.first().at(1).toModelIndex(), m_model->index(1, 3));
    const int second = m_model->entry(m_model->index(1, 0)).id();
    QCOMPARE(hub.lines, QStringList {QStringLiteral("updated %1").arg(second)});

    hub.lines.clear();
    // Noted while the row still exists, as the id cannot be asked of the model once the marker is
    // gone.
    const int third = m_model->entry(m_model->index(2, 0)).id();
    reg->emitSequenceMarkerDeleted(dbId(3), true);
    QCOMPARE(m_model->rowCount(), 3);
    // A deletion needs nothing read from the service, so the row is expected to be gone as soon as
    // the call returns, with no waiting as for additions and updates.
    reg->emitSequenceMarkerDeleted(dbId(3), false);
    QCOMPARE(column(MarkersModel::ColumnComment), QStringList({"one", "two, later"}));
    QCOMPARE(hub.lines, QStringList {QStringLiteral("removed %1").arg(third)});
    QCOMPARE(m_sorted->rowCount(), 2);

    // A marker nobody shows: nothing to announce.
    hub.lines.clear();
    // Number 9 was never put on the service or in the list. Unknown ids must pass without a row
    // change or a hub line.
    reg->emitSequenceMarkerDeleted(dbId(9), false);
    reg->emitSequenceMarkerUpdated(dbId(9), false);
    QCOMPARE(m_model->rowCount(), 2);
    QVERIFY(hub.lines.isEmpty());
}

// Marker times are derived from the entries, so a change of the timeline has to move the markers.
// The test covers both a plain signal that entries changed and a real deletion of the middle
// entry.
void TestMarkersModel::followsTheTimeline()
{
    putMarker(1, 102, 25, QStringLiteral("on the middle entry"));
    putMarker(2, 103, 41, QStringLiteral("on the last"));
    const SequencePtr sequence = storedSequence();
    show(sequence);
    HubLog hub;

    // A change of the entries re-reads the list.
    putMarker(3, 103, 45, QStringLiteral("new"));
    // Sent by hand with the entries left as they are: the signal alone must make the list read the
    // service again, which is how the third marker is found without any announcement from the
    // register.
    emit sequence->entriesChanged();
    QTRY_COMPARE(column(MarkersModel::ColumnComment), QStringList({"on the middle entry", "on the last", "new"}));
    QList<int> ids;
    for (int row = 0; row < 3; ++row)
        ids << m_model->entry(m_model->index(row, 0)).id();
    QVERIFY(hub.lines.contains(QStringLiteral("added %1").arg(ids[2])));

    hub.lines.clear();
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // With entry 102 gone, entry 103 moves from timeline 20-29 to 10-19. Its markers at sources 41
    // and 45 therefore go from frames 21 and 25 to 11 and 15, while the marker on 102 has no entry
    // left and so no time.
    QVERIFY(sequence->deleteEntry(sequence->entryByDatabaseID(102)));
    // The first waits detached; the others move up with their entry.
    QCOMPARE(m_model->rowCount(), 3);
    // The edit role gives the time itself and the display role its text, so comparing with an
    // empty Timecode needs the edit role.
    QCOMPARE(m_model->index(0, 1).data(Qt::EditRole).value<Timecode>(), Timecode());
    QCOMPARE(m_model->index(1, 1).data(Qt::EditRole).value<Timecode>(), frame(11));
    QCOMPARE(m_model->index(2, 1).data(Qt::EditRole).value<Timecode>(), frame(15));
    QVERIFY(!changed.isEmpty());
    // Only the last signal is looked at, since the change may be reported in several steps. It
    // must cover all three rows from the first to the last column.
    QCOMPARE(changed.last().at(0).toModelIndex(), m_model->index(0, 0));
    QCOMPARE(changed.last().at(1).toModelIndex(), m_model->index(2, 3));
    // Takes the last three lines for the same reason: earlier lines from steps in between are
    // allowed, but the closing ones must name each marker once, in row order.
    QCOMPARE(hub.lines.mid(hub.lines.size() - 3),
        QStringList({QStringLiteral("updated %1").arg(ids[0]), QStringLiteral("updated %1").arg(ids[1]),
            QStringLiteral("updated %1").arg(ids[2])}));
    // Sorted by time, the detached marker (no time) goes last.
    QCOMPARE(m_sorted->index(0, MarkersModel::ColumnComment).data().toString(), QStringLiteral("on the last"));
    QCOMPARE(m_sorted->index(2, MarkersModel::ColumnComment).data().toString(), QStringLiteral("on the middle entry"));
}

// The timeline ends at frame 29, so frame 500 lies on no entry. An invalid marker that the service
// does not know stays in the list, and the model must keep its row instead of removing it on the
// report alone. editedOutOfEveryEntryLeaves() covers the stored marker, which does leave.
void TestMarkersModel::invalidatedMarkerThatStaysKeepsItsRow()
{
    show(storedSequence());
    HubLog hub;
    MessageCapture capture;
    // Outside every entry: reported invalid, but with nothing stored yet it stays in the list.
    const int id = m_model->addEntry(MarkerListEntry(frame(500), QStringLiteral("far"), Qt::red), -1);
    QVERIFY(id > 0);
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->indexForEntry(id, 0), m_model->index(0, 0));
    // Whatever the list reports later, the rows follow what it holds.
    QCoreApplication::processEvents();
    QCOMPARE(m_model->rowCount(), 1);
    QVERIFY(hub.lines.isEmpty());
}

void TestMarkersModel::editedOutOfEveryEntryLeaves()
{
    putMarker(1, 101, 2, QStringLiteral("one"));
    putMarker(2, 102, 25, QStringLiteral("two"));
    show(storedSequence());
    HubLog hub;
    const int id = m_model->entry(m_model->index(1, 0)).id();
    MessageCapture capture;
    // The edit itself is accepted and returns true; the marker is lost as a consequence of its new
    // time, not by a refusal of the value.
    QVERIFY(m_model->setData(m_model->index(1, 1), QVariant::fromValue(frame(500))));
    // Invalid there: deleted on the service (off this thread), and its row goes once it has left
    // the list.
    QTRY_VERIFY(requests().contains(QStringLiteral("DELETE /sequence_markers/%1").arg(dbId(2))));
    QCOMPARE(column(MarkersModel::ColumnComment), QStringList {"one"});
    // The user did not ask for this removal, so the model tells the hub of it. That differs from
    // removeEntry(), after which removal() expects the hub to hear nothing from the model.
    QCOMPARE(hub.lines, QStringList {QStringLiteral("removed %1").arg(id)});
}

// Custom columns start after the four fixed ones and follow the marker fields of the template in
// use: "take" becomes column 4 and "approved" column 5. They are taken up when the sequence is
// set, so a change of template needs setSequence() again, even with the same sequence.
void TestMarkersModel::columnsFollowTheTemplate()
{
    putMarker(1, 101, 2);
    show(storedSequence());
    QCOMPARE(m_model->columnCount(), 4);
    StandInTemplates::Service::use(MarkerTemplate);
    // The panel reloads the model after a template change.
    m_model->setSequence(m_sequence);
    // The columns are expected right after the call, before the rows have been read again, so
    // views can lay out their headers while the markers are still loading.
    QCOMPARE(m_model->columnCount(), 6);
    QTRY_VERIFY(!m_model->isLoading());
    QCOMPARE(m_model->rowCount(), 1);
    QStringList headers;
    for (int section = 0; section < 6; ++section)
        headers << m_model->headerData(section, Qt::Horizontal).toString();
    // Custom headers are the field's name in capitals, whereas customData() gives the key as it is
    // stored.
    QCOMPARE(headers, QStringList({"No.", "Time", "Colour", "Comment", "TAKE", "APPROVED"}));
    QVERIFY(!m_model->headerData(1, Qt::Vertical).isValid());
    QVERIFY(!m_model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QCOMPARE(m_model->customData(m_model->index(0, 5)).key, QStringLiteral("approved"));
    // A fixed column has no custom field, so an empty one comes back, and no warning is tied to
    // asking.
    QCOMPARE(m_model->customData(m_model->index(0, 2)).key, QString());
    {
        MessageCapture capture;
        // Section 7 less the four fixed columns is custom section 3, one past the two that exist
        // plus one more. The warning names the custom section, not the column asked for.
        QVERIFY(!m_model->headerData(7, Qt::Horizontal).isValid());
        QCOMPARE(capture.warnings(),
            QStringList {QStringLiteral("MarkersModel::headerData: no header for custom section 3")});
    }
    // Going back must drop the columns again, so none from the former template may linger.
    StandInTemplates::Service::use(0);
    m_model->setSequence(m_sequence);
    QCOMPARE(m_model->columnCount(), 4);
    QTRY_VERIFY(!m_model->isLoading());
}

// The takes are chosen so that their order differs from both the time and the row order: T1, T2,
// T3 gives two, three, one, while a sort still by time would give one, two, three.
void TestMarkersModel::sortsCustomColumnsByTheirText()
{
    StandInTemplates::Service::use(MarkerTemplate);
    putMarker(1, 101, 2, QStringLiteral("one"), Qt::red, {{"take", "T3"}});
    putMarker(2, 102, 22, QStringLiteral("two"), Qt::red, {{"take", "T1"}});
    putMarker(3, 103, 42, QStringLiteral("three"), Qt::red, {{"take", "T2"}});
    show(storedSequence());
    m_sorted->sort(MarkersModel::FirstCustomColumn, Qt::AscendingOrder);
    QStringList comments;
    for (int row = 0; row < m_sorted->rowCount(); ++row)
        comments << m_sorted->index(row, MarkersModel::ColumnComment).data().toString();
    QCOMPARE(comments, QStringList({"two", "three", "one"}));
}

// Pairs of column and role with the value expected from the single marker that cells() stores,
// under the template with two custom columns. An invalid variant stands for "nothing for this
// role".
void TestMarkersModel::cells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    const QVariant none;
    const int display = Qt::DisplayRole;
    const int edit = Qt::EditRole;
    const int check = Qt::CheckStateRole;
    const int align = Qt::TextAlignmentRole;
    // What the columns other than the comment are checked for below; the comment alone is aligned
    // to the left, as running text.
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    QTest::newRow("number") << 0 << display << QVariant("001");
    QTest::newRow("number, user role") << 0 << int(Qt::UserRole) << QVariant("001");
    QTest::newRow("number edits nothing") << 0 << edit << none;
    // Source frame 25 on entry 102 is five frames into the entry, which begins at timeline frame
    // 10, hence frame 15 here and in the next row.
    QTest::newRow("time as text") << 1 << display << QVariant(frame(15).toString(Timecode::FormatDisplay));
    QTest::newRow("time to edit") << 1 << edit << QVariant::fromValue(frame(15));
    QTest::newRow("colour") << 2 << display << QVariant(QColor(Qt::blue));
    QTest::newRow("colour, user role") << 2 << int(Qt::UserRole) << QVariant(QColor(Qt::blue));
    QTest::newRow("colour to edit") << 2 << edit << QVariant(QColor(Qt::blue));
    QTest::newRow("comment") << 3 << display << QVariant("a <b>bold</b> & plain");
    QTest::newRow("comment to edit") << 3 << edit << QVariant("a <b>bold</b> & plain");
    // The tooltip is rich text, so the comment has to be escaped or its own angle brackets would
    // be read as tags. The display role gives it as typed.
    QTest::newRow("comment tooltip, escaped")
        << 3 << int(Qt::ToolTipRole) << QVariant("<qt>a &lt;b&gt;bold&lt;/b&gt; &amp; plain</qt>");
    QTest::newRow("no tooltip on the time") << 1 << int(Qt::ToolTipRole) << none;
    QTest::newRow("custom text") << 4 << display << QVariant("T2");
    QTest::newRow("custom text to edit") << 4 << edit << QVariant("T2");
    // A boolean speaks through its check box only. Text for the display or edit role would put a
    // word beside the box or open a text editor on it.
    QTest::newRow("boolean shows no text") << 5 << display << none;
    QTest::newRow("boolean edits no text") << 5 << edit << none;
    QTest::newRow("boolean check box") << 5 << check << QVariant(int(Qt::Checked));
    QTest::newRow("no check box on text") << 4 << check << none;
    QTest::newRow("no check box on the comment") << 3 << check << none;
    QTest::newRow("comment aligned left") << 3 << align << QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    QTest::newRow("number centred") << 0 << align << QVariant(centred);
    QTest::newRow("custom centred") << 5 << align << QVariant(centred);
}

void TestMarkersModel::cells()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    StandInTemplates::Service::use(MarkerTemplate);
    putMarker(1, 102, 25, QStringLiteral("a <b>bold</b> & plain"), Qt::blue, {{"take", "T2"}, {"approved", true}});
    show(storedSequence());
    const QVariant actual = m_model->index(0, column).data(role);
    // Compared as timecodes, so that the result rests on Timecode's own equality and not on how
    // QVariant compares a type it does not know.
    if (expected.userType() == qMetaTypeId<Timecode>()) {
        QCOMPARE(actual.value<Timecode>(), expected.value<Timecode>());
    } else if (role == Qt::TextAlignmentRole || role == Qt::CheckStateRole) {
        // Validity is checked as well as the number, because an invalid variant also converts to
        // 0, which is the value of Qt::Unchecked. These roles may hold an enum or flags, so the
        // numbers are compared and not the variants.
        QCOMPARE(actual.isValid(), expected.isValid());
        QCOMPARE(actual.toInt(), expected.toInt());
    } else {
        QCOMPARE(actual, expected);
    }
}

// Covers the values a boolean field can meet: false, a text that is not a boolean, and no value at
// all. It also fixes the item flags per column, which decide what a view lets the user do.
void TestMarkersModel::checkBoxAndEmptyComment()
{
    StandInTemplates::Service::use(MarkerTemplate);
    putMarker(1, 101, 2, QString(), Qt::red, {{"approved", false}});
    putMarker(2, 102, 22, QStringLiteral("x"), Qt::red, {{"approved", "yes"}});
    putMarker(3, 103, 42, QStringLiteral("y"));
    show(storedSequence());
    // An empty comment gives no tooltip at all, where wrapping it like the others would give an
    // empty tag pair and so a blank bubble.
    QVERIFY(!m_model->index(0, 3).data(Qt::ToolTipRole).isValid());
    QStringList checks;
    for (int row = 0; row < 3; ++row)
        checks << QString::number(m_model->index(row, 5).data(Qt::CheckStateRole).toInt());
    // A stored value that converts to true checks the box; none leaves it unchecked.
    QCOMPARE(checks, QStringList({"0", "2", "0"}));
    const Qt::ItemFlags flags = m_model->flags(m_model->index(0, 5));
    QVERIFY(flags.testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(flags.testFlag(Qt::ItemIsEditable));
    QVERIFY(!m_model->flags(m_model->index(0, 4)).testFlag(Qt::ItemIsUserCheckable));
    // The number is the marker's place in the list and not a stored value, so its cell can be
    // selected and dragged but not edited.
    QCOMPARE(m_model->flags(m_model->index(0, 0)),
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled);
    QCOMPARE(m_model->flags(m_model->index(0, 1)),
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled
            | Qt::ItemIsEditable);
    // The invalid index stands for the view's empty area. Only this takes drops, so files land on
    // the list as a whole and not on one marker.
    QCOMPARE(m_model->flags(QModelIndex()), Qt::ItemIsDropEnabled);
}

// One edit a row. The marker starts at frame 2 with comment "old", take "T1" and approved false,
// so each accepted value differs from what is stored and a refused one leaves "old" to be read
// back.
void TestMarkersModel::edits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("field"); // what is read back: "comment", "colour", "time" or a custom key
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("warning");

    QTest::newRow("comment") << 3 << int(Qt::EditRole) << QVariant("new") << true << "comment" << QVariant("new")
                             << QString();
    QTest::newRow("colour") << 2 << int(Qt::EditRole) << QVariant(QColor(Qt::green)) << true << "colour"
                            << QVariant(QColor(Qt::green)) << QString();
    // Colours may also come as text, which has to end up as a real QColor in the entry.
    QTest::newRow("colour by name") << 2 << int(Qt::EditRole) << QVariant("#0000ff") << true << "colour"
                                    << QVariant(QColor(Qt::blue)) << QString();
    // Frame 16 lies on entry 102, while the marker starts on entry 101. The edit has to move it to
    // the other entry, where frame 16 is source frame 26.
    QTest::newRow("time, anchored again") << 1 << int(Qt::EditRole) << QVariant::fromValue(frame(16)) << true << "time"
                                          << QVariant::fromValue(frame(16)) << QString();
    QTest::newRow("custom text") << 4 << int(Qt::EditRole) << QVariant("T9") << true << "take" << QVariant("T9")
                                 << QString();
    // The value handed in is a check state number, 2 for checked, yet the entry must hold a
    // boolean, as the column shows and stores true or false.
    QTest::newRow("check box on") << 5 << int(Qt::CheckStateRole) << QVariant(int(Qt::Checked)) << true << "approved"
                                  << QVariant(true) << QString();
    QTest::newRow("check box off") << 5 << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked)) << true << "approved"
                                   << QVariant(false) << QString();
    // A refusal for the column is reported, one for the role is silent. The two spaces in the
    // warning are part of the text compared.
    QTest::newRow("number refused") << 0 << int(Qt::EditRole) << QVariant("9") << false << "comment" << QVariant("old")
                                    << QStringLiteral("Can't update this field  0");
    QTest::newRow("display role refused")
        << 3 << int(Qt::DisplayRole) << QVariant("new") << false << "comment" << QVariant("old") << QString();
}

// Besides the stored value, each edit is held to its signals: an accepted one sends exactly one
// dataChanged for the edited cell alone, a refused one sends none.
void TestMarkersModel::edits()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, warning);
    StandInTemplates::Service::use(MarkerTemplate);
    putMarker(1, 101, 2, QStringLiteral("old"), Qt::red, {{"take", "T1"}, {"approved", false}});
    show(storedSequence());
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    MessageCapture capture;
    const QModelIndex cell = m_model->index(0, column);
    QCOMPARE(m_model->setData(cell, value, role), accepted);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    QCOMPARE(changed.size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(changed.first().at(0).toModelIndex(), cell);
        QCOMPARE(changed.first().at(1).toModelIndex(), cell);
    }
    // Read back through entry() and not through the cell, so the check is on the marker itself and
    // not on how the column shows it.
    const MarkerListEntry entry = m_model->entry(m_model->index(0, 0));
    if (field == QLatin1String("comment"))
        QCOMPARE(entry.comment, stored.toString());
    else if (field == QLatin1String("colour"))
        QCOMPARE(entry.color, stored.value<QColor>());
    else if (field == QLatin1String("time"))
        QCOMPARE(entry.time, stored.value<Timecode>());
    else
        QCOMPARE(entry.customData(field), stored);
}

// Reading goes on as before while edits, additions and removals are refused. Each has its own sign
// of refusal, false or an id of -1, and none writes a warning, since a locked list is an ordinary
// state.
void TestMarkersModel::readOnly()
{
    putMarker(1, 101, 2, QStringLiteral("old"));
    show(storedSequence());
    m_model->setReadOnly(true);
    MessageCapture capture;
    QVERIFY(!m_model->setData(m_model->index(0, 3), QStringLiteral("new")));
    QCOMPARE(m_model->index(0, 3).data().toString(), QStringLiteral("old"));
    QCOMPARE(m_model->addEntry(MarkerListEntry(frame(5), QStringLiteral("x"), Qt::red), -1), -1);
    QVERIFY(!m_model->removeEntry(m_model->entry(m_model->index(0, 0)).id()));
    QCOMPARE(m_model->rowCount(), 1);
    QVERIFY(capture.warnings().isEmpty());
    // Still draggable, no longer editable, and no drop target.
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    QCOMPARE(m_model->flags(m_model->index(0, 3)), base | Qt::ItemIsDragEnabled);
    QCOMPARE(m_model->flags(m_model->index(0, 0)), base | Qt::ItemIsDragEnabled);
    QCOMPARE(m_model->flags(QModelIndex()), Qt::NoItemFlags);
    // The flags follow the switch at once, with no need to set the sequence again.
    m_model->setReadOnly(false);
    QVERIFY(m_model->flags(m_model->index(0, 3)).testFlag(Qt::ItemIsEditable));
}

// A null string and an empty one mean different things: null asks for the default text, while an
// empty comment is taken as the user's wish and kept. An invalid QColor asks for the default
// colour in the same way.
void TestMarkersModel::addDefaults_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QColor>("storedColour");
    QTest::addColumn<QString>("storedComment");

    const QColor fallback(10, 20, 30);
    QTest::newRow("neither given: the defaults") << QColor() << QString() << fallback << "default text";
    QTest::newRow("an empty comment stays empty") << QColor() << QString("") << fallback << "";
    QTest::newRow("both given") << QColor(Qt::yellow) << "mine" << QColor(Qt::yellow) << "mine";
}

// Adds one marker behind a stored one and follows it from the row insertion, through the defaults
// filled in, to the database id that arrives later.
void TestMarkersModel::addDefaults()
{
    QFETCH(QColor, colour);
    QFETCH(QString, comment);
    QFETCH(QColor, storedColour);
    QFETCH(QString, storedComment);
    Markers::setDefaultMarkerColor(QColor(10, 20, 30));
    Markers::setDefaultMarkerText(QStringLiteral("default text"));
    putMarker(1, 101, 2, QStringLiteral("first"));
    show(storedSequence());
    HubLog hub;
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    MarkerListEntry entry(frame(15), comment, colour);
    // The template in use has no "take" column. The value must be kept all the same, as an entry's
    // custom data does not depend on the columns shown.
    entry.setCustomData({{"take", "T3"}});
    const int id = m_model->addEntry(entry, -1);
    // The defaults are global, so they are put back before the first check that could leave the
    // function early. The marker has already taken its values by now.
    Markers::setDefaultMarkerColor(QColor());
    Markers::setDefaultMarkerText(QString());
    QVERIFY(id > 0);
    QCOMPARE(inserted.size(), 1);
    // The second argument of rowsInserted is the first new row: 1, behind the stored marker in row
    // 0.
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    const MarkerListEntry added = m_model->entry(m_model->indexForEntry(id, 0));
    QCOMPARE(added.id(), id);
    QCOMPARE(added.color, storedColour);
    QCOMPARE(added.comment, storedComment);
    QCOMPARE(added.time, frame(15));
    QCOMPARE(added.customData(QStringLiteral("take")), QVariant("T3"));
    // Created on the service in the background: the database id comes with the answer.
    QTRY_VERIFY(m_model->entry(m_model->indexForEntry(id, 0)).dbID > 0);
    // The command that adds a marker tells the hub, not the model.
    QVERIFY(hub.lines.isEmpty());

    // An id of its own is kept.
    const int given = id + 500;
    QCOMPARE(m_model->addEntry(MarkerListEntry(frame(25), QStringLiteral("g"), Qt::red), given), given);
    QCOMPARE(m_model->indexForEntry(given, 2).row(), 2);
}

// Removes a stored marker, one the service never took, one that is already gone, and one with a
// row below it. The row always leaves within the call; the request to the service follows in the
// background.
void TestMarkersModel::removal()
{
    putMarker(1, 101, 2, QStringLiteral("one"));
    putMarker(2, 102, 25, QStringLiteral("two"));
    show(storedSequence());
    HubLog hub;
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    const int second = m_model->entry(m_model->index(1, 0)).id();
    QVERIFY(m_model->removeEntry(second));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QTRY_VERIFY(requests().contains(QStringLiteral("DELETE /sequence_markers/%1").arg(dbId(2))));
    QCOMPARE(column(MarkersModel::ColumnComment), QStringList {"one"});

    // A marker that never reached the service goes from the list all the same.
    m_templates.service().failNext("POST", QStringLiteral("/sequence_markers/"), 500);
    const int unsent = m_model->addEntry(MarkerListEntry(frame(21), QStringLiteral("unsent"), Qt::red), -1);
    QVERIFY(unsent > 0);
    QCOMPARE(m_model->entry(m_model->indexForEntry(unsent, 0)).dbID, -1);
    removed.clear();
    QVERIFY(m_model->removeEntry(unsent));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(column(MarkersModel::ColumnComment), QStringList {"one"});

    MessageCapture capture;
    removed.clear();
    // The id was valid earlier in this test, so a second removal of the same marker is refused
    // with a warning and must not take some other row instead.
    QVERIFY(!m_model->removeEntry(second));
    QVERIFY(removed.isEmpty());
    QCOMPARE(
        capture.warnings(), QStringList {QStringLiteral("can't remove entry - no entry with id:  %1").arg(second)});
    // The command that removes a marker tells the hub, not the model.
    QVERIFY(hub.lines.isEmpty());

    // A row above others: the number column renumbers the rows below it, which the model tester
    // would take for data that did not move with its row.
    const int last = m_model->addEntry(MarkerListEntry(frame(22), QStringLiteral("last"), Qt::red), -1);
    // Both testers go, the one on the sorted view too, because the sorted view passes the changed
    // numbers on.
    m_sortedTester.reset();
    m_tester.reset();
    removed.clear();
    QVERIFY(m_model->removeEntry(m_model->entry(m_model->index(0, 0)).id()));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 0);
    QCOMPARE(column(MarkersModel::ColumnComment), QStringList {"last"});
    // "last" was number 002 and moves up to 001: the number comes from the row and is not stored
    // with the marker.
    QCOMPARE(column(MarkersModel::ColumnNumber), QStringList {"001"});
    QCOMPARE(m_model->indexForEntry(last, 3).row(), 0);
}

// With the service slow, a typed comment, a removal, an added marker, the reads of other clients'
// changes and the last edit before the panel closes go to the service off the GUI thread: the window keeps
// serving its loop, makes no blocking call, and each reaches the service.
void TestMarkersModel::editsAndRemovalsOffTheGuiThread()
{
    putMarker(1, 101, 2, QStringLiteral("one"));
    putMarker(2, 102, 25, QStringLiteral("two"));
    show(storedSequence());
    TestMetadataService &service = m_templates.service();
    // Looks at the record held by the service, not at the model, so a match proves that the edit
    // has arrived and not just that the window shows it.
    const auto comment = [&service, this](int n) {
        return service.record(Collection, dbId(n)).value(QStringLiteral("comment")).toString();
    };
    // Set only after show(), so the first read is not slowed. The probe below gets the same
    // number: a call that waited for one reply on the GUI thread would leave a gap of about that
    // length in the event loop.
    service.setReplyDelay(400);
    // Clears warnings collected so far, so the comparison at the end covers this test's steps
    // only.
    Thread::GuiThreadCheck::reset();
    GuiGapProbe probe(400);

    // The list's one-second tick sends the comment.
    QVERIFY(m_model->setData(m_model->index(0, MarkersModel::ColumnComment), QStringLiteral("typed")));
    QTRY_COMPARE_WITH_TIMEOUT(comment(1), QStringLiteral("typed"), 5000);
    const int second = m_model->entry(m_model->index(1, 0)).id();
    QVERIFY(m_model->removeEntry(second));
    QCOMPARE(m_model->rowCount(), 1);
    // The record of a deleted marker comes back empty. The timeouts are given in full in this test
    // because slow replies and the one-second tick add up.
    QTRY_VERIFY_WITH_TIMEOUT(service.record(Collection, dbId(2)).isEmpty(), 5000);
    // A marker the user adds is created there.
    const int added = m_model->addEntry(MarkerListEntry(frame(21), QStringLiteral("added"), Qt::red), -1);
    QVERIFY(added > 0);
    // The row is looked up again on each try, as the marker's local id stays the same while rows
    // may shift.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->entry(m_model->indexForEntry(added, 0)).dbID > 0, 5000);
    QCOMPARE(service.record(Collection, m_model->entry(m_model->indexForEntry(added, 0)).dbID)
                 .value(QStringLiteral("comment"))
                 .toString(),
        QStringLiteral("added"));
    // Another client's new marker: the list is read again.
    putMarker(3, 103, 45, QStringLiteral("theirs"));
    MarkerRegister::instance()->emitSequenceMarkerAdded(m_sequenceId, dbId(3), false);
    QTRY_VERIFY_WITH_TIMEOUT(column(MarkersModel::ColumnComment).contains(QStringLiteral("theirs")), 5000);
    // Another client's change of the first marker is read (the typed comment's answer is in: its
    // update went before the deletion).
    putMarker(1, 101, 2, QStringLiteral("from elsewhere"));
    MarkerRegister::instance()->emitSequenceMarkerUpdated(dbId(1), false);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_model->index(0, MarkersModel::ColumnComment).data().toString(), QStringLiteral("from elsewhere"), 5000);
    // Closing the panel: the edit of its last second still goes.
    QVERIFY(m_model->setData(m_model->index(0, MarkersModel::ColumnComment), QStringLiteral("closing")));
    // Setting no sequence is what closing the panel does. The edit is younger than the next tick,
    // so it has to be sent on closing instead of being dropped with the list.
    m_model->setSequence(SequencePtr());
    QTRY_COMPARE_WITH_TIMEOUT(comment(1), QStringLiteral("closing"), 5000);
    // The service is shared with the tests that follow, so the delay is taken off before the last
    // checks, which may leave the function.
    service.setReplyDelay(0);

    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
}

// The markers of a sequence just shown are read off the GUI thread: the model says it is loading
// and has no rows until they come; a marker added meanwhile keeps its row, before those read, and
// the rows read are announced to no one but the views.
void TestMarkersModel::firstReadOffTheGuiThread()
{
    putMarker(1, 101, 2, QStringLiteral("one"));
    putMarker(2, 102, 25, QStringLiteral("two"));
    TestMetadataService &service = m_templates.service();
    service.setReplyDelay(400);
    HubLog hub;
    GuiGapProbe probe(400);
    // Set up by hand because show() returns only once loading has finished, and the state before
    // that is what is tested here.
    m_sequence = storedSequence();
    m_model = std::make_unique<ProbeModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy loading(m_model.get(), &MarkersModel::loadingChanged);
    m_model->setSequence(m_sequence);
    QVERIFY(m_model->isLoading());
    // The signal and isLoading() change within setSequence(), so a panel can show its loading
    // state before the event loop runs again.
    QCOMPARE(loading.count(), 1);
    QCOMPARE(loading.first().first().toBool(), true);
    QCOMPARE(m_model->rowCount(), 0);
    // Frame 21 is later than the two stored markers at frames 2 and 15. That it still stands in
    // row 0 afterwards shows that rows read are appended and not sorted in; order by time is the
    // sorted view's work.
    const int added = m_model->addEntry(MarkerListEntry(frame(21), QStringLiteral("added"), Qt::red), -1);
    QCOMPARE(column(MarkersModel::ColumnComment), QStringList {"added"});

    QTRY_VERIFY_WITH_TIMEOUT(!m_model->isLoading(), 5000);
    // One signal for the start and one for the end. The marker added in between must not cause a
    // further one.
    QCOMPARE(loading.count(), 2);
    QCOMPARE(loading.last().first().toBool(), false);
    QCOMPARE(column(MarkersModel::ColumnComment), QStringList({"added", "one", "two"}));
    QCOMPARE(m_model->indexForEntry(added, 0).row(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->entry(m_model->indexForEntry(added, 0)).dbID > 0, 5000);
    service.setReplyDelay(0);
    QVERIFY(hub.lines.isEmpty());
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
}

// A comment typed into a marker whose creation is still on its way, then the panel closes: the
// comment reaches that marker once the service has created it, and the window does not wait.
void TestMarkersModel::newMarkerEditedAsThePanelCloses()
{
    show(storedSequence());
    TestMetadataService &service = m_templates.service();
    // The id the service will give to the next record. The marker can be looked up there by it,
    // although the model no longer shows the sequence when the answer comes.
    const int firstNew = service.nextId();
    service.setReplyDelay(400);
    GuiGapProbe probe(400);
    const int added = m_model->addEntry(MarkerListEntry(frame(21), QStringLiteral("added"), Qt::red), -1);
    // The creation has not been answered, so the marker has no database id to send an update to.
    // The comment has to be held until the id is known, even though the next line takes the list
    // away from the model.
    QVERIFY(m_model->setData(m_model->indexForEntry(added, MarkersModel::ColumnComment), QStringLiteral("typed")));
    m_model->setSequence(SequencePtr());
    QTRY_COMPARE_WITH_TIMEOUT(service.record(Collection, firstNew).value(QStringLiteral("comment")).toString(),
        QStringLiteral("typed"), 5000);
    service.setReplyDelay(0);
    // Created once.
    QCOMPARE(service.nextId(), firstNew + 1);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
}

// The model must bear indexes that do not belong to it, such as one kept by a view past a change
// of rows or columns. A missing row is answered quietly, a missing custom column with a warning.
void TestMarkersModel::cellsPastTheRowsAndColumns()
{
    StandInTemplates::Service::use(MarkerTemplate);
    putMarker(1, 101, 2, QStringLiteral("one"));
    show(storedSequence());
    const QModelIndex pastRows = m_model->createIndex(5, 3);
    QVERIFY(!pastRows.data().isValid());
    // The alignment depends on the column alone, so column 3 still gives the comment's alignment
    // although there is no row 5.
    QCOMPARE(pastRows.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QVERIFY(!m_model->setData(pastRows, QStringLiteral("x")));
    // An entry that was not found has the id -1 and no time, which callers can test for.
    QCOMPARE(m_model->entry(pastRows).id(), -1);
    QVERIFY(m_model->entry(QModelIndex()).time.isNull());

    // Columns 0 to 5 exist with this template. Column 7 is custom section 3, the number in each
    // warning below.
    const QModelIndex pastColumns = m_model->createIndex(0, 7);
    MessageCapture capture;
    QVERIFY(!pastColumns.data().isValid());
    QVERIFY(!pastColumns.data(Qt::EditRole).isValid());
    QVERIFY(!pastColumns.data(Qt::CheckStateRole).isValid());
    QVERIFY(!m_model->setData(pastColumns, QStringLiteral("x")));
    QCOMPARE(m_model->customData(pastColumns).key, QString());
    // Five calls, five warnings, in the order of the calls. The text tells which function refused,
    // and the display role is answered under another name than the edit and check roles.
    QCOMPARE(capture.warnings(),
        QStringList({QStringLiteral("Markers::data: no data for custom section 3"),
            QStringLiteral("MarkersModel::data: no data for custom section 3"),
            QStringLiteral("MarkersModel::data: no data for custom section 3"),
            QStringLiteral("MarkersModel::setData: no header for custom section 3"),
            QStringLiteral("MarkersModel::customData: no header for custom section 3")}));
}

void TestMarkersModel::lookups()
{
    putMarker(1, 101, 2, QStringLiteral("one"), Qt::red, {{"take", "T1"}});
    putMarker(2, 102, 25, QStringLiteral("two"), Qt::green);
    show(storedSequence());
    QCOMPARE(m_model->indexForEntryByDatabaseID(dbId(2), 3), m_model->index(1, 3));
    QVERIFY(!m_model->indexForEntryByDatabaseID(dbId(7), 3).isValid());
    // A lookup by time gives the time column unless told otherwise. It wants the exact frame:
    // source 25 on entry 102 is frame 15, and frame 16 right beside it finds nothing.
    QCOMPARE(m_model->indexForEntry(frame(15)), m_model->index(1, 1));
    QVERIFY(!m_model->indexForEntry(frame(16)).isValid());
    QVERIFY(!m_model->indexForEntry(-5, 0).isValid());
    const QList<OldCaptureMarker> all = m_model->allEntries();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).comment(), QStringLiteral("one"));
    // The time handed out is the timeline's. Entry 101 starts at 0 in both countings, so source
    // frame 2 stays 2.
    QCOMPARE(all.at(0).time(), frame(2));
    QCOMPARE(all.at(0).customData(QStringLiteral("take")), QVariant("T1"));
    QCOMPARE(all.at(1).color(), QColor(Qt::green));
    QCOMPARE(m_model->mimeTypes(), QStringList {"text/uri-list"});
}

// The cells of one case are pairs by position, rows[i] with columns[i]. Several cells of one row
// still count as one marker, and row 2 is the marker dragPayload() adds without letting it reach
// the service.
void TestMarkersModel::dragPayload_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<bool>("payload");

    QTest::newRow("one marker on a clip, stored") << QList<int>({0}) << QList<int>({1}) << true;
    QTest::newRow("one marker, every column") << QList<int>({0, 0, 0, 0}) << QList<int>({0, 1, 2, 3}) << true;
    QTest::newRow("two markers") << QList<int>({0, 1}) << QList<int>({0, 0}) << false;
    QTest::newRow("not stored") << QList<int>({2}) << QList<int>({0}) << false;
    QTest::newRow("only comment cells") << QList<int>({0}) << QList<int>({3}) << false;
}

void TestMarkersModel::dragPayload()
{
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, columns);
    QFETCH(bool, payload);
    putMarker(1, 101, 2);
    putMarker(2, 102, 25);
    show(storedSequence());
    // With the creation refused, the third marker has no database id, and the payload would have
    // none to name.
    m_templates.service().failNext("POST", QStringLiteral("/sequence_markers/"), 500);
    QVERIFY(m_model->addEntry(MarkerListEntry(frame(21), QStringLiteral("unsent"), Qt::red), -1) > 0);
    // Fixes the keys at none, so the result does not hang on what is held down while the tests
    // run.
    DragKeys::setOverride(Qt::NoModifier);
    QModelIndexList indexes;
    for (int i = 0; i < rows.size(); ++i)
        indexes << m_model->index(rows.at(i), columns.at(i));
    // The caller owns the object returned, and it may be null when there is nothing to drag.
    std::unique_ptr<QMimeData> data(m_model->mimeData(indexes));
    if (!payload) {
        QVERIFY(!data);
        return;
    }
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList {"application/preview/marker.id"});
    // The clip's id first, the marker's database id second, eight bytes together. The marker's
    // local id would mean nothing to whoever reads the payload.
    QCOMPARE(data->data("application/preview/marker.id"), bigEndianPair(m_clip->clipID(), dbId(1)));
    QVERIFY(!data->hasFormat("text/plain"));
}

// With Alt held, the drag gives a file with the chosen cells as a table instead of the marker's
// id. Two markers are allowed here, which a plain drag refuses.
void TestMarkersModel::altDragOffersAnHtmlTable()
{
    putMarker(1, 101, 2);
    putMarker(2, 102, 25);
    show(storedSequence());
    const std::shared_ptr<FakeDragExport> exporter = FakeDragExport::installNew();
    DragKeys::setOverride(Qt::AltModifier);
    const QModelIndexList indexes {m_model->index(0, 0), m_model->index(1, 0), m_model->index(1, 3)};
    std::unique_ptr<QMimeData> data(m_model->mimeData(indexes));
    QVERIFY(data);
    QCOMPARE(exporter->texts(), QStringList {"html rows:3 name:'' option:1"});
    // The drag carries the path the exporter says it wrote, so the file must exist before the drag
    // begins.
    QCOMPARE(data->urls(), QList<QUrl> {QUrl::fromLocalFile(exporter->writtenPaths().first())});
    QVERIFY(!data->hasFormat("application/preview/marker.id"));
    QVERIFY(!data->hasFormat("text/plain"));

    // No file written: nothing to drag.
    exporter->failing << QStringLiteral("html");
    MessageCapture capture;
    // A failed export gives no mime data at all, so no drag starts with a path to a file that is
    // not there.
    data.reset(m_model->mimeData({m_model->index(0, 3)}));
    QVERIFY(!data);
}

// Files are taken only when they come alone. Drags of log entries or clip ranges inside the
// program can carry file addresses too, and these must not be mistaken for files to import.
void TestMarkersModel::drops_data()
{
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("accepted");

    const QList<QUrl> two {QUrl::fromLocalFile("/tmp/a.csv"), QUrl::fromLocalFile("/tmp/b.xml")};
    QTest::newRow("two files") << QStringList() << two << true;
    QTest::newRow("log entries with files") << QStringList {"application/log.entry.list"} << two << false;
    QTest::newRow("a clip range with files") << QStringList {"application/clip.mark.in.out"} << two << false;
    QTest::newRow("text only") << QStringList {"text/plain"} << QList<QUrl>() << false;
}

void TestMarkersModel::drops()
{
    QFETCH(QStringList, formats);
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, accepted);
    putMarker(1, 101, 2);
    show(storedSequence());
    QMimeData data;
    for (const QString &format : formats)
        data.setData(format, QByteArray("\x01\x02garbage", 9));
    if (!urls.isEmpty())
        data.setUrls(urls);
    QSignalSpy dropped(m_model.get(), &MarkersModel::filesDropped);
    // Row and column -1 with an invalid parent is how Qt reports a drop on the view as a whole.
    QCOMPARE(m_model->dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()), accepted);
    QCOMPARE(dropped.size(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(dropped.first().first().value<QList<QUrl>>(), urls);
    // The model only passes the addresses on through filesDropped and adds no rows of its own;
    // importing is left to whoever listens.
    QCOMPARE(m_model->rowCount(), 1);
    QVERIFY(!m_model->dropMimeData(nullptr, Qt::CopyAction, -1, -1, QModelIndex()));
}

// Supplies the application object and event loop that the waits and the answers from other threads
// depend on. The moc output is included afterwards because the test class is declared in a source
// file and not in a header.
QTEST_MAIN(TestMarkersModel)
#include "tst_markersmodel.moc"
