// The drag of browser rows: the program's own id lists byte for byte, and which interchange files
// are asked of the drag export, in which order, with what falls back to what.
#include "DragTestSupport.h"
#include "dragexport/FakeDragExport.h"
#include "dragexport/PictureEncodes.h"

#include "interchange/nle/NLE.h"
#include "model/browser/BrowserDragData.h"
#include "model/browser/BrowserDragPipeline.h"
#include "model/browser/DragFacts.h"
#include "model/browser/InternalDragData.h"
#include "model/browser/MediaMetaDataModel.h"
#include "model/dragexport/FormatBound.h"
#include "model/entries/AssetEntry.h"
#include "model/logging/LogDragPayloads.h"
#include "model/sequences/SequenceEntry.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace Qorm;
using namespace DragTest;

using Payloads = QMap<QString, QByteArray>;
// Lets the map travel through a test table's QVariant cells, which addColumn and QFETCH rely on.
// The alias matters too: the comma in QMap<QString, QByteArray> would split the macro's argument
// in two.
Q_DECLARE_METATYPE(Payloads)

namespace {

// The entries that one test row drags, by name: "c11" a whole clip, "c11:sub" part of it, and so on.
class Fixture
{
public:
    // Deleted from disk together with the fixture, so the media paths of clips 14, 15 and u1 stay
    // valid until cleanupTestCase.
    QTemporaryDir dir;
    QMap<QString, ClipPtr> clips;
    QMap<QString, SequencePtr> sequences;
    ImagePtr image;
    FilePtr file;

    // Each clip differs from its neighbours in the one property that some row tests: the start
    // time decides grouping, the local path and the online flag decide which file is dragged, and
    // an id of -1 stands for a clip that isn't stored. Clip ids and asset ids differ (11 and 111),
    // so a payload that mixes them up fails its comparison.
    void build()
    {
        // Real files are needed because externalDrag checks that each dragged URL exists. Leaving
        // the loop body closes the QFile, which flushes the text to disk.
        for (const char *name : {"14.mov", "15.mov", "u1.mov"}) {
            QFile local(dir.filePath(QLatin1String(name)));
            local.open(QIODevice::WriteOnly);
            local.write("media");
        }
        auto add = [this](const QString &key, ClipSpec spec) { clips.insert(key, makeClip(spec)); };
        // Clips 11 and 12 share the start 10:00:00:00 and form one group; 13 starts an hour
        // earlier and gets its own. Clip 11 is also given a picture, which its log-entry records
        // must carry.
        add("11", {11, 111, "Clip 11", tc(10, 0), tc(10, 10), true, {}, picture(Qt::red)});
        add("12", {12, 112, "Clip 12", tc(10, 0), tc(10, 8)});
        add("13", {13, 113, "Clip 13", tc(9, 0), tc(9, 5)});
        // Clips 14 and 15 both have a local file and differ in the online flag: 14 is dragged as
        // its own file, 15 is asked of the export as a master clip.
        add("14", {14, 114, "Clip 14", tc(10, 0), tc(10, 4), false, dir.filePath("14.mov")});
        add("15", {15, 115, "Clip 15", tc(10, 0), tc(10, 4), true, dir.filePath("15.mov")});
        // Same clock time as clips 11 and 12 but at another rate, for the grouping row that
        // expects it apart from them.
        add("16", {16, 116, "Clip 16", tc(10, 0, Rate30), tc(10, 4, Rate30)});
        add("u1", {-1, 117, "Unstored", tc(10, 0), tc(10, 4), false, dir.filePath("u1.mov")});
        // Neither a stored id nor a local file, so a drag has nothing to name this clip by;
        // capGone depends on that.
        add("u2", {-1, 118, "Unstored gone", tc(10, 0), tc(10, 4), false});
        add("0", {0, 119, "Zero", tc(10, 0), tc(10, 4)});
        // Round the clock: 23:00 is "before" 01:00, which is before 13:00, which is before 23:00.
        add("41", {41, 141, "Late", tc(23, 0), tc(23, 4)});
        add("42", {42, 142, "Early", tc(1, 0), tc(1, 4)});
        add("43", {43, 143, "Noon", tc(13, 0), tc(13, 4)});

        SequencePtr edit(new Sequence(Sequence::SEQUENCE_DATABASE, 77));
        edit->setName(QStringLiteral("Edit"), false);
        // One entry is enough to make the sequence count as filled. "Empty" below gets none, and
        // convertAssetsToFolderItems is expected to take the first and leave the second.
        edit->insertEntry(clips["11"], tc(10, 1), tc(10, 2), -1);
        sequences.insert("seq", edit);
        SequencePtr empty(new Sequence(Sequence::SEQUENCE_DATABASE, 78));
        empty->setName(QStringLiteral("Empty"), false);
        sequences.insert("seqEmpty", empty);
        sequences.insert(
            "cap", SequencePtr(new Sequence(QList<ClipPtr> {clips["11"], clips["12"]}, Sequence::SEQUENCE_CAPTURE)));
        // Holds one stored clip, 14, and one unstored, u1, both with a local file. A list of ids
        // can't describe it, a list of paths can.
        sequences.insert("capMixed",
            SequencePtr(new Sequence(QList<ClipPtr> {clips["14"], clips["u1"]}, Sequence::SEQUENCE_CAPTURE)));
        sequences.insert("capGone",
            SequencePtr(new Sequence(QList<ClipPtr> {clips["14"], clips["u2"]}, Sequence::SEQUENCE_CAPTURE)));

        ImageEssenceData essence;
        essence.setEssenceID(21);
        essence.assetData().setAssetID(121);
        image = ImagePtr(new Image(essence));
        FileData fileRecord;
        fileRecord.setFileID(31);
        fileRecord.assetData().setAssetID(131);
        file = FilePtr(new File(FileLocationData(fileRecord)));
    }

    // The key must be one that build() added: value() returns a null pointer for an unknown key,
    // and it is dereferenced here.
    QString localPath(const QString &key) const { return clips.value(key)->absoluteLocalFilePath(); }

