// The capture tree over a test store: where clips are placed, what group rows gather from the
// clips below them, the entries rows stand for, and the rows going away with their clips.
#include "BrowserRows.h"
#include "MarkupNames.h"
#include "MessageCapture.h"

#include "model/browser/MediaMetaDataCaptureModel.h"
#include "util/files/FileSize.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace BrowserRows;
using SequencePtr = QExplicitlySharedDataPointer<Qorm::Sequence>;

namespace {

// placement() counts captured warnings against this text, so it has to match the model's message
// character for character.
const QString dummyWarning = QStringLiteral("No capture ID and no spanned clip sequence - created dummy sequence");

// One row the store gets: a capture clip, a clip of a spanned group, a clip with neither, or an
// entry without a clip.
struct Row
{
    QString name;
    // The value -1 means no capture. 0 is a real capture id, which a placement row checks, so a
    // test for "greater than zero" would misplace that clip.
    int captureId = -1;
    QString source;
    int chunkGroupId = -1;
    // Position of the part within its chunk group. It orders the parts of an output when they are
    // joined into a sequence and picks the output's picture, but it does not order the rows.
    int chunkIndex = -1;
    QString codec = QStringLiteral("H.264");
    // Rows with the same span share one spanning sequence.
    int span = -1;
    bool audioOnly = false;
    // Makes Fixture::add() build the entry from a file record and ignore the clip values of the
    // row.
    bool noClip = false;
};

// The capture id, source name and chunk group id together choose the output a clip lands in. The
// codec only labels that output, so two groups with the same codec stay two rows.
Row capture(const QString &name, int captureId, const QString &source, int chunkGroupId, int chunkIndex = 0,
    const QString &codec = QStringLiteral("H.264"))
{
    Row row;
    row.name = name;
    row.captureId = captureId;
    row.source = source;
    row.chunkGroupId = chunkGroupId;
    row.chunkIndex = chunkIndex;
    row.codec = codec;
    return row;
}

// Leaves captureId at -1, so the clip is placed by its spanning sequence. The span number is a key
// into Fixture::spans and means nothing outside one fixture.
Row spanned(const QString &name, int span)
{
    Row row;
    row.name = name;
    row.span = span;
    return row;
}

// With captureId and span both at -1, the model finds nothing to place the clip by. It creates a
// sequence for it and logs dummyWarning.
Row lone(const QString &name)
{
    Row row;
    row.name = name;
    return row;
}

// The numbers follow from the clip id: clip 3 gets asset 1003, file 3 and 3000 bytes. Sizes
// therefore differ between clips, and a sum tells which clips were counted.
ClipRecord record(const Row &row, int clipId)
{
    ClipRecord clip;
    clip.clipId = clipId;
    clip.assetId = 1000 + clipId;
    clip.name = row.name;
    clip.captureId = row.captureId;
    clip.captureSource = row.source;
    clip.chunkGroupId = row.chunkGroupId;
    clip.chunkGroupIndex = row.chunkIndex;
    clip.codec = row.codec;
    clip.essence = row.audioOnly ? Essence::AudioOnly : Essence::Video;
    clip.file.fileId = clipId;
    clip.file.size = 1000 * clipId;
    return clip;
}

// The rows below the parent: "name{children},name".
QString tree(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    // Walks depth first through rowCount() and index(), as a view would. Braces appear only around
    // rows that have children, and an empty model gives an empty string.
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString text = index.data().toString();
        if (model.rowCount(index) > 0)
            text += QLatin1Char('{') + tree(model, index) + QLatin1Char('}');
        rows << text;
    }
    return rows.join(QLatin1Char(','));
}

// Follows row numbers down from the root: {0, 0, 0, 1} is the second clip of the first output of
// the first source of the first capture. An empty path gives the invalid index, which entries()
// uses for its "no row" case.
QModelIndex at(const QAbstractItemModel &model, const QList<int> &path, int column = 0)
{
    QModelIndex index;
    // The wanted column applies to the last step only. The steps before it go through column 0,
    // because rows in the other columns have no children.
    for (int i = 0; i < path.size(); ++i)
        index = model.index(path.at(i), i + 1 == path.size() ? column : 0, index);
    return index;
}

// Keeps the order of the sequence's entries, so a comparison with these names also checks how the
// parts were sorted.
QStringList sequenceClipNames(const SequencePtr &sequence)
{
    QStringList names;
    for (const Qorm::SequenceEntry &entry : sequence->entries())
        names << entry.clip()->clipName();
    return names;
}

// One flat colour, so that reading a single pixel is enough to tell which entry a picture came
// from.
QPixmap filled(const QColor &colour)
{
    QPixmap pixmap(4, 4);
    pixmap.fill(colour);
    return pixmap;
}

// A store, the model over it and Qt's model checks watching every change.
struct Fixture
{
    // In Fatal mode a broken model rule ends the program at the change that caused it, so a test
    // needs no checks of its own for index and signal consistency.
    Fixture()
        : tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        model.setViewMode(MediaMetaDataModel::CaptureViewMode);
        // The store is attached while it is still empty, so later additions reach the model
        // through the store's signals. placement() covers attaching a filled store separately.
        model.setStore(&store);
    }

    // Builds the entry, gives it to the store and returns it for later use by the test. The store
    // owns the entry, so the pointer is good only until the entry is removed or the store is
    // cleared.
    AssetEntry *add(const Row &row)
    {
        AssetEntry *entry = nullptr;
        if (row.noClip) {
            FileRecord file;
            // Entries without a clip draw from the same counter as clips, so a file entry also
            // uses up a number.
            file.fileId = ++nextClipId;
            entry = entryOf(makeFile(file));
        } else {
            entry = entryOf(makeClip(record(row, ++nextClipId)));
            if (row.span != -1) {
                // operator[] inserts a null pointer for a new span. The first row of a span then
                // creates the sequence from its own clip, and later rows share it without being
                // added to it. That is why entries() expects only S1 from the sequence that S1 and
                // S2 share.
                SequencePtr &sequence = spans[row.span];
                if (!sequence)
                    sequence = SequencePtr(
                        new Qorm::Sequence(QList<Qorm::ClipPtr> {entry->clip}, Qorm::Sequence::SEQUENCE_CAPTURE));
                // Must be set before store.add(), since the model places the entry as soon as the
                // store announces it. Set later, the clip would be treated as one without a
                // sequence.
                entry->spannedSequence = sequence;
            }
        }
        // The model's slots run inside this call, so the tree is already up to date when add()
        // returns.
        store.add(entry);
        return entry;
    }

    // Adds the rows one at a time in list order, so the order in the list decides the order of the
    // rows in the tree.
    QList<AssetEntry *> add(const QList<Row> &rows)
    {
        QList<AssetEntry *> entries;
        for (const Row &row : rows)
            entries << add(row);
        return entries;
    }

    // The order of these members matters. The model is built before the tester that watches it,
    // and on destruction the tester goes first, then the model, then the store whose entries the
    // model's nodes point to.
    TestStore store;
    MediaMetaDataCaptureModel model;
    QAbstractItemModelTester tester;
    QHash<int, SequencePtr> spans;
    // Incremented before use, so the first entry gets id 1 and a clip built by record() never has
    // a size of 0 bytes.
    int nextClipId = 0;
};

} // namespace

