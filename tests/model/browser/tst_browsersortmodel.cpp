// The browser sort model over the flat model: the view modes' column mapping, small tables of
// rows per column with the order they must take, and every column's order on shuffled rows
// against a reference sort of keys the test computes from its own records.
#include "BrowserRows.h"
#include "PinnedTimeZone.h"
#include "StandInTemplates.h"

#include "model/browser/MediaMetaDataAssetModel.h"
#include "model/browser/MediaMetaDataSortModel.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

using namespace BrowserRows;
using Model = MediaMetaDataModel;

namespace {

// The cast comes first because the multiples used here do not fit an int: 2 * GiB is 2147483648,
// one more than the largest 32-bit value.
const qint64 GiB = qint64(1) << 30;

Media::FrameRate rate(int numerator, int denominator = 1)
{
    return Media::FrameRate(numerator, denominator, false);
}

// One row: a whole clip, or a log entry or marker of the clip named by clipKey (the first row
// with that key makes the clip, the others share it).
struct Spec
{
    // Names the row in the expected lists and is never given to the model. The rows' own names
    // cannot serve for that, as they are equal by default.
    QString label;
    // Every default is the same for all rows, so rows tie in each column except the ones a test
    // changes on purpose.
    QString name = QStringLiteral("Same");
    // Left empty, the row gets a clip of its own, even if other rows have an empty key too.
    QString clipKey;
    // The clip's own name when this row is a log entry or marker under another name.
    QString clipName;
    qint64 size = 1000;
    int width = 1920;
    int height = 1080;
    Media::Timecode start = tc(10, 0, 0);
    Media::Timecode end = tc(10, 0, 10);
    QDateTime captured = utc(2024, 5, 1);
    QDateTime modified = utc(2024, 5, 2);
    Media::AspectRatio aspect = Media::AspectRatio(16, 9, Media::AspectRatio::Display);
    QString scene = QStringLiteral("1");
    QString take = QStringLiteral("1");
    QString tape = QStringLiteral("T");
    QString project = QStringLiteral("P");
    QString comments = QStringLiteral("c");
    // Either a string or a list of strings, the two shapes a custom value takes in these tests.
    QVariant reporter = QStringLiteral("r");
    QString space = QStringLiteral("Space");
    bool recording = false;
    bool subclip = false;
    // -1 means that the row is no log entry; the same goes for markerId. If both were set, the log
    // entry would win in fill().
    int logId = -1;
    int markerId = -1;
    Media::Timecode in;
    Media::Timecode out;
};

// Adds the rows in order; returns the entries in row order.
QList<AssetEntry *> fill(TestStore &store, const QList<Spec> &specs)
{
    QHash<QString, Qorm::ClipPtr> clips;
    int id = 1;
    for (const Spec &spec : specs) {
        // Counted up before use, so the first clip has id 2. Id 1 stays free for the parent that
        // subclips refer to.
        ++id;
        Qorm::ClipPtr clip = clips.value(spec.clipKey);
        // A clip takes its values from the first row with its key; sizes, dates and timecodes in
        // later rows of that key are ignored. The test for an empty key is needed because clips
        // without a key are put into the hash as well and would otherwise be shared.
        if (!clip || spec.clipKey.isEmpty()) {
            ClipRecord record;
            record.clipId = id;
            record.assetId = 1000 + id;
            // When the first row of a clip is a log entry or marker, its name is that of the mark,
            // so the clip's name has to come from clipName.
            record.name = spec.clipName.isEmpty() ? spec.name : spec.clipName;
            record.file.fileId = id;
            record.file.size = spec.size;
            record.file.modified = spec.modified;
            // The directory repeats every three ids while the file name is unique: id 5 becomes
            // d2/f5.mov and shares its directory with id 8. So the directory column has ties and
            // the file name column has none.
            record.file.online = {spaceLocation(spec.space, QStringLiteral("d%1/f%2.mov").arg(id % 3).arg(id), id)};
            record.frameSize = Media::FrameSize(spec.width, spec.height);
            record.start = spec.start;
            record.end = spec.end;
            record.captured = spec.captured;
            record.aspectRatio = spec.aspect;
            record.scene = spec.scene;
            record.take = spec.take;
            record.tape = spec.tape;
            record.project = spec.project;
            record.comments = spec.comments;
            record.custom = {{"reporter", spec.reporter}};
            record.recording = spec.recording;
            record.virtualParentClipId = spec.subclip ? 1 : -1;
            clip = makeClip(record);
            clips.insert(spec.clipKey, clip);
        }
        if (spec.logId != -1)
            store.add(new AssetEntry(clip, spec.logId, spec.name, spec.in, spec.out, QString(), QString()));
        else if (spec.markerId != -1)
            store.add(new AssetEntry(clip, spec.markerId, spec.name, spec.in, QColor(Qt::blue)));
        else
            store.add(entryOf(clip));
    }
    // These are all of the store's entries. They line up with the specs only if the store was
    // empty before, as it is in each test here.
    return store.entries();
}

// Starts from the defaults and lets the caller change only what matters for its table.
Spec withLabel(const QString &label, const std::function<void(Spec &)> &change)
{
    Spec spec;
    spec.label = label;
    change(spec);
    return spec;
}

// The name stays at its default, so such rows tie by name and their order comes from their place
// in the clip.
Spec logEntry(const QString &label, const QString &clipKey, int id, const Media::Timecode &in, bool marker = false)
{
    Spec spec;
    spec.label = label;
    spec.clipKey = clipKey;
    // The clip runs over midnight, from 23:59:50 to 00:00:20, so a later in-point can have a
    // smaller timecode. These times count only if this row is the first of its clip; otherwise
    // fill() uses those of the earlier row.
    spec.start = tc(23, 59, 50);
    spec.end = tc(0, 0, 20);
    (marker ? spec.markerId : spec.logId) = id;
    spec.in = in;
    spec.out = in;
    return spec;
}

// The labels of the proxy's rows, top to bottom.
QStringList order(const QSortFilterProxyModel &sorted, const QList<Spec> &specs)
{
    // A source row number is also an index into the specs, because fill() adds the entries in that
    // order and the flat model shows them as the store has them.
    QStringList labels;
    for (int row = 0; row < sorted.rowCount(); ++row)
        labels << specs.at(sorted.mapToSource(sorted.index(row, 0)).row()).label;
    return labels;
}

// Calls the comparison directly.
class Probe : public MediaMetaDataSortModel
{
public:
    using MediaMetaDataSortModel::filterAcceptsRow;
    using MediaMetaDataSortModel::lessThan;
};

// The reference: every column's key, computed from the records (and, for values the entry
// derives from its locations, from the entry itself, never through the models).
struct Keys
{
    QString name;
    // True for log entries and markers, false for whole clips. The place below is only filled in,
    // and only compared, when this is true.
    bool marked = false;
    // Frames from the clip's start to the in-point, counted forward round the clock and so never
    // negative. The rate is kept beside it as a fraction, so that places at different rates
    // compare without rounding.
    qint64 placeFrames = 0;
    int placeNumerator = 1;
    int placeDenominator = 1;
    qint64 size = 0;
    qint64 area = 0;
    qint64 captured = 0;
    qint64 modified = 0;
    QString extension;
    QString codec;
    double fps = 0;
    // Timecodes are kept as text because that is how their columns sort: rows of different rates
    // compare by their digits, not by the time they stand for.
    QString start;
    QString end;
    QString duration;
    QString space;
    QString directory;
    QString fileName;
    int status = 0;
    double aspect = 0;
    QString comments;
    QString scene;
    QString take;
    QString tape;
    QString project;
    QString backups;
    QString custom;
};

qint64 dayFrames(const Media::FrameRate &rate)
{
    // Frame -1 wraps round to the last frame of the day, so one more is the number of frames in a
    // day. At 25 frames per second that is 2159999 + 1 = 2160000.
    return Media::Timecode::fromFrameCount(-1, rate).totalFrames() + 1;
}

// spec is the row itself and clipSpec the row of its whole clip; for a whole clip they are the
// same. Name, in-point and out-point may come from the row, while size, dates and texts belong to
// the clip.
Keys keysOf(const Spec &spec, const Spec &clipSpec, AssetEntry *entry)
{
    Keys keys;
    // A marker shows its clip's name; a log entry its own.
    keys.name = spec.logId != -1 ? spec.name : clipSpec.name;
    keys.marked = spec.logId != -1 || spec.markerId != -1;
    // Log entries and markers show their in-point in the start column, and whole clips the start
    // of the clip.
    const Media::Timecode start = keys.marked ? spec.in : clipSpec.start;
    // A marker has no out-point: it ends where its clip does.
    const Media::Timecode end = spec.logId != -1 ? spec.out : clipSpec.end;
    if (keys.marked) {
        const Media::FrameRate clipRate = clipSpec.start.frameRate();
        const qint64 day = dayFrames(clipRate);
        // The remainder of a negative number is negative in C++, hence the added day and the
        // second remainder. For a clip from 23:59:50 at 25 frames per second and an in-point of
        // 00:00:10, 250 - 2159750 is -2159500, which becomes 500 frames, or 20 seconds.
        keys.placeFrames = ((spec.in.totalFrames() - clipSpec.start.totalFrames()) % day + day) % day;
        keys.placeNumerator = clipRate.numerator();
        keys.placeDenominator = clipRate.denominator();
    }
    keys.size = clipSpec.size;
    // Zero if either side is missing, so clips without a picture size come first. The product is
    // taken in 64 bits.
    keys.area = clipSpec.width > 0 && clipSpec.height > 0 ? qint64(clipSpec.width) * clipSpec.height : 0;
    keys.captured = clipSpec.captured.toMSecsSinceEpoch();
    keys.modified = clipSpec.modified.toMSecsSinceEpoch();
    keys.extension = entry->extension();
    keys.codec = entry->videoCodec();
    keys.fps = double(start.frameRate().numerator()) / start.frameRate().denominator();
    keys.start = start.toString(Media::Timecode::FormatColon);
    keys.end = end.toString(Media::Timecode::FormatColon);
    const qint64 day = dayFrames(start.frameRate());
    // The last frame counts as part of the length. From 10:00:00:00 to 10:00:10:00 at 25 frames
    // per second is 250 + 1 = 251 frames, and equal in- and out-points give one frame. An end
    // after midnight wraps round as the place does.
    const qint64 length = ((end.totalFrames() - start.totalFrames()) % day + day) % day + 1;
    keys.duration = Media::Timecode::fromFrameCount(length, start.frameRate()).toString(Media::Timecode::FormatColon);
    keys.space = clipSpec.space;
    keys.directory = entry->directories().join(QStringLiteral(", "));
    keys.fileName = entry->primaryFileLocationData().fileName();
    keys.status = entry->status();
    keys.aspect = double(clipSpec.aspect.numerator()) / clipSpec.aspect.denominator();
    keys.comments = clipSpec.comments;
    keys.scene = clipSpec.scene;
    keys.take = clipSpec.take;
    keys.tape = clipSpec.tape;
    keys.project = clipSpec.project;
    keys.backups = entry->backups().join(QLatin1Char(','));
    // A list sorts by the text it is shown as, so {"a", "c"} counts as "a, c".
    keys.custom = clipSpec.reporter.type() == QVariant::StringList ? clipSpec.reporter.toStringList().join(", ")
                                                                   : clipSpec.reporter.toString();
    return keys;
}

bool localeLess(const QString &a, const QString &b)
{
    // The order follows the locale of the machine. Expected orders that depend on how a locale
    // treats upper and lower case are therefore computed with this function and not written out.
    return QString::localeAwareCompare(a, b) < 0;
}

// Compares in three steps: by name, then whole clips before marks, then marks by their place in
// the clip. Two whole clips of one name are equal, and a stable sort leaves them as they were.
bool nameRule(const Keys &a, const Keys &b)
{
    const int names = QString::localeAwareCompare(a.name, b.name);
    if (names != 0)
        return names < 0;
    // The two differ, so a comes first exactly when b is the mark.
    if (a.marked != b.marked)
        return b.marked;
    if (!a.marked)
        return false;
    // Compares seconds without dividing, by multiplying each side with the other's rate. 3 s at 25
    // is 75 frames and gives 75 * 50 = 3750; 2 s at 50 is 100 frames and gives 100 * 25 = 2500, so
    // the second comes first although it has more frames. Even a full day at 30000/1001 stays far
    // below the 64-bit limit.
    return qint64(a.placeFrames) * a.placeDenominator * b.placeNumerator
        < qint64(b.placeFrames) * b.placeDenominator * a.placeNumerator;
}

// The reference order of a fixed column (99: none).
bool referenceLess(int fixed, const Keys &a, const Keys &b)
{
    // Each case has to return false for equal keys, as the standard sorts require. Such ties then
    // keep the order of the store.
    switch (fixed) {
    case 1:
        return a.size < b.size;
    case 2:
        return a.area < b.area;
    case 3:
        return a.captured < b.captured;
    case 4:
        return a.modified < b.modified;
    case 5:
        return a.extension < b.extension;
    case 6:
        return a.codec < b.codec;
    case 7:
        return a.fps < b.fps;
    // From here to column 10 the texts are compared character by character, without the locale.
    case 8:
        return a.start < b.start;
    case 9:
        return a.end < b.end;
    case 10:
        return a.duration < b.duration;
    case 11:
        return localeLess(a.space, b.space);
    case 12:
        return localeLess(a.directory, b.directory);
    case 13:
        return localeLess(a.fileName, b.fileName);
    // The one column besides the name that has a second key: rows of equal status go by nameRule()
    // and not by the order of the store.
    case 14:
        return a.status != b.status ? a.status < b.status : nameRule(a, b);
    case 15:
        return a.aspect < b.aspect;
    case 16:
        return localeLess(a.comments, b.comments);
    case 17:
        return localeLess(a.scene, b.scene);
    case 18:
        return localeLess(a.take, b.take);
    case 19:
        return localeLess(a.tape, b.tape);
    case 20:
        return localeLess(a.project, b.project);
    case 21:
        return localeLess(a.backups, b.backups);
    case 22:
        return localeLess(a.custom, b.custom);
    // All rows are equal here, so the expected order is that of the store in both directions.
    case 23:
        return false;
    // Reached by column 0 and by 99, so a column that has no order of its own sorts by name.
    default:
        return nameRule(a, b);
    }
}

int referenceColumn(int mode, int column)
{
    // Comes before the modes are looked at, since the custom columns keep their numbers in every
    // view. columnToColumn() itself answers 99 for them, so this is not simply a copy of it.
    if (column >= 22)
        return column; // 22 shows the reporter, 23 a date no row has
    if (mode <= 2)
        return column;
    if (mode == Model::CaptureViewMode) {
        // The capture view has nine columns and leaves out the captured date, so its column 3 is
        // the modified date, fixed column 4, and all later ones are shifted as well.
        static const int capture[] = {0, 1, 2, 4, 5, 6, 8, 9, 14};
        return column < 9 ? capture[column] : 99;
    }
    // The directory view ends here: whichever of its other columns is sorted, the order is by
    // name.
    return 99;
}

// Shuffled rows drawn from small pools, so that every column has ties, across rates and midnight.
QList<Spec> randomRows(std::mt19937 &random)
{
    // Gives 0 to count - 1. The engine's numbers are laid down by the standard, whereas those of
    // the library's distributions may differ from one implementation to another. count must be
    // above zero.
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    // "Alpha" and "alpha" differ only in case, which tests that names go by the locale.
    const QStringList names = {"Alpha", "Bravo", "Charlie", "alpha"};
    // 1000 stands here twice, so that it is drawn more often and ties are common. The other sizes
    // lie beyond the range of an int.
    const qint64 sizes[] = {1000, 2 * GiB, 5 * GiB, 3 * GiB + 1, 1000};
    const QSize frames[] = {{1920, 1080}, {1280, 1440}, {720, 576}, {0, 0}, {1920, 1080}};
    const Media::FrameRate rates[] = {rate(25), rate(30000, 1001), rate(50), rate(24000, 1001)};
    const QStringList words = {"a", "B", "c", "b"};
    QList<Spec> specs;
    for (int clip = 0; clip < 14; ++clip) {
        Spec spec;
        spec.label = QStringLiteral("clip%1").arg(clip);
        spec.clipKey = spec.label;
        spec.name = names.at(pick(names.size()));
        spec.size = sizes[pick(5)];
        spec.width = frames[pick(5)].width();
        spec.height = frames[pick(5)].height();
        const Media::FrameRate r = rates[pick(4)];
        const int startCase = pick(3);
        spec.start = startCase == 0 ? tc(23, 59, 50, 0, r) : startCase == 1 ? tc(10, 0, 0, 0, r) : tc(0, 0, 5, 3, r);
        // 500 to 502 frames after the start, which is 20 seconds at 25 but only 10 at 50. A clip
        // that starts at 23:59:50 at 25 ends just after midnight, as the frame count wraps round.
        spec.end = Media::Timecode::fromFrameCount(spec.start.totalFrames() + 20 * 25 + pick(3), r);
        spec.captured = utc(2024, 1 + pick(3), 1 + pick(2));
        spec.modified = utc(2023, 1 + pick(2), 1);
        spec.aspect = pick(2) ? Media::AspectRatio(16, 9, Media::AspectRatio::Display)
                              : Media::AspectRatio(4, 3, Media::AspectRatio::Display);
        spec.scene = words.at(pick(4));
        spec.take = words.at(pick(4));
        spec.tape = words.at(pick(4));
        spec.project = words.at(pick(4));
        spec.comments = words.at(pick(4));
        spec.reporter
            = pick(2) ? QVariant(words.at(pick(4))) : QVariant(QStringList {words.at(pick(4)), words.at(pick(4))});
        spec.space = pick(2) ? QStringLiteral("Space A") : QStringLiteral("space b");
        spec.recording = pick(5) == 0;
        specs << spec;
        // Log entries and markers inside the clip, some after midnight, mostly under shared names.
        const int marks = pick(4);
        for (int mark = 0; mark < marks; ++mark) {
            // A copy of the clip's row, so after the shuffle it does not matter which row of a
            // clip comes first: fill() makes the same clip from each.
            Spec entry = spec;
            entry.label = QStringLiteral("%1/%2").arg(spec.label).arg(mark);
            entry.clipName = spec.name;
            // About one mark in three takes the name of its clip, so that the rule of whole clips
            // before marks is put to use. The rest share "Goal" across clips, where only the place
            // decides.
            entry.name = pick(3) ? QStringLiteral("Goal") : spec.name;
            // 0 to 499, so the in-point is always inside the clip, whose end is at least 500
            // frames after its start.
            const int offset = pick(20 * 25);
            entry.in = Media::Timecode::fromFrameCount(spec.start.totalFrames() + offset, r);
            entry.out = Media::Timecode::fromFrameCount(spec.start.totalFrames() + offset + pick(30), r);
            (pick(2) ? entry.logId : entry.markerId) = 100 * clip + mark + 1;
            // The ids set above are unique over all clips and never -1: mark 1 of clip 3 gets 302.
            specs << entry;
        }
    }
    std::shuffle(specs.begin(), specs.end(), random);
    return specs;
}

} // namespace