    // Turns one word of a test row into an entry. The part before the colon picks the clip and the
    // part after it the kind: "c11:sub" gives key "c11", kind "sub" and, without its first letter,
    // clip "11"; "cu1" gives clip "u1". The fixed words and the sequence names are tested first
    // because they share first letters with the prefixes.
    AssetEntry entry(const QString &token) const
    {
        const QString key = token.section(QLatin1Char(':'), 0, 0);
        const QString kind = token.section(QLatin1Char(':'), 1);
        if (token == QLatin1String("img"))
            return AssetEntry(image);
        if (token == QLatin1String("file"))
            return AssetEntry(file);
        if (token == QLatin1String("none"))
            return AssetEntry();
        // Must come before the clip lookup: "cap" starts with "c" as well and would otherwise be
        // looked up as a clip named "ap".
        if (sequences.contains(token))
            return AssetEntry(sequences.value(token), -1);
        // "g11,12" loses its first letter and is split at the comma into clips 11 and 12, in that
        // order. The order counts, since the first clip decides which bin a group joins.
        if (token.startsWith(QLatin1Char('g'))) {
            QList<ClipPtr> group;
            for (const QString &id : token.mid(1).split(QLatin1Char(',')))
                group << clips.value(id);
            return AssetEntry(group);
        }
        const ClipPtr clip = clips.value(key.mid(1));
        Q_ASSERT(clip);
        // The -1 is the log-entry id of a range that isn't a log entry; internalPayloads expects
        // it back in the record.
        if (kind == QLatin1String("sub"))
            return AssetEntry(clip, -1, QStringLiteral("Part"), tc(10, 1), tc(10, 2), QString(), QString());
        if (kind == QLatin1String("subNoName"))
            return AssetEntry(clip, -1, QString(), tc(10, 1), tc(10, 2), QString(), QString());
        if (kind == QLatin1String("subNote"))
            return AssetEntry(
                clip, -1, QStringLiteral("Part"), tc(10, 1), tc(10, 2), QStringLiteral("note"), QString());
        // A range equal to the clip's own start and end. The drag must treat it as the whole clip
        // and not as a subclip, although a range is given.
        if (kind == QLatin1String("full"))
            return AssetEntry(clip, -1, QString(), clip->timecodeStart(), clip->timecodeEnd(), QString(), QString());
        // The id 5 makes this a log entry rather than a subclip: the export is asked for "log 11
        // #5" instead of "subclip 11".
        if (kind == QLatin1String("log"))
            return AssetEntry(
                clip, 5, QStringLiteral("Take note"), tc(10, 1), tc(10, 3), QStringLiteral("Good"), QString());
        if (kind == QLatin1String("marker"))
            return AssetEntry(clip, 9, QStringLiteral("Flash"), tc(10, 4), QColor(Qt::red));
        // A plain "c11" ends here, and so does a suffix that no branch above knows.
        return AssetEntry(clip);
    }

    // Splits a row's text at spaces and keeps the order. Skipping empty parts lets "" mean an
    // empty drag; without it the empty text would become one empty token and hit the assertion in
    // entry().
    QList<AssetEntry> entries(const QString &tokens) const
    {
        QList<AssetEntry> list;
        for (const QString &token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            list << entry(token);
        return list;
    }
};

// Shared by the tests, which read it without changing it. The data functions use it as well, for
// paths and asset ids; that works because Qt Test calls initTestCase before them.
Fixture *fixture = nullptr;

// Sets both the program and its version, since the rows depend on the pair: 10 is expected to lead
// to project files, 7 to single files.
void preferFinalCutPro(int version)
{
    NLE::setPreferredNLE(NLE::FinalCutNLE);
    NLE::FCP::setPreferredVersion(version);
}

// Reads big-endian 32-bit numbers, the QDataStream default. With a count, the bytes 00000002
// 0000006F 00000070 give 111 and 112. Bytes after the counted ids are ignored, so the caller
// checks the size separately.
QList<int> decodeIds(const QByteArray &bytes, bool withCount)
{
    QDataStream stream(bytes);
    QList<int> values;
    if (withCount) {
        qint32 count = 0;
        stream >> count;
        for (int i = 0; i < count; ++i) {
            qint32 value = 0;
            stream >> value;
            values << value;
        }
        return values;
    }
    while (!stream.atEnd()) {
        qint32 value = 0;
        stream >> value;
        values << value;
    }
    return values;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// fills the table for the slot of the same name without it. The entries come from one fixture for
// the whole run, while the fake export is new for each row, so recorded calls never carry over
// from one row to the next.
class TestBrowserDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void internalPayloads_data();
    void internalPayloads();
    void localPathListOnlyWithPaths();
    void picturedRecordsEncodedMeanwhile_data();
    void picturedRecordsEncodedMeanwhile();

    void externalDrag_data();
    void externalDrag();
    void externalDragWithoutWaiting_data();
    void externalDragWithoutWaiting();
    void projectStructureIsKept();

    void groupClipsByStartTime_data();
    void groupClipsByStartTime();
    void removeDuplicateClips_data();
    void removeDuplicateClips();
    void moveSequencesToEnd();
    void convertAssetsToFolderItems();
    void setFileNamesSkipsEmptyPaths();

    void mimeTypes();
    void mimeDataTakesEachRowOnce();
    void mimeDataWithAlt_data();
    void mimeDataWithAlt();

private:
    // The preferences, keys and fake of an external drag row; the project folder it drags.
    Projects::FolderStructure arrangeExternalDrag();

    // Records what the drag code asks of the export and fails the calls that a test names. Set by
    // init, dropped by cleanup.
    std::shared_ptr<FakeDragExport> m_fake;
};

// Builds the fixture before the first data function needs it. If a check fails here, Qt Test runs
// none of the tests.
void TestBrowserDrag::initTestCase()
{
    fixture = new Fixture;
    QVERIFY(fixture->dir.isValid());
    fixture->build();
    // Checks early that a clip which isn't online does report its local path; the expected values
    // of several rows are built from it.
    QVERIFY(!fixture->localPath("14").isEmpty());
}

void TestBrowserDrag::init()
{
    m_fake = FakeDragExport::installNew();
}

// Runs after each row, also after one that failed, so no key, preference or fake reaches the next.
// The fake is uninstalled before this object gives up its pointer.
void TestBrowserDrag::cleanup()
{
    DragExportAccess::install(nullptr);
    m_fake.reset();
    DragKeys::setOverride(std::nullopt);
    NLE::setPreferredNLE(NLE::NoNLE);
    // Resets the version to 10, but this also makes Final Cut Pro the preferred program, so the
    // preference has to be cleared once more afterwards.
    preferFinalCutPro(10);
    NLE::setPreferredNLE(NLE::NoNLE);
}

void TestBrowserDrag::cleanupTestCase()
{
    delete fixture;
    fixture = nullptr;
}

// The payloads column lists the expected formats and their bytes, except the asset id list, whose
// order isn't fixed and which has its own column. The log-entry list appears in each row, if need
// be without records.
void TestBrowserDrag::internalPayloads_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QList<int>>("assetIds");
    QTest::addColumn<Payloads>("payloads");