// Needed for addColumn() and QFETCH to carry these types. The macro has to stand at global scope,
// outside the unnamed namespace that holds Row.
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(QList<Row>)

class TestCaptureModel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot once before the tests. A slot ending in _data fills the table for the
    // slot of the same name, which then runs once per row.
    void initTestCase();
    void placement_data();
    void placement();
    void captureName_data();
    void captureName();
    void nameToolTips_data();
    void nameToolTips();
    void groupStatus_data();
    void groupStatus();
    void sizes();
    void recording_data();
    void recording();
    void cells();
    void thumbnails();
    void entries_data();
    void entries();
    void headerData_data();
    void headerData();
    void columnDescription_data();
    void columnDescription();
    void indexesPastTheColumns();
    void insertionAnnouncesGroups();
    void removal_data();
    void removal();
    void changedEntry();
    void clear();
    void attachingStores();
    void nodesLeaveTheirParent();

private:
    // The directory is deleted together with the test object, after the last test has run.
    QTemporaryDir m_home;
};

// Points the configuration directory at a temporary one before a model is created, so that
// settings found through XDG_CONFIG_HOME do not come from the user's own and are not written
// there.
void TestCaptureModel::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
}

// Expected trees use the notation of tree(). The warnings column counts dummyWarning, one for each
// clip that has neither a capture nor a spanning sequence.
void TestCaptureModel::placement_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<int>("warnings");

    QTest::newRow("capture, source, output, clip")
        << QList<Row> {capture("Cam-1", 7, "Cam A", 3)} << "Cam{Cam A{H.264{Cam-1}}}" << 0;
    QTest::newRow("same chunk group joins the output")
        << QList<Row> {capture("Cam-1", 7, "Cam A", 3), capture("Cam-2", 7, "Cam A", 3)}
        << "Cam{Cam A{H.264{Cam-1,Cam-2}}}" << 0;
    // The chunk group id separates outputs, not the codec, so two rows with the same label stand
    // side by side.
    QTest::newRow("other chunk group, same codec")
        << QList<Row> {capture("Cam-1", 7, "Cam A", 3), capture("Cam-2", 7, "Cam A", 4)}
        << "Cam{Cam A{H.264{Cam-1},H.264{Cam-2}}}" << 0;
    // Cam-3 is ProRes but belongs to chunk group 3, so it joins the output that Cam-1 opened. The
    // label stays H.264, taken from the first clip.
    QTest::newRow("several outputs under one source") << QList<Row> {capture("Cam-1", 7, "Cam A", 3, 0, "H.264"),
        capture("Cam-2", 7, "Cam A", 4, 0, "ProRes"), capture("Cam-3", 7, "Cam A", 3, 1, "ProRes")}
                                                      << "Cam{Cam A{H.264{Cam-1,Cam-3},ProRes{Cam-2}}}" << 0;
    // Source names and chunk group ids count only within their parent. "Cam A" with group 3 under
    // capture 8 does not join the row of the same name under capture 7.
    QTest::newRow("two sources, two captures")
        << QList<Row> {capture("Cam-1", 7, "Cam A", 3), capture("Cam-2", 7, "Cam B", 5),
               capture("Desk-1", 8, "Cam A", 3)}
        << "Cam{Cam A{H.264{Cam-1}},Cam B{H.264{Cam-2}}},Desk{Cam A{H.264{Desk-1}}}" << 0;
    // A source without a name still gets a row, shown with the text "Source".
    QTest::newRow("empty source name") << QList<Row> {capture("Cam-1", 7, "", 3)} << "Cam{Source{H.264{Cam-1}}}" << 0;
    QTest::newRow("capture id 0 is a capture")
        << QList<Row> {capture("Cam-1", 0, "Cam A", 3)} << "Cam{Cam A{H.264{Cam-1}}}" << 0;
    // The sequence row takes the name of its first clip. "Card-A" keeps its ending because only a
    // dash followed by digits, or by nothing, is dropped from a group's name.
    QTest::newRow("spanned clips share one sequence")
        << QList<Row> {spanned("Card-A", 1), spanned("Card-B", 1), spanned("Other", 2)}
        << "Card-A{Card-A,Card-B},Other{Other}" << 0;
    // Two lone clips do not share a group: each gets a sequence and a warning of its own.
    QTest::newRow("neither capture nor sequence")
        << QList<Row> {lone("Lone"), lone("Lone 2")} << "Lone{Lone},Lone 2{Lone 2}" << 2;
    Row audio = capture("Mic-1", 7, "Cam A", 3);
    audio.audioOnly = true;
    // The audio-only clip arrives first but gets no row, and it does not name the capture either:
    // the row is called "Cam" after Cam-1, not "Mic".
    QTest::newRow("audio-only capture clip")
        << QList<Row> {audio, capture("Cam-1", 7, "Cam A", 3)} << "Cam{Cam A{H.264{Cam-1}}}" << 0;
    Row file;
    file.noClip = true;
    // The single warning belongs to the lone clip. An entry without a clip is passed over
    // silently.
    QTest::newRow("entry without a clip") << QList<Row> {file, lone("Lone")} << "Lone{Lone}" << 1;
    // Card-B arrives after the capture but goes under the sequence row that Card-A opened, so
    // top-level rows keep the order in which their groups first appeared.
    QTest::newRow("mixed, in order of creation")
        << QList<Row> {spanned("Card-A", 1), capture("Cam-1", 7, "Cam A", 3), spanned("Card-B", 1)}
        << "Card-A{Card-A,Card-B},Cam{Cam A{H.264{Cam-1}}}" << 0;
}

void TestCaptureModel::placement()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QString, tree);
    QFETCH(int, warnings);

    // Created before the fixture so that it catches the warnings logged while the rows are added.
    MessageCapture messages(MessageCapture::PassOn);
    Fixture fixture;
    const QList<AssetEntry *> entries = fixture.add(rows);
    // The leading colons are needed because the fetched column named tree hides the function
    // inside this scope.
    QCOMPARE(::tree(fixture.model), tree);
    QCOMPARE(messages.warnings().count(dummyWarning), warnings);
    // A clip placed under a sequence of its own keeps that sequence on its entry.
    for (AssetEntry *entry : entries) {
        // Entries without a clip are skipped. For a lone clip this checks that the sequence the
        // model made up was stored on the entry, which the second model below relies on.
        if (entry->clip && entry->clip->capture().captureID() == -1)
            QVERIFY(entry->spannedSequence);
    }

    // The same tree when the store is attached after it was filled.
    MediaMetaDataCaptureModel late;
    QAbstractItemModelTester tester(&late, QAbstractItemModelTester::FailureReportingMode::Fatal);
    late.setStore(&fixture.store);
    QCOMPARE(::tree(late), tree);
    // The count must not grow. The late model finds the sequences already on the entries, so two
    // lone clips still give 2 warnings and not 4.
    QCOMPARE(messages.warnings().count(dummyWarning), warnings);
    late.setStore(nullptr);
}