// Needed to pass the rows through a test data column. It has to stand outside the anonymous
// namespace, since the macro specialises a Qt template.
Q_DECLARE_METATYPE(QList<Spec>)

class TestBrowserSortModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void columnToColumn_data();
    void columnToColumn();
    void sortTables_data();
    void sortTables();
    void equalRowsBothWays();
    void againstReference_data();
    void againstReference();
    void excludeSubclips_data();
    void excludeSubclips();
    void noSourceModel();
    void sortStaysOverColumnChanges_data();
    void sortStaysOverColumnChanges();

private:
    StandInTemplates::Service m_service;
};

void TestBrowserSortModel::initTestCase()
{
    QVERIFY(m_service.start());
}

void TestBrowserSortModel::cleanupTestCase()
{
    m_service.stop();
}

void TestBrowserSortModel::columnToColumn_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("fixed");

    QTest::newRow("details name") << 0 << 0 << 0;
    QTest::newRow("icon backups") << 1 << 21 << 21;
    QTest::newRow("list status") << 2 << 14 << 14;
    // The fixed columns end at 21. Custom columns are not among them and get 99, as does a
    // negative column.
    QTest::newRow("list custom") << 2 << 22 << 99;
    QTest::newRow("list negative") << 2 << -1 << 99;
    QTest::newRow("capture name") << 4 << 0 << 0;
    QTest::newRow("capture size") << 4 << 1 << 1;
    QTest::newRow("capture res") << 4 << 2 << 2;
    QTest::newRow("capture modified") << 4 << 3 << 4;
    QTest::newRow("capture file type") << 4 << 4 << 5;
    QTest::newRow("capture codec") << 4 << 5 << 6;
    QTest::newRow("capture start") << 4 << 6 << 8;
    QTest::newRow("capture end") << 4 << 7 << 9;
    QTest::newRow("capture status") << 4 << 8 << 14;
    QTest::newRow("capture past nine") << 4 << 9 << 99;
    QTest::newRow("directory size") << 5 << 1 << 99;
    QTest::newRow("mode 3") << 3 << 0 << 99;
}