    // The picture of clip 11, repeated in the expected records of its subclips. Clip 12 has none,
    // so its record expects a null image.
    const QImage red = picture(Qt::red);
    const QByteArray noRecords = logRecords({});
    const QString list = QString::fromLatin1(InternalDragMime::LogEntryList);

    QTest::newRow("one whole clip") << "c11" << QList<int> {111}
                                    << Payloads {{InternalDragMime::PreviewClipId, ids({11})},
                                           {InternalDragMime::ClipIdList, ids({11})}, {list, noRecords}};
    QTest::newRow("whole range is a whole clip") << "c11:full" << QList<int> {111}
                                                 << Payloads {{InternalDragMime::PreviewClipId, ids({11})},
                                                        {InternalDragMime::ClipIdList, ids({11})}, {list, noRecords}};
    // The preview format names a single clip, so it disappears as soon as a second entry is
    // dragged, while the id list grows.
    QTest::newRow("two whole clips: no preview")
        << "c11 c12" << QList<int> {111, 112}
        << Payloads {{InternalDragMime::ClipIdList, ids({11, 12})}, {list, noRecords}};
    QTest::newRow("subclip: a record with log-entry id -1, no preview")
        << "c11:sub" << QList<int> {111}
        << Payloads {{list, logRecords({{11, tc(10, 1), tc(10, 2), "Part", QString(), -1, red}})}};
    QTest::newRow("subclip without a name takes the clip's")
        << "c12:subNoName" << QList<int> {112}
        << Payloads {{list, logRecords({{12, tc(10, 1), tc(10, 2), "Clip 12", QString(), -1, QImage()}})}};
    // A marker is named by a pair, here clip 11 and marker 9. The clip itself isn't dragged, so no
    // clip id list is expected.
    QTest::newRow("capture marker") << "c11:marker" << QList<int> {111}
                                    << Payloads {{InternalDragMime::PreviewMarkerId, ids({11, 9})}, {list, noRecords}};
    // Both entries belong to asset 111, which is listed once, while the clip list and the
    // log-entry list each get their own part of the drag.
    QTest::newRow("two entries of one asset give one asset id")
        << "c11 c11:sub" << QList<int> {111}
        << Payloads {{InternalDragMime::ClipIdList, ids({11})},
               {list, logRecords({{11, tc(10, 1), tc(10, 2), "Part", QString(), -1, red}})}};
    QTest::newRow("local and not online")
        << "c14" << QList<int> {114}
        << Payloads {{InternalDragMime::PreviewClipId, ids({14})}, {InternalDragMime::ClipIdList, ids({14})},
               {list, noRecords}, {InternalDragMime::FilePathList, texts({fixture->localPath("14")})}};
    QTest::newRow("local and online: no path") << "c15" << QList<int> {115}
                                               << Payloads {{InternalDragMime::PreviewClipId, ids({15})},
                                                      {InternalDragMime::ClipIdList, ids({15})}, {list, noRecords}};
    // With the id -1 there is nothing to put in a clip id list or a preview, but the asset id 117
    // is still written.
    QTest::newRow("unstored clip: only its local path")
        << "cu1" << QList<int> {117}
        << Payloads {{list, noRecords}, {InternalDragMime::FilePathList, texts({fixture->localPath("u1")})}};
    // The fixture sets no asset id for its sequences, so the expected one is read from the object.
    QTest::newRow("stored sequence") << "seq" << QList<int> {fixture->sequences["seq"]->assetData().assetID()}
                                     << Payloads {{InternalDragMime::SequenceIdList, ids({77})}, {list, noRecords}};
    // Clips 11 and 12 both have a stored id, so the sequence can be described by ids; the next two
    // rows show what happens when one clip has none.
    QTest::newRow("capture sequence of stored clips")
        << "cap" << QList<int> {fixture->sequences["cap"]->assetData().assetID()}
        << Payloads {{InternalDragMime::SequenceClipIdLists, ids({1, 2, 11, 12})}, {list, noRecords}};
    QTest::newRow("capture sequence with an unstored clip: local paths")
        << "capMixed" << QList<int> {fixture->sequences["capMixed"]->assetData().assetID()}
        << Payloads {{InternalDragMime::SequenceLocalPathLists,
                         pathLists({{fixture->localPath("14"), fixture->localPath("u1")}})},
               {list, noRecords}};
    // Clip 14 alone could be written, but u2 has neither id nor path. The sequence is then left
    // out as a whole instead of being dragged with a clip missing.
    QTest::newRow("capture sequence with an unstored clip without a local file")
        << "capGone" << QList<int> {fixture->sequences["capGone"]->assetData().assetID()}
        << Payloads {{list, noRecords}};
    QTest::newRow("image and file") << "img file" << QList<int> {121, 131}
                                    << Payloads {{InternalDragMime::ImageIdList, ids({21})},
                                           {InternalDragMime::FileIdList, ids({31})}, {list, noRecords}};
    // Without an asset, the asset id format must be absent, not present with a count of zero.
    QTest::newRow("nothing") << "none" << QList<int> {} << Payloads {{list, noRecords}};
}

// Compares the exact set of formats first, so that an unexpected one fails too, then the bytes of
// each format, and last the asset ids regardless of order.
void TestBrowserDrag::internalPayloads()
{
    QFETCH(QString, entries);
    QFETCH(QList<int>, assetIds);
    QFETCH(Payloads, payloads);

    QMimeData data;
    doInternalDrag(&data, fixture->entries(entries));

    QStringList formats = data.formats();
    const QString assetList = QString::fromLatin1(InternalDragMime::AssetIdList);
    QCOMPARE(formats.contains(assetList), !assetIds.isEmpty());
    // Taken out because the payloads column doesn't hold it. The rest is sorted, since the keys of
    // a QMap come in ascending order while the formats come in the order they were set.
    formats.removeAll(assetList);
    std::sort(formats.begin(), formats.end());
    QStringList expectedFormats = payloads.keys();
    QCOMPARE(formats, expectedFormats);
    for (auto it = payloads.cbegin(); it != payloads.cend(); ++it)
        QVERIFY2(data.data(it.key()) == it.value(), qPrintable(it.key()));

    // The asset ids come from a set: a count, then each id once in any order.
    if (!assetIds.isEmpty()) {
        const QByteArray bytes = data.data(assetList);
        // Four bytes for the count and four for each id: assets 121 and 131 take 12 bytes. This
        // also rules out bytes after the last id, which decodeIds would not notice.
        QCOMPARE(bytes.size(), 4 * (assetIds.size() + 1));
        QList<int> written = decodeIds(bytes, true);
        std::sort(written.begin(), written.end());
        std::sort(assetIds.begin(), assetIds.end());
        QCOMPARE(written, assetIds);
    }
}

// An empty list must leave the format unset, since its mere presence would tell a drop target that
// there are paths. The same object serves the second call because the first has added nothing. The
// space in "/a b" has to survive unescaped.
void TestBrowserDrag::localPathListOnlyWithPaths()
{
    QMimeData data;
    createLocalPathList(&data, {});
    QVERIFY(data.formats().isEmpty());
    createLocalPathList(&data, {QStringLiteral("/a b/c.mov"), QStringLiteral("/d.mxf")});
    QCOMPARE(data.data(InternalDragMime::FilePathList), texts({"/a b/c.mov", "/d.mxf"}));
}

// A drag's log-entry records of many rows with large pictures are written without encoding one:
// the pictures are encoded on workers, or for a drop that asks first, at once where it asks. The
// list stays within what another program can take, each record with its own picture scaled to
// its share.
void TestBrowserDrag::picturedRecordsEncodedMeanwhile_data()
{
    // Decides who encodes: either the workers are held and the request for the data has to do the
    // work itself, or the workers finish first and the request finds the result ready.
    QTest::addColumn<bool>("askFirst");
    QTest::newRow("the drop asks before the workers") << true;
    QTest::newRow("the workers first") << false;
}

// Builds 60 log entries with pictures of 1024 by 1024 pixels, 4 MiB each and 240 MiB together
// before compression, then checks when and on which thread they are encoded and that each record
// reads back with its own data.
void TestBrowserDrag::picturedRecordsEncodedMeanwhile()
{
    QFETCH(bool, askFirst);
    const int count = 60;
    const ClipPtr clip = fixture->clips.value("11");
    QList<AssetEntry> entries;
    DragFacts facts;
    QList<LogRecord> expected;
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i) {
        // Starts lie 10 frames apart and each range is 5 frames long, so no two records share a
        // range: entry 2 starts 20 frames after 10:00:01:00 and ends at frame 25.
        const Media::Timecode in = Media::Timecode::fromFrameCount(tc(10, 1).totalFrames() + 10 * i, Rate25);
        const Media::Timecode out = Media::Timecode::fromFrameCount(in.totalFrames() + 5, Rate25);
        const QString name = QStringLiteral("Take %1").arg(i);
        // Its left quarter in its colour, the rest noise no compression shrinks.
        colours << qRgb(4 * i, 80, 255 - 4 * i);
        QImage drawn(1024, 1024, QImage::Format_RGB32);
        // Seeded with the entry's number, so the noise is the same in each run but differs between
        // pictures.
        QRandomGenerator random(quint32(i + 1));
        for (int y = 0; y < drawn.height(); ++y) {
            // Format_RGB32 stores one 32-bit value per pixel, so a line can be filled as an array
            // of numbers. The noise is written first and its first 256 pixels are then painted
            // over.
            auto *line = reinterpret_cast<quint32 *>(drawn.scanLine(y));
            random.fillRange(line, drawn.width());
            std::fill(line, line + drawn.width() / 4, colours.last());
        }
        entries << AssetEntry(clip, 100 + i, name, in, out, QStringLiteral("Good"), QString());
        SequenceEntry record(clip, in, out, name, drawn, QStringLiteral("Good"));
        record.setLogEntryID(100 + i);
        // Keyed by the entry's position in the list, so the index must match the order in which
        // the entries are appended.
        facts.logRecords.insert(i, record);
        expected << LogRecord {11, in, out, name, QStringLiteral("Good"), 100 + i, drawn};
    }