// A capture is named after its first clip, less one final dash and the digits after it.
void TestCaptureModel::captureName_data()
{
    QTest::addColumn<QString>("firstClip");
    QTest::addColumn<QString>("name");

    QTest::newRow("running number") << "Interview-0003"
                                    << "Interview";
    QTest::newRow("no number") << "Interview"
                               << "Interview";
    // Only one ending is cut: "News-2020-05" loses "-05" and keeps "-2020".
    QTest::newRow("only the last number") << "News-2020-05"
                                          << "News-2020";
    // The digits may be missing altogether, so a dash at the very end is dropped too.
    QTest::newRow("dash without digits") << "Take-"
                                         << "Take";
    QTest::newRow("letters after the dash") << "A-B"
                                            << "A-B";
    QTest::newRow("digits without a dash") << "Shot42"
                                           << "Shot42";
}

void TestCaptureModel::captureName()
{
    QFETCH(QString, firstClip);
    QFETCH(QString, name);

    Fixture fixture;
    fixture.add(capture(firstClip, 7, "Cam A", 3));
    // Fetched again after the later additions below, because a plain QModelIndex is not meant to
    // be kept across changes to the model.
    const QModelIndex captureRow = at(fixture.model, {0});
    QCOMPARE(captureRow.data().toString(), name);
    VERIFY_SHOWN_AS_WRITTEN(captureRow.data(Qt::ToolTipRole).toString(), name);
    QCOMPARE(fixture.model.displayName(captureRow), name);
    // Later clips, even ones that come first in another source, leave the name as it is.
    fixture.add(capture("Other-9", 7, "Cam A", 3));
    // "Cam 0" sorts before "Cam A" and chunk group 2 comes before 3. The name would change here if
    // it were taken from the first clip in sorted order and not from the first to arrive.
    fixture.add(capture("Else-1", 7, "Cam 0", 2));
    QCOMPARE(fixture.model.displayName(at(fixture.model, {0})), name);
}

void TestCaptureModel::nameToolTips_data()
{
    // Supplies the table from shared rows, so QFETCH in the test relies on addRows() defining a
    // column called name.
    MarkupNames::addRows();
}

// Clip and source names come from other users, the server and cards: every row's tooltip, in
// every column, shows them as written.
void TestCaptureModel::nameToolTips()
{
    QFETCH(QString, name);

    Fixture fixture;
    // The same text serves as clip name and source name, so it appears on the capture, source and
    // clip rows. It must not end in a dash or a dash with digits, because the capture row would
    // drop that part.
    fixture.add(capture(name, 7, name, 3));
    const QModelIndex clipRow = at(fixture.model, {0, 0, 0, 0});
    QCOMPARE(clipRow.data().toString(), name);
    // The output row is not in the list, since it shows the codec and not one of these names.
    for (const QModelIndex &row : {at(fixture.model, {0}), at(fixture.model, {0, 0}), clipRow}) {
        VERIFY_SHOWN_AS_WRITTEN(row.data(Qt::ToolTipRole).toString(), name);
        // Column 2 shows the frame size, yet its tooltip is still the row's name.
        VERIFY_SHOWN_AS_WRITTEN(row.sibling(row.row(), 2).data(Qt::ToolTipRole).toString(), name);
    }
}

void TestCaptureModel::groupStatus_data()
{
    // 0 online, 1 online and recording, 2 archived only.
    QTest::addColumn<QList<int>>("clips");
    // The expected value is the status of the capture, source and output rows alike, because every
    // clip of a case goes into the same output.
    QTest::addColumn<int>("status");

    // In these rows the two lowest bits survive only where the clips share them, while 0x20
    // follows the clip added last. So 0x21 then 0x01 gives 0x01, and the reverse order gives 0x21.
    QTest::newRow("recording, then finished") << QList<int> {1, 0} << 0x01;
    QTest::newRow("finished, then recording") << QList<int> {0, 1} << 0x21;
    QTest::newRow("both recording") << QList<int> {1, 1} << 0x21;
    QTest::newRow("one online clip") << QList<int> {0} << 0x01;
    // An online clip has 0x01 and an archived one 0x02. They have no bit in common, so the group
    // ends up with 0x00.
    QTest::newRow("online and archived share no bit") << QList<int> {0, 2} << 0x00;
}

void TestCaptureModel::groupStatus()
{
    QFETCH(QList<int>, clips);
    QFETCH(int, status);

    Fixture fixture;
    for (int kind : clips) {
        // These clips are built by hand and not through Fixture::add(), so the counter is advanced
        // here to keep the ids unique.
        const int clipId = ++fixture.nextClipId;
        ClipRecord clip = record(capture(QStringLiteral("Cam-%1").arg(clipId), 7, "Cam A", 3), clipId);
        clip.recording = kind == 1;
        if (kind == 2) {
            // A location in an archive space.
            clip.file.online
                = {spaceLocation(QStringLiteral("Vault"), QStringLiteral("a.mov"), 12, QUuid(), clipId, true)};
        }
        const Qorm::ClipPtr live = makeClip(clip);
        // Checks the ingredients first: unless each kind of clip really has its expected status,
        // the group values below prove nothing. The mask leaves the bits above the lower sixteen
        // out of the comparison.
        QCOMPARE(live->status() & 0xFFFF, kind == 0 ? 0x01 : kind == 1 ? 0x21 : 0x02);
        fixture.store.add(entryOf(live));
    }
    // The paths of the capture, the source and the output, from the top down.
    const QList<QList<int>> groups = {{0}, {0, 0}, {0, 0, 0}};
    for (const QList<int> &path : groups) {
        const QModelIndex row = at(fixture.model, path);
        QCOMPARE(fixture.model.status(row), status);
        QCOMPARE(row.data(StatusRole).toInt(), status);
        // StatusRole answers in the first column only. Column 8 carries the status as text
        // instead.
        QVERIFY(!at(fixture.model, path, 8).data(StatusRole).isValid());
        QCOMPARE(at(fixture.model, path, 8).data().toString(),
            Qorm::ClipData::statusToString(Qorm::ClipData::ClipStatus(status)));
    }
    // A clip row shows its clip's own status.
    const QModelIndex first = at(fixture.model, {0, 0, 0, 0});
    QCOMPARE(fixture.model.status(first), fixture.model.entry(first).clip->status());
}

// The four clips have 1000, 2000, 3000 and 4000 bytes. Cam-1 and Cam-3 share an output, which
// comes to 4000. Their source and capture also include Cam-2 and come to 6000, and Desk-1 stays
// apart with 4000.
void TestCaptureModel::sizes()
{
    Fixture fixture;
    const QList<AssetEntry *> entries = fixture.add({capture("Cam-1", 7, "Cam A", 3), capture("Cam-2", 7, "Cam A", 4),
        capture("Cam-3", 7, "Cam A", 3), capture("Desk-1", 8, "Cam A", 3)});
    const qint64 one = entries.at(0)->clip->clipSize();
    const qint64 two = entries.at(1)->clip->clipSize();
    const qint64 three = entries.at(2)->clip->clipSize();
    // Fixes one real size, so the sums below cannot agree merely because all sizes are 0.
    QCOMPARE(one, 1000);
    // Cam-3 is row 1 of the first output although Cam-2 was added before it, because Cam-2 opened
    // an output of its own.
    QCOMPARE(fixture.model.fileSize(at(fixture.model, {0, 0, 0, 1})), three);
    QCOMPARE(fixture.model.fileSize(at(fixture.model, {0, 0, 0})), one + three);
    QCOMPARE(fixture.model.fileSize(at(fixture.model, {0, 0})), one + two + three);
    QCOMPARE(fixture.model.fileSize(at(fixture.model, {0})), one + two + three);
    QCOMPARE(fixture.model.fileSize(at(fixture.model, {1})), entries.at(3)->clip->clipSize());
    QCOMPARE(at(fixture.model, {0, 0}, 1).data().toString(),
        FileSize::toString(quint64(one + two + three), FileSize::Base1024, 2));
    QCOMPARE(fixture.model.fileSize(QModelIndex()), 0);
}