void TestBrowserSortModel::columnToColumn()
{
    QFETCH(int, mode);
    QFETCH(int, column);
    QFETCH(int, fixed);
    // The leading colons are needed: inside the class the plain name means this test function and
    // not the function under test.
    QCOMPARE(::columnToColumn(MediaMetaDataModel::ViewMode(mode), column), fixed);
}

void TestBrowserSortModel::sortTables_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<Spec>>("specs");
    QTest::addColumn<QStringList>("expected");

    const int details = Model::DetailsViewMode;
    // As 32-bit numbers the sizes from 2 GiB up would overflow, and 2 GiB could come before 3000.
    // The two equal sizes stay in the order in which they were added.
    QTest::newRow("sizes above 2 GiB as numbers")
        << details << 1
        << QList<Spec> {withLabel("5G", [](Spec &s) { s.size = 5 * GiB; }),
               withLabel("2G", [](Spec &s) { s.size = 2 * GiB; }), withLabel("3k", [](Spec &s) { s.size = 3000; }),
               withLabel("2G again", [](Spec &s) { s.size = 2 * GiB; })}
        << QStringList {"3k", "2G", "2G again", "5G"};
    // 1280x1440 is 1843200 pixels and 1920x1080 is 2073600, so the taller picture comes first.
    // Sorting by height would turn them round.
    QTest::newRow("resolution by area") << details << 2
                                        << QList<Spec> {withLabel("1920x1080", [](Spec &) {}),
                                               withLabel("1280x1440", [](Spec &s) { s.width = 1280, s.height = 1440; }),
                                               withLabel("none", [](Spec &s) { s.width = 0, s.height = 0; }),
                                               withLabel("720x576", [](Spec &s) { s.width = 720, s.height = 576; })}
                                        << QStringList {"none", "720x576", "1280x1440", "1920x1080"};
    QTest::newRow("frame rates as numbers")
        << details << 7
        << QList<Spec> {withLabel("50", [](Spec &s) { s.start = tc(10, 0, 0, 0, rate(50)); }),
               withLabel("29.97", [](Spec &s) { s.start = tc(10, 0, 0, 0, rate(30000, 1001)); }),
               withLabel("25", [](Spec &) {}),
               withLabel("23.976", [](Spec &s) { s.start = tc(10, 0, 0, 0, rate(24000, 1001)); })}
        << QStringList {"23.976", "25", "29.97", "50"};
    // Frame 20 at 30 per second is earlier in time than frame 20 at 25, but the two read the same.
    // They count as equal and keep the order of the rows.
    QTest::newRow("start timecodes of mixed rates as text")
        << details << 8
        << QList<Spec> {withLabel("20 at 25", [](Spec &s) { s.start = tc(10, 0, 0, 20); }),
               withLabel("3 at 50", [](Spec &s) { s.start = tc(10, 0, 0, 3, rate(50)); }),
               withLabel("9 hours", [](Spec &s) { s.start = tc(9, 59, 59, 24); }),
               withLabel("same 20 at 30", [](Spec &s) { s.start = tc(10, 0, 0, 20, rate(30)); })}
        << QStringList {"9 hours", "3 at 50", "20 at 25", "same 20 at 30"};
    QTest::newRow("captured dates") << details << 3
                                    << QList<Spec> {withLabel("May", [](Spec &) {}),
                                           withLabel("March", [](Spec &s) { s.captured = utc(2024, 3, 1, 23, 59); }),
                                           withLabel("May again", [](Spec &) {}),
                                           withLabel("2023", [](Spec &s) { s.captured = utc(2023, 12, 31); })}
                                    << QStringList {"2023", "March", "May", "May again"};
    // As text, "16:9" would come before "4:3".
    QTest::newRow("aspect ratio as numbers")
        << details << 15
        << QList<Spec> {withLabel("16:9", [](Spec &) {}),
               withLabel("4:3", [](Spec &s) { s.aspect = Media::AspectRatio(4, 3, Media::AspectRatio::Display); })}
        << QStringList {"4:3", "16:9"};
    // The recording is called Bob and would stand between Amy and Zed by name. It comes last
    // because the status decides first, and the name only among equals.
    QTest::newRow("equal status by name")
        << details << 14
        << QList<Spec> {withLabel("Zed", [](Spec &s) { s.name = "Zed"; }),
               withLabel("recording", [](Spec &s) { s.name = "Bob", s.recording = true; }),
               withLabel("Amy", [](Spec &s) { s.name = "Amy"; })}
        << QStringList {"Amy", "Zed", "recording"};
    QTest::newRow("custom list by joined text") << details << 22
                                                << QList<Spec> {withLabel("b", [](Spec &s) { s.reporter = "b"; }),
                                                       withLabel("a, c",
                                                           [](Spec &s) {
                                                               s.reporter = QStringList {"a", "c"};
                                                           }),
                                                       withLabel("a", [](Spec &s) { s.reporter = "a"; })}
                                                << QStringList {"a", "a, c", "b"};
    // A clip from 23:59:50 to 00:00:20: its log entries and markers after midnight come last.
    QTest::newRow("log entries of one clip across midnight")
        << details << 0
        << QList<Spec> {logEntry("00:00:10", "c", 1, tc(0, 0, 10)), logEntry("23:59:55", "c", 2, tc(23, 59, 55)),
               logEntry("marker 00:00:00", "c", 3, tc(0, 0, 0), true), logEntry("23:59:51", "c", 4, tc(23, 59, 51))}
        << QStringList {"23:59:51", "23:59:55", "marker 00:00:00", "00:00:10"};
    // In-points outside the clip's period, of other clips and rates: a key per row still orders them.
    QTest::newRow("log entries of clips at other rates")
        << details << 0
        << QList<Spec> {logEntry("3 s at 25", "a", 1, tc(23, 59, 53)),
               withLabel("2 s at 50",
                   [](Spec &s) {
                       // 2 s into this clip is 100 frames at 50, while the row above is 3 s or 75
                       // frames at 25. Comparing bare frame counts would put them the wrong way
                       // round.
                       s.clipKey = "b", s.start = tc(1, 0, 0, 0, rate(50)), s.end = tc(1, 0, 9, 0, rate(50));
                       s.logId = 7, s.in = tc(1, 0, 2, 0, rate(50));
                   }),
               logEntry("before the clip", "a", 2, tc(23, 59, 40)), withLabel("whole clip", [](Spec &) {})}
        << QStringList {"whole clip", "2 s at 50", "3 s at 25", "before the clip"};
    // The sizes run against the names here, so an order by size would show.
    QTest::newRow("directory view: size sorts by name")
        << int(Model::DirectoryViewMode) << 1
        << QList<Spec> {withLabel("Bea", [](Spec &s) { s.name = "Bea", s.size = 1; }),
               withLabel("Abe", [](Spec &s) { s.name = "Abe", s.size = 5 * GiB; })}
        << QStringList {"Abe", "Bea"};
    // The row "late" has the earlier captured date, so sorting by that date would give the
    // opposite order.
    QTest::newRow("capture view: column 3 is modified")
        << int(Model::CaptureViewMode) << 3
        << QList<Spec> {withLabel("late", [](Spec &s) { s.modified = utc(2025, 1, 1), s.captured = utc(2020, 1, 1); }),
               withLabel("early", [](Spec &s) { s.modified = utc(2021, 1, 1); })}
        << QStringList {"early", "late"};
}