    PictureEncodes encodes;
    // Has to happen before the drag starts, or a worker could encode a picture before it is held.
    if (askFirst)
        encodes.holdWorkers();
    BrowserDragData data;
    // Connected before the drag starts, so the signal can't be missed.
    QSignalSpy encoded(&data, &DeferredMimeData::encoded);
    doInternalDrag(&data, entries, facts);
    const QString list = QString::fromLatin1(InternalDragMime::LogEntryList);
    // Not one encoded yet, here or anywhere.
    QVERIFY(!data.isEncoded(list));
    QCOMPARE(encodes.onGuiThread(), 0);
    // The format must be announced although its bytes don't exist yet; a drop target decides by
    // the formats whether it accepts the drag.
    QVERIFY(data.hasFormat(list));
    if (!askFirst) {
        // Waiting runs the event loop, which lets the signal arrive. By then the workers have
        // encoded each of the 60 pictures exactly once.
        QVERIFY(encoded.wait(120000));
        QCOMPARE(encodes.elsewhere(), count);
    }
    const QByteArray payload = data.data(list);
    // With the workers held, the request just made had to encode the 60 pictures on this thread;
    // with their work done, it may not encode a single one here.
    QCOMPARE(encodes.onGuiThread(), askFirst ? count : 0);
    QVERIFY2(payload.size() <= FormatBound::Bytes, qPrintable(QString::number(payload.size())));
    QList<Logging::LogEntryRecord> read;
    QVERIFY(Logging::readLogEntryList(payload, &read));
    QCOMPARE(read.size(), count);
    for (int i = 0; i < count; ++i) {
        const Logging::LogEntryRecord &record = read.at(i);
        QCOMPARE(record.clipId, 11);
        QCOMPARE(record.start, expected.at(i).start);
        QCOMPARE(record.end, expected.at(i).end);
        QCOMPARE(record.name, expected.at(i).name);
        QCOMPARE(record.logEntryId, 100 + i);
        // A smaller width shows that the picture was scaled down to fit the bound, not passed on
        // in full size.
        QVERIFY(record.thumbnail.width() < 1024);
        // Samples the middle of the coloured quarter: at a width of 400 the colour covers pixels 0
        // to 99 and the sample is pixel 50, far enough from the noise that scaling doesn't mix it
        // in.
        QCOMPARE(record.thumbnail.pixel(record.thumbnail.width() / 8, record.thumbnail.height() / 2), colours.at(i));
    }
    encodes.releaseWorkers();
}