void TestCaptureModel::recording_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("outTime");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("end");

    // Clip 1 has 1000 bytes, and the text is built with the same unit and precision as the Size
    // column.
    const QString size = FileSize::toString(1000, FileSize::Base1024, 2);
    QTest::newRow("finished") << false << false << size << tc(10, 0, 10).toString(Media::Timecode::FormatDisplay);
    // While a clip is recording its end is not settled, so the cell shows dashes in place of the
    // end timecode that the record already contains.
    QTest::newRow("recording") << true << false << "Recording"
                               << "--:--:--:--";
    // An out point takes precedence over the recording state in the end column, while the size
    // cell still says "Recording".
    QTest::newRow("recording with an out point")
        << true << true << "Recording" << tc(10, 0, 5).toString(Media::Timecode::FormatDisplay);
    QTest::newRow("finished with an out point")
        << false << true << size << tc(10, 0, 5).toString(Media::Timecode::FormatDisplay);
}

void TestCaptureModel::recording()
{
    QFETCH(bool, recording);
    QFETCH(bool, outTime);
    QFETCH(QString, size);
    QFETCH(QString, end);

    Fixture fixture;
    ClipRecord clip = record(capture("Cam-1", 7, "Cam A", 3), 1);
    clip.recording = recording;
    const Qorm::ClipPtr live = makeClip(clip);
    // The register raises the live flag while the clip's files are being captured.
    live->setRecording(recording);
    auto *entry = entryOf(live);
    if (outTime)
        entry->outTime = tc(10, 0, 5);
    fixture.store.add(entry);
    QCOMPARE(at(fixture.model, {0, 0, 0, 0}, 1).data().toString(), size);
    QCOMPARE(at(fixture.model, {0, 0, 0, 0}, 7).data().toString(), end);
    // The groups above show the size; their end is the first clip's.
    const QString sizeText = FileSize::toString(1000, FileSize::Base1024, 2);
    for (const QList<int> &path : QList<QList<int>> {{0}, {0, 0}, {0, 0, 0}}) {
        QCOMPARE(at(fixture.model, path, 1).data().toString(), sizeText);
        // The groups do not show the dashes: with no out point they give 10:00:10 even in the case
        // where the clip row has no end yet.
        QCOMPARE(at(fixture.model, path, 7).data().toString(),
            (outTime ? tc(10, 0, 5) : tc(10, 0, 10)).toString(Media::Timecode::FormatDisplay));
    }
}

// Columns, roles and typed values of a clip row and the group rows above it.
void TestCaptureModel::cells()
{
    Fixture fixture;
    // The clip added first has chunk index 1 and the second has index 0. Group cells that show the
    // first clip's values therefore follow the order of arrival and not the chunk index.
    ClipRecord first = record(capture("Cam-1", 7, "Cam A", 3, 1, "DNxHD 145"), 1);
    first.file.modified = utc(2024, 3, 1);
    first.captured = utc(2024, 1, 10);
    first.start = tc(9, 0, 0);
    first.end = tc(9, 0, 20);
    ClipRecord second = record(capture("Cam-2", 7, "Cam A", 3, 0, "DNxHD 145"), 2);
    second.file.modified = utc(2024, 5, 1);
    second.captured = utc(2024, 1, 5);
    // Differs from the first clip's size, so the test can tell which of the two a group row shows.
    second.frameSize = Media::FrameSize(1280, 720);
    second.scene = QStringLiteral("9");
    auto *firstEntry = entryOf(makeClip(first));
    firstEntry->color = QColor(Qt::red);
    auto *secondEntry = entryOf(makeClip(second));
    secondEntry->inTime = tc(9, 0, 2);
    fixture.store.add(firstEntry);
    fixture.store.add(secondEntry);
    MediaMetaDataCaptureModel &model = fixture.model;

    const QList<int> output = {0, 0, 0};
    const QList<int> secondRow = {0, 0, 0, 1};
    QCOMPARE(at(model, output, 2).data().toString(), QStringLiteral("1920 x 1080"));
    QCOMPARE(at(model, secondRow, 2).data().toString(), QStringLiteral("1280 x 720"));
    // The group shows the later of the two file dates, 1 May from the second clip, although its
    // frame size comes from the first.
    QCOMPARE(at(model, output, 3).data().toDateTime(), utc(2024, 5, 1));
    QCOMPARE(at(model, secondRow, 3).data().toDateTime(), utc(2024, 5, 1));
    QCOMPARE(model.modified(at(model, {0})), utc(2024, 5, 1));
    QCOMPARE(model.captured(at(model, {0})), utc(2024, 1, 10));
    QCOMPARE(model.captured(at(model, secondRow)), utc(2024, 1, 5));
    QCOMPARE(at(model, {0}, 4).data().toString(), QStringLiteral("MOV"));
    QCOMPARE(at(model, {0}, 5).data().toString(), QStringLiteral("DNxHD 145"));
    QCOMPARE(at(model, {0}, 6).data().toString(), tc(9, 0, 0).toString(Media::Timecode::FormatDisplay));
    // The in point set on the entry replaces the clip's own start timecode. The end stays the
    // clip's, since no out point was set.
    QCOMPARE(model.timecodeStart(at(model, secondRow)), tc(9, 0, 2));
    QCOMPARE(model.timecodeEnd(at(model, secondRow)), tc(10, 0, 10));
    QCOMPARE(model.frameWidth(at(model, {0})), 1920);
    QCOMPARE(model.frameHeight(at(model, secondRow)), 720);
    QCOMPARE(model.displayAspectRatio(at(model, {0})), Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    QCOMPARE(model.scene(at(model, secondRow)), QStringLiteral("9"));
    // record() sets neither take, tape nor project, so the values expected here are the ones
    // ClipRecord starts with.
    QCOMPARE(model.take(at(model, {0})), QStringLiteral("3"));
    QCOMPARE(model.tape(at(model, {0})), QStringLiteral("T1"));
    QCOMPARE(model.project(at(model, {0})), QStringLiteral("Doc"));
    QCOMPARE(model.videoCodec(at(model, {0, 0})), QStringLiteral("DNxHD 145"));
    QCOMPARE(model.extension(at(model, {0, 0})), QStringLiteral("mov"));
    // A group has no duration of its own, even where its start and end cells show timecodes.
    QVERIFY(model.duration(at(model, {0})).isNull());
    QVERIFY(model.mediaSpace(at(model, secondRow)).isEmpty());
    QVERIFY(model.directory(at(model, secondRow)).isEmpty());
    QVERIFY(model.fileName(at(model, secondRow)).isEmpty());
    QVERIFY(model.comments(at(model, secondRow)).isEmpty());
    QCOMPARE(model.backups(at(model, {0})), firstEntry->backups());

    // Qt's alignment flags combined: 0x80 is vertical centring, with 0x01 for left, 0x02 for right
    // and 0x04 for horizontally centred. Names are left aligned, sizes right aligned and codecs
    // centred.
    QCOMPARE(at(model, output, 0).data(Qt::TextAlignmentRole).toInt(), 0x81);
    QCOMPARE(at(model, output, 1).data(Qt::TextAlignmentRole).toInt(), 0x82);
    QCOMPARE(at(model, output, 5).data(Qt::TextAlignmentRole).toInt(), 0x84);
    QCOMPARE(at(model, output, 4).data(Qt::SizeHintRole).toSize(), QSize(100, 32));
    VERIFY_SHOWN_AS_WRITTEN(at(model, output, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("DNxHD 145"));
    QCOMPARE(at(model, {0, 0, 0, 0}).data(ColourRole).value<QColor>(), QColor(Qt::red));
    // The colour mark belongs to the clip's entry and is not passed up to the output above it.
    QVERIFY(!at(model, output).data(ColourRole).value<QColor>().isValid());
    QVERIFY(!at(model, {0, 0, 0, 0}, 1).data(ColourRole).isValid());
    QCOMPARE(at(model, secondRow).data(LogEntryRole), QVariant(false));
    QVERIFY(!at(model, secondRow, 2).data(LogEntryRole).isValid());
    QVERIFY(!at(model, secondRow, 2).data(Qt::DecorationRole).isValid());
    QVERIFY(!at(model, secondRow).data(Qt::EditRole).isValid());
    // The model is read-only for views: edits, insertions and removals are refused and the tree
    // stays as it was. Rows come and go through the store.
    QVERIFY(!model.setData(at(model, secondRow), QStringLiteral("x")));
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.removeRows(0, 1));
    QCOMPARE(model.rowCount(), 1);

    QVERIFY(model.flags(at(model, {0})) & Qt::ItemIsDragEnabled);
    QVERIFY(model.flags(at(model, {0})) & Qt::ItemIsDropEnabled);
    QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDragEnabled));
    // The invalid index stands for the root, which has no entry. The accessors answer with empty,
    // zero or null values there, so callers may pass it on unchecked.
    QVERIFY(!model.data(QModelIndex()).isValid());
    QVERIFY(model.displayName(QModelIndex()).isEmpty());
    QCOMPARE(model.status(QModelIndex()), 0);
    QCOMPARE(model.frameWidth(QModelIndex()), 0);
    QVERIFY(!model.modified(QModelIndex()).isValid());
    QVERIFY(model.timecodeStart(QModelIndex()).isNull());
    QVERIFY(model.backups(QModelIndex()).isEmpty());
}