void TestBrowserSortModel::sortTables()
{
    QFETCH(int, mode);
    QFETCH(int, column);
    QFETCH(QList<Spec>, specs);
    QFETCH(QStringList, expected);
    // Holds the local time zone fixed until the end of the test, so that no date depends on the
    // zone of the machine.
    PinnedTimeZone zone("ZUR-1");
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setViewMode(Model::ViewMode(mode));
    model.setStore(&store);
    fill(store, specs);
    MediaMetaDataSortModel sorted;
    sorted.setSourceModel(&model);
    // Expected lists with equal rows depend on this sort being stable from the order in which the
    // rows were added.
    sorted.sort(column, Qt::AscendingOrder);
    QCOMPARE(order(sorted, specs), expected);
}

// Two whole clips of one name are equal both ways; a log entry and a whole clip of one name are
// not (the clip comes first), whichever side each is on.
void TestBrowserSortModel::equalRowsBothWays()
{
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    // Row 0 makes clip "x", which therefore starts at 10:00:00. The two log entries share it, and
    // the start at 23:59:50 that logEntry() sets for them is not used.
    fill(store,
        {withLabel("clip", [](Spec &s) { s.clipKey = "x"; }), withLabel("other clip", [](Spec &) {}),
            logEntry("log", "x", 3, tc(10, 0, 1)), logEntry("log outside", "x", 4, tc(9, 0, 0))});
    Probe probe;
    probe.setSourceModel(&model);
    probe.sort(0);
    // lessThan() takes indexes of the source model, so the numbers here are rows as added and not
    // as sorted.
    const auto less = [&](int a, int b) { return probe.lessThan(model.index(a, 0), model.index(b, 0)); };
    QVERIFY(!less(0, 1));
    QVERIFY(!less(1, 0));
    QVERIFY(less(0, 2));
    QVERIFY(!less(2, 0));
    QVERIFY(less(1, 3));
    // 09:00:00 lies before a clip of 10:00:00: it counts from the clip's start round the clock.
    QVERIFY(less(2, 3));
    // 09:00:00 is 23 hours after the clip's start when counted forward, while 10:00:01 is one
    // second after it.
    QVERIFY(!less(3, 2));
    // A row must not come before itself, or the sort would have no consistent order.
    QVERIFY(!less(2, 2));
    // An invalid index on either side compares as not less.
    QVERIFY(!probe.lessThan(QModelIndex(), model.index(0, 0)));
    QVERIFY(!probe.lessThan(model.index(0, 0), QModelIndex()));
}