// Each row names the dragged entries, the circumstances, the export calls expected in their order
// and the URLs that must result. Failed calls are listed and counted too, so "#1" is the second
// call even if the first produced no file.
void TestBrowserDrag::externalDrag_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<bool>("finalCutProX");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("groupSetting");
    QTest::addColumn<bool>("canDrag");
    // Kinds of export call that the fake refuses, named by the first word of the call's text, such
    // as "master" or "multicam".
    QTest::addColumn<QStringList>("failing");
    // 0 none, 1 an empty named folder, 2 a folder with one sub-folder
    QTest::addColumn<int>("structure");
    QTest::addColumn<QStringList>("calls");
    // "#n" the file of call n, "local:key" that clip's local file
    QTest::addColumn<QStringList>("urls");

    // Serves three columns: no failing call, no expected call and no expected URL.
    const QStringList none;
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    row("master clip") << "c11" << false << false << false << true << none << 0 << QStringList {"master 11"}
                       << QStringList {"#0"};
    row("master clip file fails: its mounted path (none here)")
        << "c11" << false << false << false << true << QStringList {"master"} << 0 << QStringList {"master 11"} << none;
    row("canDragFile false: nothing") << "c11" << false << false << false << false << none << 0 << none << none;
    // Clip 14 is on this machine and not online, so its file is dragged directly and the export
    // isn't asked at all.
    row("local and not online: its own file")
        << "c14" << false << false << false << true << none << 0 << none << QStringList {"local:14"};
    row("local and online: master clip") << "c15" << false << false << false << true << none << 0
                                         << QStringList {"master 15"} << QStringList {"#0"};
    row("subclip") << "c11:sub" << false << false << false << true << none << 0
                   << QStringList {"subclip 11 10:00:01:00 10:00:02:00 'Part' ''"} << QStringList {"#0"};
    row("subclip without a name takes the clip's")
        << "c12:subNoName" << false << false << false << true << none << 0
        << QStringList {"subclip 12 10:00:01:00 10:00:02:00 'Clip 12' ''"} << QStringList {"#0"};
    // Unlike a group, a subclip has no substitute: offering the whole clip instead would drop the
    // wrong range.
    row("subclip file fails: nothing") << "c11:sub" << false << false << false << true << QStringList {"subclip"} << 0
                                       << QStringList {"subclip 11 10:00:01:00 10:00:02:00 'Part' ''"} << none;
    row("whole range: master clip") << "c11:full" << false << false << false << true << none << 0
                                    << QStringList {"master 11"} << QStringList {"#0"};
    row("log clip") << "c11:log" << false << false << false << true << none << 0
                    << QStringList {"log 11 #5 10:00:01:00 10:00:03:00 'Take note' 'Good'"} << QStringList {"#0"};
    row("log clip file fails: nothing") << "c11:log" << false << false << false << true << QStringList {"log"} << 0
                                        << QStringList {"log 11 #5 10:00:01:00 10:00:03:00 'Take note' 'Good'"} << none;
    row("clip group: multicam") << "g11,12" << false << false << false << true << none << 0
                                << QStringList {"multicam 11,12"} << QStringList {"#0"};
    // Call 0 is the refused multicam, so the files dragged are those of calls 1 and 2.
    row("multicam fails: single clips") << "g11,12" << false << false << false << true << QStringList {"multicam"} << 0
                                        << QStringList {"multicam 11,12", "master 11", "master 12"}
                                        << QStringList {"#1", "#2"};
    row("grouping off") << "c11 c12 c13 c14" << false << false << false << true << none << 0
                        << QStringList {"master 11", "master 12", "master 13"}
                        << QStringList {"#0", "#1", "#2", "local:14"};
    // Grouping changes the order of the drag: clip 14 passes through to the front, then comes the
    // 9 o'clock bin with 13, then the 10 o'clock bin with 11 and 12. So "#0" belongs to clip 13
    // although it was dragged third.
    row("grouping by setting: local clip first, then bins ascending")
        << "c11 c12 c13 c14" << false << false << true << true << none << 0
        << QStringList {"master 13", "multicam 11,12"} << QStringList {"local:14", "#0", "#1"};
    row("grouping by Shift") << "c11 c12 c13 c14" << false << true << false << true << none << 0
                             << QStringList {"master 13", "multicam 11,12"} << QStringList {"local:14", "#0", "#1"};
    row("regular sequence") << "seq" << false << false << false << true << none << 0 << QStringList {"sequence Edit"}
                            << QStringList {"#0"};
    row("sequence group with Shift") << "seq" << false << true << false << true << none << 0
                                     << QStringList {"sequenceGroup Edit"} << QStringList {"#0"};
    row("sequence group by setting") << "seq" << false << false << true << true << none << 0
                                     << QStringList {"sequenceGroup Edit"} << QStringList {"#0"};
    row("sequence group fails: regular sequence")
        << "seq" << false << true << false << true << QStringList {"sequenceGroup"} << 0
        << QStringList {"sequenceGroup Edit", "sequence Edit"} << QStringList {"#1"};
    row("sequence fails: nothing") << "seq" << false << false << false << true << QStringList {"sequence"} << 0
                                   << QStringList {"sequence Edit"} << none;
    row("entry of no kind: nothing") << "none" << false << false << false << true << none << 0 << none << none;
    row("Final Cut Pro X, one clip: master clip, no project")
        << "c11" << true << false << false << true << none << 0 << QStringList {"master 11"} << QStringList {"#0"};
    row("Final Cut Pro X, two clips: one project file")
        << "c11 c13" << true << false << false << true << none << 0
        << QStringList {"project '' folders:0 [clip:11 null null '' ''; clip:13 null null '' '']"}
        << QStringList {"#0"};
    // Duplicates are removed before the entries are counted; otherwise two entries would ask for a
    // project file.
    row("Final Cut Pro X, the same clip twice is one clip")
        << "c11 c11" << true << false << false << true << none << 0 << QStringList {"master 11"} << QStringList {"#0"};
    // After the refused project the entries go the usual way, each with its own call: the subclip
    // is call 1, clip 13 call 2.
    row("Final Cut Pro X, project fails: single entries")
        << "c11:sub c13" << true << false << false << true << QStringList {"project"} << 0
        << QStringList {"project '' folders:0 [clip:11 10:00:01:00 10:00:02:00 'Part' ''; clip:13 null null '' '']",
               "subclip 11 10:00:01:00 10:00:02:00 'Part' ''", "master 13"}
        << QStringList {"#1", "#2"};
    // The project takes the clip and the group. The empty sequence stays behind and gets a file of
    // its own, and the image yields no file.
    row("Final Cut Pro X, project keeps what it cannot hold")
        << "c11 g12,13 seqEmpty img" << true << false << false << true << none << 0
        << QStringList {"project '' folders:0 [clip:11 null null '' ''; group:12,13]", "sequence Empty"}
        << QStringList {"#0", "#1"};
    // A single clip without a folder gives a plain master clip; with a folder it gives a project,
    // which carries the folder's name.
    row("Final Cut Pro X, project folder with one clip")
        << "c11" << true << false << false << true << none << 1
        << QStringList {"project 'Project' folders:0 [clip:11 null null '' '']"} << QStringList {"#0"};
    row("Final Cut Pro X, project folder without contents: skipped")
        << "" << true << false << false << true << none << 1 << none << none;
    // One sub-folder is content enough for a project, even though nothing is dragged; the folder
    // without any in the row before is skipped.
    row("Final Cut Pro X, project folder of sub-folders only")
        << "" << true << false << false << true << none << 2 << QStringList {"project 'Project' folders:1 []"}
        << QStringList {"#0"};
    // Grouping comes before the project is made: clips 11 and 12 enter it as one group, after clip
    // 13 from the earlier bin.
    row("Final Cut Pro X, grouped clips go into the project")
        << "c11 c12 c13" << true << true << false << true << none << 0
        << QStringList {"project '' folders:0 [clip:13 null null '' ''; group:11,12]"} << QStringList {"#0"};
    row("Final Cut Pro 7: no project") << "c11 c13" << false << false << false << true << none << 1
                                       << QStringList {"master 11", "master 13"} << QStringList {"#0", "#1"};
}