// An output shows its first part (lowest chunk group index); a capture and a source show their
// first child's picture.
void TestCaptureModel::thumbnails()
{
    Fixture fixture;
    // Parts 2, 0 and 1 arrive in that order. The output must show Cam-2, which has index 0, and
    // not Cam-1, which arrived first.
    const QList<AssetEntry *> entries = fixture.add(
        {capture("Cam-1", 7, "Cam A", 3, 2), capture("Cam-2", 7, "Cam A", 3, 0), capture("Cam-3", 7, "Cam A", 3, 1),
            capture("Cam-4", 7, "Cam A", 4, 5), spanned("Card-A", 1), spanned("Card-B", 1)});
    const QList<QColor> colours
        = {Qt::red, Qt::green, Qt::blue, Qt::yellow, QColor(Qt::darkCyan), QColor(Qt::darkMagenta)};
    // Each entry's picture as fetched, its icon the colour.
    for (int i = 0; i < entries.size(); ++i) {
        AssetEntry *entry = entries.at(i);
        // What beginThumbFetch() returns is handed straight to endThumbFetch(), which has to
        // accept it. The image is empty, and the icon assigned next is what the rows are told
        // apart by.
        QVERIFY(entry->endThumbFetch(entry->beginThumbFetch(), QImage()));
        entry->smallThumb = filled(colours.at(i));
    }
    // A missing picture becomes an invalid colour, so it fails the comparison instead of reading a
    // pixel from an empty image.
    const auto colourAt = [&fixture](const QList<int> &path) {
        const QPixmap pixmap = at(fixture.model, path).data(Qt::DecorationRole).value<QPixmap>();
        return pixmap.isNull() ? QColor() : QColor(pixmap.toImage().pixel(0, 0));
    };
    QCOMPARE(colourAt({0, 0, 0, 0}), QColor(Qt::red));
    QCOMPARE(colourAt({0, 0, 0}), QColor(Qt::green));
    QCOMPARE(colourAt({0, 0, 1}), QColor(Qt::yellow));
    // The source takes the picture its first output shows, green, and not that of the first clip
    // row, which is red. The capture in turn takes it from the source.
    QCOMPARE(colourAt({0, 0}), QColor(Qt::green));
    QCOMPARE(colourAt({0}), QColor(Qt::green));
    // Spanned parts carry no chunk group index: the first one stands for the sequence.
    QCOMPARE(colourAt({1}), QColor(Qt::darkCyan));
}

void TestCaptureModel::entries_data()
{
    // clip: the row's entry is that clip's; clips: a clip group; sequence: a capture sequence.
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("clips");

    // The parts arrive as P2, P0, P1 and are sorted by chunk index when the output is turned into
    // a sequence.
    QTest::newRow("output of three parts") << QList<int> {0, 0, 0} << "sequence" << QStringList {"P0", "P1", "P2"};
    QTest::newRow("output of one clip") << QList<int> {0, 0, 1} << "clip" << QStringList {"Q"};
    // A clip group is not sorted: it lists the clips in tree order, output by output, with P2
    // still first.
    QTest::newRow("capture of one source") << QList<int> {0} << "clips" << QStringList {"P2", "P0", "P1", "Q"};
    QTest::newRow("source of two outputs") << QList<int> {0, 0} << "clips" << QStringList {"P2", "P0", "P1", "Q"};
    // Capture 8 holds one source, one output and one clip, so the row stands for the clip itself
    // and not for a group of one.
    QTest::newRow("capture of one chain") << QList<int> {1} << "clip" << QStringList {"R"};
    QTest::newRow("capture of two sources") << QList<int> {2} << "clips" << QStringList {"T1", "T2"};
    // The row hands out the sequence already stored on the entries, which Fixture::add() built
    // from S1 alone. S2 has a row below it but is not part of that sequence.
    QTest::newRow("spanned sequence") << QList<int> {3} << "spanned" << QStringList {"S1"};
    // Row 1 is P0 because clip rows keep the order of arrival.
    QTest::newRow("clip row") << QList<int> {0, 0, 0, 1} << "clip" << QStringList {"P0"};
    QTest::newRow("no row") << QList<int> {} << "invalid" << QStringList {};
}