void TestBrowserSortModel::againstReference_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("seed");

    for (int seed : {1, 2, 3}) {
        QTest::addRow("details, seed %d", seed) << int(Model::DetailsViewMode) << seed;
        QTest::addRow("capture, seed %d", seed) << int(Model::CaptureViewMode) << seed;
        QTest::addRow("directory, seed %d", seed) << int(Model::DirectoryViewMode) << seed;
    }
}

void TestBrowserSortModel::againstReference()
{
    QFETCH(int, mode);
    QFETCH(int, seed);
    PinnedTimeZone zone("ZUR-1");
    // The seed is the name of the data row, so a failing order can be made again by running that
    // row alone.
    std::mt19937 random {unsigned(seed)};
    const QList<Spec> specs = randomRows(random);
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setViewMode(Model::ViewMode(mode));
    model.setStore(&store);
    const QList<AssetEntry *> entries = fill(store, specs);
    QCOMPARE(entries.size(), specs.size());
    std::vector<Keys> keys;
    for (int row = 0; row < specs.size(); ++row) {
        const Spec &spec = specs.at(row);
        // Finds the row of the whole clip by its label, which equals the key. Labels of marks look
        // like "clip3/1" and never match.
        const auto clip
            = std::find_if(specs.begin(), specs.end(), [&](const Spec &s) { return s.label == spec.clipKey; });
        // Has to stand before the iterator is used in the next step.
        QVERIFY(clip != specs.end());
        keys.push_back(keysOf(spec, *clip, entries.at(row)));
    }
    MediaMetaDataSortModel sorted;
    sorted.setSourceModel(&model);
    // Watches the proxy's signals and indexes through every sort below, and ends the program at
    // the first breach of the model rules.
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int column = 0; column < model.columnCount(); ++column) {
        for (Qt::SortOrder direction : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const int fixed = referenceColumn(mode, column);
            // Holds source row numbers, first 0, 1, 2 and so on, which is the order of the store
            // that ties fall back to.
            std::vector<int> expected(size_t(specs.size()));
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                // Descending swaps the two sides and does not reverse the finished list. Equal
                // rows thus keep the order of the store in both directions, as they do in Qt's
                // proxy.
                return direction == Qt::AscendingOrder ? referenceLess(fixed, keys[size_t(a)], keys[size_t(b)])
                                                       : referenceLess(fixed, keys[size_t(b)], keys[size_t(a)]);
            });
            QStringList want;
            for (int row : expected)
                want << specs.at(row).label;
            // From the store's order: a sort keeps the previous order among equal rows.
            sorted.sort(-1);
            sorted.sort(column, direction);
            const QByteArray what = QByteArray("column ") + QByteArray::number(column)
                + (direction == Qt::AscendingOrder ? " ascending" : " descending");
            const QStringList got = order(sorted, specs);
            if (got != want) {
                // The check below prints only the column and direction, so both full orders are
                // written out first.
                qWarning() << what << "got" << got;
                qWarning() << what << "want" << want;
            }
            QVERIFY2(got == want, what.constData());
        }
    }
}