// Reads the current row itself, which works from a helper because QFETCH looks up the running
// test's data. Both external drag tests must call it before they start a drag. The folder is
// returned in each case; the caller passes it on only if the row's structure isn't 0.
Projects::FolderStructure TestBrowserDrag::arrangeExternalDrag()
{
    QFETCH(bool, finalCutProX);
    QFETCH(bool, shift);
    QFETCH(bool, groupSetting);
    QFETCH(bool, canDrag);
    QFETCH(QStringList, failing);
    QFETCH(int, structure);

    // A row with neither the flag nor a structure sets no preference here. Version 7 is set for a
    // row that has a folder but must not lead to a project.
    if (finalCutProX)
        preferFinalCutPro(10);
    else if (structure)
        preferFinalCutPro(7);
    DragKeys::setOverride(shift ? Qt::ShiftModifier : Qt::NoModifier);
    m_fake->group = groupSetting;
    m_fake->canDrag = canDrag;
    m_fake->failing = QSet<QString>(failing.cbegin(), failing.cend());

    Projects::FolderStructure folder;
    folder.name = QStringLiteral("Project");
    if (structure == 2)
        folder.subFolders << Projects::FolderStructure {QStringLiteral("Inner"), {}, {}};
    return folder;
}

// Runs the export in one call and compares the calls made first, so the URLs are then resolved
// against a list of calls known to be right.
void TestBrowserDrag::externalDrag()
{
    QFETCH(QString, entries);
    QFETCH(int, structure);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, urls);
    const Projects::FolderStructure folder = arrangeExternalDrag();

    QMimeData data;
    doExternalDrag(&data, fixture->entries(entries), structure ? &folder : nullptr);

    QCOMPARE(m_fake->texts(), calls);
    QList<QUrl> expected;
    for (const QString &url : urls) {
        // "#1" becomes the path of the second recorded call, "local:14" the path of clip 14
        // itself.
        if (url.startsWith(QLatin1Char('#')))
            expected << QUrl::fromLocalFile(m_fake->calls.value(url.mid(1).toInt()).path);
        else
            expected << QUrl::fromLocalFile(fixture->localPath(url.section(QLatin1Char(':'), 1)));
    }
    QCOMPARE(data.urls(), expected);
    for (const QUrl &url : data.urls())
        QVERIFY2(QFileInfo::exists(url.toLocalFile()), qPrintable(url.toString()));
}

// The same drags as the model starts them: the file list offered at once without bytes, the
// files made by the same calls and carried in the same order once read and written (the calls
// that stand in for a file that failed may come after the other entries' first ones).
void TestBrowserDrag::externalDragWithoutWaiting_data()
{
    externalDrag_data();
}