void TestCaptureModel::entries()
{
    QFETCH(QList<int>, path);
    QFETCH(QString, kind);
    QFETCH(QStringList, clips);

    Fixture fixture;
    const QList<AssetEntry *> added = fixture.add({capture("P2", 7, "Cam A", 3, 2), capture("P0", 7, "Cam A", 3, 0),
        capture("P1", 7, "Cam A", 3, 1), capture("Q", 7, "Cam A", 4, 0), capture("R", 8, "Cam A", 3, 0),
        capture("T1", 9, "Cam A", 3, 0), capture("T2", 9, "Cam B", 3, 0), spanned("S1", 1), spanned("S2", 1)});
    const AssetEntry entry = fixture.model.entry(at(fixture.model, path));
    QStringList names;
    if (kind == "invalid") {
        QVERIFY(!entry.isValid());
    } else if (kind == "clip") {
        QVERIFY(entry.clip);
        // A single clip must be held in clip alone, since code that finds clips filled would take
        // the entry for a group.
        QVERIFY(entry.clips.isEmpty());
        names << entry.clip->clipName();
        // The entry must equal the store's own entry for that clip, also when the row asked is a
        // group that holds only this one.
        for (AssetEntry *held : added) {
            if (held->clip == entry.clip)
                QVERIFY(*held == entry);
        }
    } else if (kind == "clips") {
        QVERIFY(!entry.clip);
        for (const Qorm::ClipPtr &clip : entry.clips)
            names << clip->clipName();
    } else {
        QVERIFY(entry.sequence);
        // The sequence entry carries no project id, which is written as -1.
        QCOMPARE(entry.projectID, -1);
        QCOMPARE(entry.sequence->sequenceType(), Qorm::Sequence::SEQUENCE_CAPTURE);
        names = sequenceClipNames(entry.sequence);
        // Compares the shared pointers, so a copy with equal contents would not pass.
        if (kind == "spanned")
            QVERIFY(entry.sequence == fixture.spans.value(1));
    }
    QCOMPARE(names, clips);
}

void TestCaptureModel::headerData_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("title");

    // The position in this list is the column number. The cell tests address columns by the same
    // numbers, so a new column in the middle shifts those too.
    const QStringList titles
        = {"Name", "Size", "Res.", "Modified", "File type", "Codec", "Timecode Start", "Timecode End", "Status"};
    for (int section = 0; section < titles.size(); ++section) {
        QTest::addRow("section %d", section)
            << section << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant(titles.at(section));
    }
    // Sections on both sides of the valid range 0 to 8 give an empty variant, as do vertical
    // headers and roles other than display.
    QTest::newRow("section 9") << 9 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("section -1") << -1 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("vertical") << 0 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("tooltip") << 0 << int(Qt::Horizontal) << int(Qt::ToolTipRole) << QVariant();
}

void TestCaptureModel::headerData()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, title);

    MediaMetaDataCaptureModel model;
    // No store is attached: the titles have to be there before there is anything to show.
    QCOMPARE(model.headerData(section, Qt::Orientation(orientation), role), title);
    QCOMPARE(model.columnCount(), 9);
}

void TestCaptureModel::columnDescription_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("field");

    // Listed in column order, parallel to the titles in headerData_data(). A column moved in one
    // list has to move in the other, or sorting would use the wrong field.
    const QList<Search::Field> fields = {Search::CLIPNAME, Search::FILE_SIZE, Search::FRAME_SIZE, Search::MODIFIED,
        Search::FILE_TYPE, Search::VIDEO_CODEC, Search::CLIP_START_TIME, Search::CLIP_END_TIME, Search::STATUS};
    for (int column = 0; column < fields.size(); ++column)
        QTest::addRow("column %d", column) << column << int(fields.at(column));
    // A column outside 0 to 8 yields field value 0 and does not fail.
    QTest::newRow("column 9") << 9 << 0;
    QTest::newRow("column -1") << -1 << 0;
}

void TestCaptureModel::columnDescription()
{
    QFETCH(int, column);
    QFETCH(int, field);

    MediaMetaDataCaptureModel model;
    const Search::SortDescription description = model.columnDescription(column);
    QCOMPARE(int(description.fixedField), field);
    QCOMPARE(description.order, Qt::AscendingOrder);
    QVERIFY(description.customFieldName.isEmpty());
}

// Only the first column holds children, and no index lies past the nine columns: views and
// proxies walk the tree by rowCount and index together.
void TestCaptureModel::indexesPastTheColumns()
{
    Fixture fixture;
    fixture.add(capture("Cam-1", 7, "Cam A", 3));
    MediaMetaDataCaptureModel &model = fixture.model;
    QVERIFY(!model.index(0, 9).isValid());
    QVERIFY(!model.index(0, -1).isValid());
    // There is one capture, so row 0 is the last valid row at the top.
    QVERIFY(!model.index(1, 0).isValid());
    QVERIFY(model.index(0, 8).isValid());
    const QModelIndex secondColumn = model.index(0, 1);
    QCOMPARE(model.rowCount(secondColumn), 0);
    QVERIFY(!model.hasChildren(secondColumn));
    QVERIFY(!model.index(0, 0, secondColumn).isValid());
    QCOMPARE(model.rowCount(model.index(0, 0)), 1);
    QVERIFY(model.hasChildren(model.index(0, 0)));
    // A top-level row has the invisible root as its parent, which Qt expresses as an invalid
    // index.
    QVERIFY(!model.parent(model.index(0, 3)).isValid());
    // The parent index is in column 0 whichever column the child is in. Otherwise parent() and
    // index() would disagree, since only column 0 has children.
    QCOMPARE(model.parent(at(model, {0, 0}, 4)), model.index(0, 0));
}

void TestCaptureModel::insertionAnnouncesGroups()
{
    Fixture fixture;
    QStringList inserted;
    QStringList changed;
    // The names are read inside the signal, so the strings record what a view would see at that
    // moment and not the finished tree.
    QObject::connect(&fixture.model, &QAbstractItemModel::rowsInserted, &fixture.model,
        [&](const QModelIndex &parent, int first, int last) {
            inserted << QStringLiteral("%1:%2-%3")
                            .arg(parent.isValid() ? parent.data().toString() : QStringLiteral("root"))
                            .arg(first)
                            .arg(last);
        });
    QObject::connect(&fixture.model, &QAbstractItemModel::dataChanged, &fixture.model,
        [&](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            // A failing QCOMPARE here returns from the lambda only. The failure is recorded, but
            // the test function itself goes on.
            QCOMPARE(topLeft.row(), bottomRight.row());
            QCOMPARE(topLeft.parent(), bottomRight.parent());
            QCOMPARE(topLeft.column(), 0);
            QCOMPARE(bottomRight.column(), 8);
            changed << topLeft.data().toString();
        });
    fixture.add(capture("Cam-1", 7, "Cam A", 3));
    // A group has no name until a clip is below it.
    QCOMPARE(inserted, (QStringList {"root:0-0", ":0-0", "Cam A:0-0", "H.264:0-0"}));
    // Each new group announces itself once as it is created, the capture still without a name.
    // After the clip is in place the whole chain is announced from the top, so views pick up the
    // new name and totals.
    QCOMPARE(changed, (QStringList {"", "Cam A", "H.264", "Cam", "Cam A", "H.264", "Cam-1"}));
    inserted.clear();
    changed.clear();
    fixture.add(capture("Cam-2", 7, "Cam A", 3));
    // The groups exist already, so one insertion is enough, but all rows above the clip are still
    // announced because their sizes and dates may have changed.
    QCOMPARE(inserted, QStringList {"H.264:1-1"});
    QCOMPARE(changed, (QStringList {"Cam", "Cam A", "H.264", "Cam-2"}));
    inserted.clear();
    changed.clear();
    fixture.add(spanned("Card-A", 1));
    QCOMPARE(inserted, (QStringList {"root:1-1", "Card-A:0-0"}));
    // The empty name is the sequence row before it has a clip. The first "Card-A" is the same row
    // once it is named, and the second is the clip.
    QCOMPARE(changed, (QStringList {"", "Card-A", "Card-A"}));
}