void TestBrowserSortModel::excludeSubclips_data()
{
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("excluded") << true << true << QStringList {"A", "C"};
    QTest::newRow("store shows them") << true << false << QStringList {"A", "B", "C"};
    // Without a store the model has no rows, so nothing is shown whatever the store's setting
    // says.
    QTest::newRow("no store") << false << true << QStringList {};
}

void TestBrowserSortModel::excludeSubclips()
{
    QFETCH(bool, withStore);
    QFETCH(bool, exclude);
    QFETCH(QStringList, shown);
    TestStore store;
    store.setExcludeSubclips(exclude);
    const QList<Spec> specs = {withLabel("A", [](Spec &s) { s.name = "A"; }),
        withLabel("B", [](Spec &s) { s.name = "B", s.subclip = true; }), withLabel("C", [](Spec &s) { s.name = "C"; })};
    fill(store, specs);
    MediaMetaDataAssetModel model;
    if (withStore)
        model.setStore(&store);
    Probe sorted;
    sorted.setSourceModel(&model);
    sorted.sort(0);
    QCOMPARE(order(sorted, specs), shown);
    // Asks directly about source row 1, the subclip. Without a store there is no setting to go by,
    // and the row is accepted.
    QCOMPARE(sorted.filterAcceptsRow(1, QModelIndex()), !(withStore && exclude));
    if (!withStore)
        return;

    // The store's setting comes later from the search service: the rows are filtered again.
    store.setExcludeSubclips(!exclude);
    // The signal is sent by hand, and the proxy has to filter again from it alone: neither the
    // model nor the sort is set anew.
    emit store.excludeSubclipsChanged(!exclude);
    // The setting has been turned round, so the expected rows are those of the opposite case.
    QCOMPARE(order(sorted, specs), (exclude ? QStringList {"A", "B", "C"} : QStringList {"A", "C"}));
}