// Runs each row twice, first in one call as a yardstick, then as a drag that fills in its files
// later, and expects the same files in the same order.
void TestBrowserDrag::externalDragWithoutWaiting()
{
    QFETCH(QString, entries);
    QFETCH(int, structure);
    const Projects::FolderStructure folder = arrangeExternalDrag();

    // Each file by what it holds: the call that wrote it, or the clip's own media.
    const auto held = [](const QList<QUrl> &urls) {
        QStringList texts;
        for (const QUrl &url : urls) {
            QFile file(url.toLocalFile());
            texts << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : url.toString());
        }
        return texts;
    };
    QMimeData oneCall;
    doExternalDrag(&oneCall, fixture->entries(entries), structure ? &folder : nullptr);
    QStringList calls = m_fake->texts();
    // The fake records both runs in one list. Emptying it here leaves just the second run's calls
    // for the checks below.
    m_fake->calls.clear();

    BrowserDragData data;
    MediaMetaDataModel::startDrag(&data, fixture->entries(entries), structure ? &folder : nullptr);
    // These three checks must come before the event loop runs again: the drag offers its file list
    // but hasn't asked for a single file yet.
    QVERIFY(!data.isComplete());
    QCOMPARE(data.formats(), QStringList {"text/uri-list"});
    QVERIFY(m_fake->calls.isEmpty());
    QTRY_VERIFY(data.isComplete());
    // Compared by content, since each run writes files of its own and the paths say nothing about
    // whether they match.
    QCOMPARE(held(data.urls()), held(oneCall.urls()));
    // The file list was offered before anyone knew whether there would be files. If none came, as
    // when "master" fails, the format must be gone again.
    QCOMPARE(data.hasFormat(QStringLiteral("text/uri-list")), oneCall.hasUrls());
    QStringList asked = m_fake->texts();
    // Sorted because the calls for substitutes may come later than in the single call; what counts
    // is that the same calls were made.
    std::sort(calls.begin(), calls.end());
    std::sort(asked.begin(), asked.end());
    QCOMPARE(asked, calls);
}

// The project file gets the given folder, its sub-folders and the dragged entries after its own items.
void TestBrowserDrag::projectStructureIsKept()
{
    preferFinalCutPro(10);
    Projects::FolderStructure folder;
    folder.name = QStringLiteral("Project");
    Projects::FolderStructureItem own;
    own.name = QStringLiteral("Own");
    own.sequence = fixture->sequences["seq"];
    folder.items << own;
    folder.subFolders << Projects::FolderStructure {QStringLiteral("Inner"), {}, {}};

    QMimeData data;
    MediaMetaDataModel::handleDrag(&data, fixture->entries("c13:sub"), &folder);

    QCOMPARE(m_fake->texts(),
        QStringList {"project 'Project' folders:1 [sequence:Edit; clip:13 10:00:01:00 10:00:02:00 'Part' '']"});
    QCOMPARE(m_fake->projects.size(), 1);
    QCOMPARE(m_fake->projects.first().subFolders.first().name, QStringLiteral("Inner"));
    QCOMPARE(data.urls(), QList<QUrl> {QUrl::fromLocalFile(m_fake->calls.first().path)});
    // The internal part is there as well.
    QVERIFY(data.hasFormat(InternalDragMime::LogEntryList));
    QVERIFY(data.hasFormat(InternalDragMime::AssetIdList));
}

// Expected results are written as describe() prints them: groups as "group:", clips alone in their
// bin as "clip:".
void TestBrowserDrag::groupClipsByStartTime_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("result");

    QTest::newRow("same start: one group") << "c11 c12" << QStringList {"group:11,12"};
    QTest::newRow("bins ascending, whatever the order given") << "c11 c13" << QStringList {"clip:13", "clip:11"};
    QTest::newRow("round the clock: ascending by frame count")
        << "c41 c42 c43" << QStringList {"clip:42", "clip:43", "clip:41"};
    QTest::newRow("round the clock, other order") << "c43 c41 c42" << QStringList {"clip:42", "clip:43", "clip:41"};
    // The same clock time at another rate doesn't join the group, although clip 16 stands between
    // 11 and 12 in the drag.
    QTest::newRow("other rate, same time: its own bin") << "c11 c16 c12" << QStringList {"group:11,12", "clip:16"};
    // The entries that aren't grouped keep their order and go to the front. Clip 12 is dragged as
    // a log entry here, so it doesn't join clip 11, which stays a single clip.
    QTest::newRow("local clip, log entry and sequence pass through first")
        << "c11 c14 c12:log seq c13"
        << QStringList {
               "clip:14", "clip:12 log:5 10:00:01:00-10:00:03:00 'Good'", "sequence:Edit", "clip:13", "clip:11"};
    // Clip 11 comes first in the group and places it in the 10 o'clock bin, where clip 12 is
    // appended to the group's own clips instead of starting a second group.
    QTest::newRow("group joins the bin of its first clip")
        << "c13 g11,15 c12" << QStringList {"clip:13", "group:11,15,12"};
    QTest::newRow("nothing") << "" << QStringList {};
}

void TestBrowserDrag::groupClipsByStartTime()
{
    QFETCH(QString, entries);
    QFETCH(QStringList, result);
    // The leading colons are needed: this slot has the same name as the free function and would
    // hide it.
    QCOMPARE(describe(::groupClipsByStartTime(fixture->entries(entries))), result);
}

// Two entries count as the same if clip, range and texts such as the comment agree; the first one
// keeps its place.
void TestBrowserDrag::removeDuplicateClips_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("result");

    QTest::newRow("same clip twice") << "c11 c12 c11" << QStringList {"clip:11", "clip:12"};
    QTest::newRow("same range twice") << "c11:sub c11:sub" << QStringList {"clip:11 10:00:01:00-10:00:02:00"};
    QTest::newRow("differ only in comment")
        << "c11:sub c11:subNote"
        << QStringList {"clip:11 10:00:01:00-10:00:02:00", "clip:11 10:00:01:00-10:00:02:00 'note'"};
    QTest::newRow("whole clip and its range")
        << "c11 c11:sub" << QStringList {"clip:11", "clip:11 10:00:01:00-10:00:02:00"};
    // The ids 0 and -1 don't identify a stored clip, so equal ones prove nothing and both entries
    // stay.
    QTest::newRow("ids 0 and -1 kept") << "c0 c0 cu1 cu1" << QStringList {"clip:0", "clip:0", "clip:-1", "clip:-1"};
    QTest::newRow("entries without a clip stay")
        << "img img g11,12 g11,12 seq seq"
        << QStringList {"image", "image", "group:11,12", "group:11,12", "sequence:Edit", "sequence:Edit"};
}