void TestCaptureModel::removal_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("tree");

    // The full tree that removal() builds. The other cases are this text less the removed clip and
    // the groups it leaves empty.
    const QString all = "Cam{Cam A{H.264{Cam-1,Cam-2},H.264{Cam-3}},Cam B{H.264{Cam-4}}},Desk{Cam A{H.264{Desk-1}}},"
                        "Card-A{Card-A,Card-B},Lone{Lone}";
    QTest::newRow("one of two clips") << "Cam-1" << QStringList {"H.264:0"}
                                      << "Cam{Cam A{H.264{Cam-2},H.264{Cam-3}},Cam B{H.264{Cam-4}}},"
                                         "Desk{Cam A{H.264{Desk-1}}},Card-A{Card-A,Card-B},Lone{Lone}";
    // The sequence row is renamed after its new first clip, unlike a capture, which keeps its name
    // when later clips arrive.
    QTest::newRow("first of two spanned parts")
        << "Card-A" << QStringList {"Card-A:0"}
        << "Cam{Cam A{H.264{Cam-1,Cam-2},H.264{Cam-3}},Cam B{H.264{Cam-4}}},Desk{Cam A{H.264{Desk-1}}},"
           "Card-B{Card-B},Lone{Lone}";
    QTest::newRow("last clip of an output") << "Cam-3" << QStringList {"H.264:0", "Cam A:1"}
                                            << "Cam{Cam A{H.264{Cam-1,Cam-2}},Cam B{H.264{Cam-4}}},"
                                               "Desk{Cam A{H.264{Desk-1}}},Card-A{Card-A,Card-B},Lone{Lone}";
    // Rows go from the bottom up: the clip from its output, the output from its source, then the
    // source from the capture. Each parent is still in the tree, with its name, when the row below
    // it goes.
    QTest::newRow("last clip of a source") << "Cam-4" << QStringList {"H.264:0", "Cam B:0", "Cam:1"}
                                           << "Cam{Cam A{H.264{Cam-1,Cam-2},H.264{Cam-3}}},"
                                              "Desk{Cam A{H.264{Desk-1}}},Card-A{Card-A,Card-B},Lone{Lone}";
    QTest::newRow("last clip of a capture")
        << "Desk-1" << QStringList {"H.264:0", "Cam A:0", "Desk:0", "root:1"}
        << "Cam{Cam A{H.264{Cam-1,Cam-2},H.264{Cam-3}},Cam B{H.264{Cam-4}}},Card-A{Card-A,Card-B},Lone{Lone}";
    QTest::newRow("only clip of a sequence")
        << "Lone" << QStringList {"Lone:0", "root:3"}
        << "Cam{Cam A{H.264{Cam-1,Cam-2},H.264{Cam-3}},Cam B{H.264{Cam-4}}},Desk{Cam A{H.264{Desk-1}}},"
           "Card-A{Card-A,Card-B}";
    // The file entry has no node, so its removal must announce nothing and leave the tree
    // unchanged.
    QTest::newRow("entry not shown") << "file" << QStringList {} << all;
}

void TestCaptureModel::removal()
{
    QFETCH(QString, clip);
    QFETCH(QStringList, removed);
    QFETCH(QString, tree);

    Fixture fixture;
    Row file;
    file.noClip = true;
    const QList<AssetEntry *> entries = fixture.add({capture("Cam-1", 7, "Cam A", 3), capture("Cam-2", 7, "Cam A", 3),
        capture("Cam-3", 7, "Cam A", 4), capture("Cam-4", 7, "Cam B", 3), capture("Desk-1", 8, "Cam A", 3),
        spanned("Card-A", 1), spanned("Card-B", 1), lone("Lone"), file});
    QStringList announced;
    // Listens to the signal sent before the removal, while the rows and their parents can still be
    // asked for their names.
    QObject::connect(&fixture.model, &QAbstractItemModel::rowsAboutToBeRemoved, &fixture.model,
        [&](const QModelIndex &parent, int first, int last) {
            QCOMPARE(first, last);
            announced << QStringLiteral("%1:%2")
                             .arg(parent.isValid() ? parent.data().toString() : QStringLiteral("root"))
                             .arg(first);
        });
    for (AssetEntry *entry : entries) {
        const QString name = entry->clip ? entry->clip->clipName() : QStringLiteral("file");
        if (name == clip) {
            // The loop ends right after this call, so the removed entry's pointer is not read
            // again.
            fixture.store.removeEntry(entry);
            break;
        }
    }
    QCOMPARE(announced, removed);
    QCOMPARE(::tree(fixture.model), tree);

    // Removing everything leaves the root, empty.
    fixture.store.clear();
    QCOMPARE(fixture.model.rowCount(), 0);
}

// A changed entry announces its own row only, not the groups above it.
void TestCaptureModel::changedEntry()
{
    Fixture fixture;
    const QList<AssetEntry *> entries
        = fixture.add({capture("Cam-1", 7, "Cam A", 3), capture("Cam-2", 7, "Cam A", 3), spanned("Card-A", 1)});
    // Created after the entries were added, so the announcements from building the tree are not
    // counted.
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    fixture.store.onEntryChanged(entries.at(1), Qorm::FieldClipName);
    QCOMPARE(changed.count(), 1);
    // Store row 1 and the model's position {0, 0, 0, 1} are unrelated numbers: the model has to
    // find the node by its entry. The announced range runs across columns 0 to 8.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), at(fixture.model, {0, 0, 0, 1}));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), at(fixture.model, {0, 0, 0, 1}, 8));
    fixture.store.onEntryChanged(entries.at(2), Qorm::FieldClipName);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toModelIndex(), at(fixture.model, {1, 0}));

    // A row past the store's, or one whose entry has no node, is ignored.
    Row file;
    file.noClip = true;
    fixture.add(file);
    // The store now has rows 0 to 3. Row 3 is the file entry without a node, while 4 and -1 are
    // outside the store.
    emit fixture.store.dataChanged(3);
    emit fixture.store.dataChanged(4);
    emit fixture.store.dataChanged(-1);
    QCOMPARE(changed.count(), 2);

    // No entry matches a group row, whose entry is none either.
    const QString before = tree(fixture.model);
    fixture.model.onEntryRemoved(nullptr);
    fixture.model.onEntryAdded(nullptr);
    QCOMPARE(tree(fixture.model), before);
    QCOMPARE(changed.count(), 2);
}