// Over any other model the proxy sorts and filters as Qt's does.
void TestBrowserSortModel::noSourceModel()
{
    Probe sorted;
    QVERIFY(sorted.dynamicSortFilter());
    // Asked before a source model is set, so the filter must answer without one.
    QVERIFY(sorted.filterAcceptsRow(0, QModelIndex()));
    QStandardItemModel plain;
    for (const char *text : {"b", "a", "c"})
        plain.appendRow(new QStandardItem(QString::fromLatin1(text)));
    sorted.setSourceModel(&plain);
    sorted.sort(0);
    QCOMPARE(sorted.index(0, 0).data().toString(), QStringLiteral("a"));
    QCOMPARE(sorted.index(2, 0).data().toString(), QStringLiteral("c"));
}

enum class ColumnChange { AddedAfter, AddedBefore, RemovedAfter, RemovedBefore, SortedRemoved };
Q_DECLARE_METATYPE(ColumnChange)

void TestBrowserSortModel::sortStaysOverColumnChanges_data()
{
    QTest::addColumn<ColumnChange>("change");
    QTest::addColumn<bool>("rowsBefore");
    QTest::addColumn<int>("sortedColumn");
    QTest::addColumn<QStringList>("shown");
    const QStringList sorted {"d", "c", "b", "a"};
    // "m" sorts after "d", so in descending order the row held from before the change comes first.
    const QStringList withRow {"m", "d", "c", "b", "a"};
    for (bool rows : {false, true}) {
        const QString held = rows ? QStringLiteral(", a row held") : QStringLiteral(", empty");
        const QStringList expected = rows ? withRow : sorted;
        QTest::newRow(qPrintable("columns added after it" + held)) << ColumnChange::AddedAfter << rows << 1 << expected;
        // The sort follows its column, which moves from 1 to 2; a column removed before it moves
        // it to 0.
        QTest::newRow(qPrintable("a column added before it" + held))
            << ColumnChange::AddedBefore << rows << 2 << expected;
        QTest::newRow(qPrintable("a column removed after it" + held))
            << ColumnChange::RemovedAfter << rows << 1 << expected;
        QTest::newRow(qPrintable("a column removed before it" + held))
            << ColumnChange::RemovedBefore << rows << 0 << expected;
    }
    // Gone with its column, as Qt's proxy has it: the source's order.
    QTest::newRow("the sorted column removed")
        << ColumnChange::SortedRemoved << false << -1 << QStringList {"b", "d", "a", "c"};
}