void TestBrowserDrag::removeDuplicateClips()
{
    QFETCH(QString, entries);
    QFETCH(QStringList, result);
    QCOMPARE(describe(::removeDuplicateClips(fixture->entries(entries))), result);
}

// Both the sequences and the remaining entries keep their order among themselves. The parentheses
// around the expected list keep the macro from splitting it at its commas.
void TestBrowserDrag::moveSequencesToEnd()
{
    QCOMPARE(describe(::moveSequencesToEnd(fixture->entries("seq c11 seqEmpty img c12"))),
        (QStringList {"clip:11", "image", "clip:12", "sequence:Edit", "sequence:Empty"}));
}

// The function takes the list by reference and removes what it converts. What can't become a
// project item stays in it, in the old order, for single files; both halves are checked.
void TestBrowserDrag::convertAssetsToFolderItems()
{
    QList<AssetEntry> entries = fixture->entries("c11:sub seqEmpty seq img g12,13 file c14");
    const QList<Projects::FolderStructureItem> items = ::convertAssetsToFolderItems(entries);
    QStringList texts;
    for (const Projects::FolderStructureItem &item : items)
        texts << FakeDragExport::itemText(item);
    QCOMPARE(texts,
        (QStringList {
            "clip:11 10:00:01:00 10:00:02:00 'Part' ''", "sequence:Edit", "group:12,13", "clip:14 null null '' ''"}));
    QCOMPARE(describe(entries), (QStringList {"sequence:Empty", "image", "file"}));
}

// New files are added after the URLs already there. An empty path, as left by an export that
// failed, must not become an empty URL.
void TestBrowserDrag::setFileNamesSkipsEmptyPaths()
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/first.mov"))});
    ::setFileNames(&data, {QString(), QStringLiteral("/a b.mov"), QString(), QStringLiteral("/c.xml")});
    QCOMPARE(data.urls(),
        (QList<QUrl> {
            QUrl::fromLocalFile("/first.mov"), QUrl::fromLocalFile("/a b.mov"), QUrl::fromLocalFile("/c.xml")}));
}

void TestBrowserDrag::mimeTypes()
{
    ListModel model;
    QCOMPARE(model.mimeTypes(),
        (QStringList {
            "text/uri-list", "application/asset.id.list", "application/clip.id.list", "application/file.path.list"}));
}

// The indexes repeat rows, mix columns, begin with row 1 and include an invalid one. The entries
// must still come once each and by ascending row, so clip 11 precedes clip 12.
void TestBrowserDrag::mimeDataTakesEachRowOnce()
{
    ListModel model;
    model.rows = fixture->entries("c11 c12 c14");
    DragKeys::setOverride(Qt::NoModifier);
    const QModelIndexList indexes {
        model.index(1, 2), model.index(0, 0), model.index(0, 1), model.index(1, 0), QModelIndex(), model.index(2, 1)};
    std::unique_ptr<QMimeData> data(model.mimeData(indexes));
    // The model returns a plain QMimeData pointer, which the caller owns; the cast gives access to
    // isComplete(), needed because the files are made after mimeData has returned.
    auto *drag = qobject_cast<BrowserDragData *>(data.get());
    QVERIFY(drag);
    QTRY_VERIFY(drag->isComplete());

    QCOMPARE(m_fake->texts(), (QStringList {"master 11", "master 12"}));
    QCOMPARE(data->urls(),
        (QList<QUrl> {QUrl::fromLocalFile(m_fake->calls.at(0).path), QUrl::fromLocalFile(m_fake->calls.at(1).path)}));
    QCOMPARE(data->data(InternalDragMime::ClipIdList), ids({11, 12}));
    QVERIFY(!data->hasFormat(InternalDragMime::FilePathList));
}

void TestBrowserDrag::mimeDataWithAlt_data()
{
    QTest::addColumn<bool>("htmlWritten");
    QTest::newRow("html file written") << true;
    QTest::newRow("no html file") << false;
}

// With Alt the drag carries a single HTML file and none of the program's own formats. Shift is
// held too, to show that Alt takes precedence over grouping.
void TestBrowserDrag::mimeDataWithAlt()
{
    QFETCH(bool, htmlWritten);
    ListModel model;
    model.rows = fixture->entries("c11 c14");
    if (!htmlWritten)
        m_fake->failing.insert(QStringLiteral("html"));
    DragKeys::setOverride(Qt::AltModifier | Qt::ShiftModifier);
    const QModelIndexList indexes {model.index(0, 0), model.index(0, 1), model.index(1, 0)};
    std::unique_ptr<QMimeData> data(model.mimeData(indexes));
    // The page and its pictures are written once the drag has started.
    QCOMPARE(m_fake->texts(), QStringList());
    auto *drag = qobject_cast<BrowserDragData *>(data.get());
    QVERIFY(drag);
    QTRY_VERIFY(drag->isComplete());

    // Three indexes from two rows are passed and the export is told three: unlike in a plain drag,
    // repeated rows aren't merged here.
    QCOMPARE(m_fake->texts(), QStringList {"html rows:3 name:'' option:1"});
    if (htmlWritten) {
        QCOMPARE(data->formats(), QStringList {"text/uri-list"});
        QCOMPARE(data->urls(), QList<QUrl> {QUrl::fromLocalFile(m_fake->calls.first().path)});
    } else {
        // Without a page there is no fallback to clip files; the drag ends up without any format.
        QVERIFY(data->formats().isEmpty());
    }
}

// Creates the application object and the main function. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBrowserDrag)
#include "tst_browserdrag.moc"