void TestCaptureModel::clear()
{
    Fixture fixture;
    fixture.add({capture("Cam-1", 7, "Cam A", 3), spanned("Card-A", 1), lone("Lone")});
    QSignalSpy aboutToReset(&fixture.model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&fixture.model, &QAbstractItemModel::modelReset);
    // Starts at -1, a value rowCount() does not return, so the 0 expected below also proves that
    // the store announced a removal.
    int rowsDuringClear = -1;
    QObject::connect(&fixture.store, &AssetDataStore::entryRemoved, &fixture.model,
        [&] { rowsDuringClear = fixture.model.rowCount(); });
    fixture.store.clear();
    // The model must be empty before the store announces the removals, because its nodes point
    // into entries that are about to go.
    QCOMPARE(rowsDuringClear, 0);
    // Three entries are cleared under a single reset, not one per entry.
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(fixture.model.rowCount(), 0);

    // Entries announced inside a clear are left out; those after it are shown.
    fixture.model.onBeginClear();
    AssetEntry *during = fixture.add(capture("Cam-2", 7, "Cam A", 3));
    QCOMPARE(fixture.model.rowCount(), 0);
    // The entry is in the store at row 0 but has no node, so a change or removal announced for it
    // must be ignored.
    fixture.model.onDataChanged(0);
    fixture.model.onEntryRemoved(during);
    fixture.model.onEndClear();
    // Ending the clear does not read the store again, so Cam-2 stays out of the tree although the
    // store holds it.
    QCOMPARE(fixture.model.rowCount(), 0);
    fixture.add(capture("Cam-3", 7, "Cam A", 3));
    QCOMPARE(tree(fixture.model), QStringLiteral("Cam{Cam A{H.264{Cam-3}}}"));
}

// Nodes point into the attached store's entries: attaching another store, the same one again,
// or none starts from an empty tree, so no row outlives its entry or shows twice.
void TestCaptureModel::attachingStores()
{
    auto first = std::make_unique<Fixture>();
    first->add({capture("Cam-1", 7, "Cam A", 3), spanned("Card-A", 1)});
    MediaMetaDataCaptureModel &model = first->model;
    const QString both = QStringLiteral("Cam{Cam A{H.264{Cam-1}}},Card-A{Card-A}");
    QCOMPARE(tree(model), both);

    // Attaching the same store again must rebuild the tree and not append to it, which would show
    // each clip twice.
    model.setStore(&first->store);
    QCOMPARE(tree(model), both);
    // Also checks that the signals are handled sensibly after attaching twice: one removal takes
    // away the clip and the groups above it, and nothing of the capture is left.
    first->store.removeEntry(first->store.entry(0));
    QCOMPARE(tree(model), QStringLiteral("Card-A{Card-A}"));

    TestStore other;
    // Built without a fixture, so the clip id is chosen by hand.
    other.add(entryOf(makeClip(record(capture("Desk-1", 8, "Cam A", 3), 50))));
    model.setStore(&other);
    QCOMPARE(tree(model), QStringLiteral("Desk{Cam A{H.264{Desk-1}}}"));
    // The first store no longer reaches the model.
    first->add(capture("Cam-5", 9, "Cam A", 3));
    QCOMPARE(model.rowCount(), 1);

    // Needed before the end of the test as well: other is declared after the fixture and so is
    // destroyed before the model.
    model.setStore(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.data(model.index(0, 0)).isValid());
    other.add(entryOf(makeClip(record(capture("Desk-2", 8, "Cam A", 3), 51))));
    QCOMPARE(model.rowCount(), 0);

    // Without a store nothing is shown, even for a node placed by hand.
    MediaMetaDataCaptureModel bare;
    // Creates a capture row directly, with no clip and no store behind it. The row counts, but its
    // data stays empty, even the size hint that does not depend on a clip.
    CaptureEntry *node = bare.insertCapture(QModelIndex(), 3);
    QVERIFY(node);
    QCOMPARE(bare.rowCount(), 1);
    QVERIFY(!bare.data(bare.index(0, 0)).isValid());
    QVERIFY(!bare.data(bare.index(0, 0), Qt::SizeHintRole).isValid());
}

// A node leaves its parent's list before its children go, so no list keeps a freed node.
void TestCaptureModel::nodesLeaveTheirParent()
{
    Fixture fixture;
    const QList<AssetEntry *> entries = fixture.add(
        {capture("Cam-1", 7, "Cam A", 3), capture("Cam-2", 7, "Cam A", 4), capture("Cam-3", 7, "Cam B", 3)});

    // A second tree is built by hand next to the model's own, so that nodes can be deleted here
    // without touching the model. Every link is made twice, in the child's parent and in the
    // parent's children, because deletion relies on both.
    auto *root = new CaptureEntry(CaptureEntry::Root);
    auto *captureNode = new CaptureEntry(CaptureEntry::Capture);
    captureNode->parent = root;
    root->children << captureNode;
    QList<CaptureEntry *> sources;
    for (int s = 0; s < 2; ++s) {
        auto *source = new CaptureEntry(CaptureEntry::Source);
        source->parent = captureNode;
        captureNode->children << source;
        sources << source;
    }
    for (int i = 0; i < entries.size(); ++i) {
        auto *output = new CaptureEntry(CaptureEntry::Output);
        // The first two clips go under the first source, each with an output of its own, and the
        // third goes under the second source.
        output->parent = sources.at(i == 2 ? 1 : 0);
        output->parent->children << output;
        auto *clip = new CaptureEntry(CaptureEntry::ClipEntry);
        clip->entry = entries.at(i);
        clip->parent = output;
        output->children << clip;
    }
    // A clip node without an entry. The functions that collect clips have to skip it, so the first
    // output still yields Cam-1 alone.
    auto *empty = new CaptureEntry(CaptureEntry::ClipEntry);
    empty->parent = sources.at(0)->children.at(0);
    empty->parent->children << empty;

    const auto names = [](const QList<Qorm::ClipPtr> &clips) {
        QStringList list;
        for (const Qorm::ClipPtr &clip : clips)
            list << clip->clipName();
        return list;
    };
    QCOMPARE(names(clipsInOutputEntry(sources.at(0)->children.at(0))), QStringList {"Cam-1"});
    QCOMPARE(names(clipsInSourceEntry(sources.at(0))), (QStringList {"Cam-1", "Cam-2"}));
    QCOMPARE(names(clipsInCaptureEntry(captureNode)), (QStringList {"Cam-1", "Cam-2", "Cam-3"}));
    // row() is the node's position in its parent's list and not a stored number. It drops to 0
    // below, once the first source is gone.
    QCOMPARE(sources.at(1)->row(), 1);

    QString text;
    {
        // The inner scope ends the debug stream, so all of its output has reached text before it
        // is read.
        QDebug debug(&text);
        debug << sources.at(1);
    }
    QVERIFY(text.startsWith(QStringLiteral("Entry @")));
    // The second source prints itself, its output and its clip, three nodes in all. Two of them
    // have children to list.
    QCOMPARE(text.count(QStringLiteral("Children:")), 2);
    QCOMPARE(text.count(QStringLiteral("Entry @")), 3);

    // Takes the two outputs, their clips and the empty node along. The capture's list must already
    // have lost the source, or the collecting call below would follow a freed pointer.
    delete sources.at(0);
    QCOMPARE(captureNode->children.size(), 1);
    QCOMPARE(captureNode->children.first(), sources.at(1));
    QCOMPARE(sources.at(1)->row(), 0);
    QCOMPARE(names(clipsInCaptureEntry(captureNode)), QStringList {"Cam-3"});
    // Deletes what is left of the hand-built tree from the top. The entries must survive, since
    // nodes only point to them.
    delete root;
    // The entries belong to the store.
    QCOMPARE(fixture.store.count(), 3);
    QCOMPARE(entries.at(0)->clip->clipName(), QStringLiteral("Cam-1"));
}

// The generated main() sets up the application object that QPixmap needs. The moc output is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestCaptureModel)
#include "tst_capturemodel.moc"