// The sort the view asked for (here the second column, descending) stays over columns the source
// adds or removes, as custom columns come and go with the template, also while it holds no rows:
// the rows that come afterwards stand in its order.
void TestBrowserSortModel::sortStaysOverColumnChanges()
{
    QFETCH(ColumnChange, change);
    QFETCH(bool, rowsBefore);
    QFETCH(int, sortedColumn);
    QFETCH(QStringList, shown);
    QStandardItemModel source(0, 3);
    Probe sorted;
    // Made before the source is set, so that the change of source, the sort and the column changes
    // are all watched. Breaches count as failures of this test.
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sorted.setSourceModel(&source);
    // Asked for while the proxy has no rows, which is the state the sort has to outlast in the
    // rows marked empty.
    sorted.sort(1, Qt::DescendingOrder);
    // The keys stand in the column that holds them after the change.
    int keyColumn = 1;
    // Captures keyColumn by reference, so rows added after the change put their key where it
    // stands by then. All other cells hold "x": a sort by a wrong column would see only ties and
    // leave the rows as they were added.
    const auto add = [&source, &keyColumn](const QString &key) {
        QList<QStandardItem *> row;
        for (int column = 0; column < source.columnCount(); ++column)
            row << new QStandardItem(column == keyColumn ? key : QStringLiteral("x"));
        source.appendRow(row);
    };
    if (rowsBefore)
        add(QStringLiteral("m"));
    switch (change) {
    case ColumnChange::AddedAfter:
        // The source has three columns, so inserting at 3 puts the two new ones at the end.
        source.insertColumns(3, 2);
        break;
    case ColumnChange::AddedBefore:
        source.insertColumns(0, 1);
        keyColumn = 2;
        break;
    case ColumnChange::RemovedAfter:
        source.removeColumns(2, 1);
        break;
    case ColumnChange::RemovedBefore:
        source.removeColumns(0, 1);
        keyColumn = 0;
        break;
    case ColumnChange::SortedRemoved:
        source.removeColumns(1, 1);
        // Any remaining column would do for the keys, since no sort is left. Column 0 is filled
        // with them so that the order of the source can be read back.
        keyColumn = 0;
        break;
    }
    // Checked before the other rows arrive, so a sort that was lost during the change is told
    // apart from rows put in the wrong place later.
    QCOMPARE(sorted.sortColumn(), sortedColumn);
    for (const char *key : {"b", "d", "a", "c"})
        add(QString::fromLatin1(key));
    QStringList order;
    for (int row = 0; row < sorted.rowCount(); ++row)
        order << sorted.index(row, keyColumn).data().toString();
    QCOMPARE(order, shown);
}

QTEST_MAIN(TestBrowserSortModel)
#include "tst_browsersortmodel.moc"
