// Sequence, multicam and project drags: markers counted from the sequence start, sequence
// preparation (trim, online media, mixed kinds), the file each editing application and wrapper
// gives against the metadata stand-in with the requests sent, the service failing, multicam
// checks and angle order, and project folders as nested bins.
#include "LocalServices.h"
#include "SequenceTestClips.h"
#include "TestMetadataService.h"

#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/NLE.h"
#include "model/dragexport/DragUtil.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/SequenceDrags.h"
#include "util/json/JSON.h"

#include <QDomDocument>
#include <QtTest>

using namespace DragFiles;

namespace {

// Shared by all the tests and incremented before use, so the first clip is 701, named "Clip701".
// The number is not set back between tests, which keeps the ids, names and paths of the clips made
// here distinct for the whole run.
int nextId = 700;

// Ten hours in at 25 fps: where tape timecode usually starts.
const qint64 tenHours = 10 * 3600 * 25;

// Builds a clip through SequenceTest::makeClip with an id, a name and a path taken from nextId.
// start is a frame count on the clip's own timecode and frames its length, so a start of 1000 with
// the default 250 frames ends at frame 1249. The default captureId of -1 is what the tests rely on
// for a clip that belongs to no capture group.
Qorm::ClipPtr clipOf(const Util::FileType &type, qint64 start = tenHours, qint64 frames = 250,
    const QString &source = QString(), int captureId = -1)
{
    SequenceTest::ClipSpec wanted;
    wanted.id = ++nextId;
    wanted.name = QStringLiteral("Clip%1").arg(wanted.id);
    wanted.type = type;
    wanted.start = start;
    wanted.frames = frames;
    wanted.source = source;
    wanted.captureId = captureId;
    wanted.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
    wanted.path = QStringLiteral("Media/%1.mxf").arg(wanted.name);
    return SequenceTest::makeClip(wanted);
}

// Frame numbers on the clip's own timecode, not offsets from its first frame: 50 frames from one
// second into a clip that starts at tenHours are tenHours + 25 to tenHours + 74.
struct Range
{
    qint64 in;
    qint64 out;
};

// A sequence kept in memory only: it has no stored record and no stored markers.
Qorm::SequencePtr sequenceOf(const QList<Qorm::ClipPtr> &clips, const QList<Range> &ranges = {})
{
    // Built from an empty clip list, so the sequence holds just the entries inserted below, in the
    // order of clips.
    Qorm::SequencePtr sequence(new Qorm::Sequence(QList<Qorm::ClipPtr>(), Qorm::Sequence::SEQUENCE_CAPTURE));
    for (int i = 0; i < clips.size(); ++i) {
        const Qorm::ClipPtr &clip = clips.at(i);
        // Ranges pair with clips by index. A clip with a range becomes an entry named Entry0,
        // Entry1 and so on, with a note, and the tests look for those names in the files. A clip
        // beyond the end of ranges goes in at its full length, with no name or note given.
        if (i < ranges.size())
            sequence->insertEntry(
                Qorm::SequenceEntry(clip, SequenceTest::frame(ranges.at(i).in), SequenceTest::frame(ranges.at(i).out),
                    QStringLiteral("Entry%1").arg(i), QImage(), QStringLiteral("note %1").arg(i)),
                -1);
        else
            sequence->insertEntry(clip, clip->timecodeStart(), clip->timecodeEnd(), -1);
    }
    return sequence;
}

// A file that can't be opened gives an empty array, so the failure shows up in the caller's check
// of the contents, such as setContent() on the document.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// frame is a position on the absolute timecode, not counted from the sequence start. No out time
// is set, which is why the timeline form of such a marker is expected to have a null out.
Qorm::SequenceMarkerData markerAt(qint64 frame, const QString &comment, const QColor &color = Qt::red)
{
    Qorm::SequenceMarkerData marker;
    marker.setInTime(SequenceTest::frame(frame));
    marker.setComment(comment);
    marker.setColor(color);
    return marker;
}

} // namespace

class TestSequenceDrags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void markersCountFromSequenceStart();
    void trimToClip_data();
    void trimToClip();
    void mixedKindsGiveNothing();
    void checks_data();
    void checks();

    void sequenceRoads_data();
    void sequenceRoads();
    void premiereProjectHoldsEachClipOnce();
    void sequenceServiceFailure();
    void groupRoads_data();
    void groupRoads();

    void multicamChecks();
    void multicamRoads_data();
    void multicamRoads();
    void anglesSortedBySource();

    void projectFoldersBecomeBins();
    void folderItemRange_data();
    void folderItemRange();

    void externalDragsOff();

private:
    QList<TestHttp::Request> requestsUnder(const QString &prefix);

    // Declared before the client, so it is destroyed after it: the client does not outlive the
    // service it was given the port of.
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestSequenceDrags::initTestCase()
{
    TestMetadata::routeServicesToLocalHost();
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // QormAPI gets a raw pointer while m_client keeps the ownership, so the pointer has to be
    // withdrawn before this object goes; cleanupTestCase() does that.
    QormAPI::setClientForTesting(m_client.get());
}

void TestSequenceDrags::init()
{
    // Runs before each data row as well as each plain test, so checks such as requests.size() == 1
    // count only what the current row has sent.
    m_service.server().clearRequests();
}

// Qt Test calls this after a failed row too, so one failure doesn't carry its settings into the
// next. Without the reset of the drag switch, tests that run after externalDragsOff() would get
// empty results, and a preference left over from one row would change which file format the next
// one gets.
void TestSequenceDrags::cleanup()
{
    DragUtil::cleanup();
    DragUtil::setAllowExternalDrags(true);
    NLE::setPreferredNLE(NLE::NoNLE);
    NLE::FCP::setPreferredVersion(NLE::FCP::FCPX);
}

void TestSequenceDrags::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
}

// Matches the start of the path and keeps the order of the server's list. "/interchange/"
// therefore covers sequence, multicam_sequence and multicam_clip alike, while "/sequences" picks
// out requests about stored sequences.
QList<TestHttp::Request> TestSequenceDrags::requestsUnder(const QString &prefix)
{
    QList<TestHttp::Request> result;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.path.startsWith(prefix))
            result.append(request);
    }
    return result;
}

// A marker at 10:00:12:00 on a timeline that starts at 10:00:00:00 is 300 frames in, for the
// service and for the XML writers alike.
void TestSequenceDrags::markersCountFromSequenceStart()
{
    const Qorm::SequencePtr sequence = sequenceOf({clipOf(Util::FileType::mov())});
    QCOMPARE(sequence->timecodeStart().totalFrames(), tenHours);
    // The markers go in with the later one first, to tell the two results apart: the service list
    // is expected by frame, 12 before 300, and the timeline list in the order given, 300 before
    // 12.
    const SequenceMarkers markers = collectSequenceMarkers(sequence,
        {markerAt(tenHours + 300, QStringLiteral("late")), markerAt(tenHours + 12, QStringLiteral("early"), Qt::blue)});

    QCOMPARE(markers.service.size(), 2);
    QCOMPARE(markers.service.at(0).frame, 12);
    QCOMPARE(markers.service.at(0).text, QStringLiteral("early"));
    QCOMPARE(markers.service.at(0).color, QColor(Qt::blue));
    QCOMPARE(markers.service.at(1).frame, 300);

    QCOMPARE(markers.timeline.size(), 2);
    // In the timeline form the marker's comment becomes its name, and the comment field stays
    // empty.
    QCOMPARE(markers.timeline.at(0).name, QStringLiteral("late"));
    QCOMPARE(markers.timeline.at(0).in.totalFrames(), qint64(300));
    QVERIFY(markers.timeline.at(0).out.isNull());
    QVERIFY(markers.timeline.at(0).comment.isEmpty());
    QCOMPARE(markers.timeline.at(1).in.totalFrames(), qint64(12));

    // The sequence document places the marker on the timeline, not ten hours into it.
    {
        NLE::FCP::setPreferredVersion(NLE::FCP::FCP7);
        // Goes through the same preparation as a drag, then replaces the markers by hand, because
        // the sequence itself has none stored.
        NLE::FCP::InterchangeFormat::FCPSequenceData data = fcpSequenceDataFor(prepareSequenceForDrag(sequence));
        data.markers = markers.timeline;
        QDomDocument document;
        QVERIFY(document.setContent(NLE::FCP::InterchangeFormat::createXMLSequenceData(data)));
        const QDomNodeList ins = document.elementsByTagName(QStringLiteral("marker"));
        QStringList found;
        // Gathers the in value of every marker element in the document, so the two checks below
        // hold for all of them and a failure prints the whole list.
        for (int i = 0; i < ins.size(); ++i)
            found << ins.at(i).firstChildElement(QStringLiteral("in")).text();
        QVERIFY2(found.contains(QStringLiteral("300")), qPrintable(found.join(',')));
        // 900300 is the marker's absolute frame. Finding it would mean that the sequence start had
        // not been subtracted, even if 300 were present as well.
        QVERIFY2(!found.contains(QString::number(tenHours + 300)), qPrintable(found.join(',')));
    }
}

// in and out are the range asked for, keptIn and keptOut the range expected after preparation.
// Where kept is false the last two are not read, so their zeros have no meaning.
void TestSequenceDrags::trimToClip_data()
{
    QTest::addColumn<qint64>("in");
    QTest::addColumn<qint64>("out");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<qint64>("keptIn");
    QTest::addColumn<qint64>("keptOut");
    // The clip runs from frame 1000 to 1249.
    QTest::newRow("inside") << qint64(1010) << qint64(1100) << true << qint64(1010) << qint64(1100);
    // 900 lies before the clip and moves up to 1000; 1400 lies past its end and moves down to
    // 1249, the last frame.
    QTest::newRow("both ends clamped") << qint64(900) << qint64(1400) << true << qint64(1000) << qint64(1249);
    // Clamping the out point gives 1249 to 1249, a range that clamping itself has reduced to
    // nothing, and the entry is dropped.
    QTest::newRow("clamped to nothing") << qint64(1249) << qint64(1300) << false << qint64(0) << qint64(0);
    // In and out are equal here as well, but both lie within the clip and nothing was clamped, so
    // the entry stays. Dropping every entry with equal ends would break this row.
    QTest::newRow("empty but not clamped") << qint64(1100) << qint64(1100) << true << qint64(1100) << qint64(1100);
}

void TestSequenceDrags::trimToClip()
{
    QFETCH(qint64, in);
    QFETCH(qint64, out);
    QFETCH(bool, kept);
    QFETCH(qint64, keptIn);
    QFETCH(qint64, keptOut);
    const Qorm::ClipPtr clip = clipOf(Util::FileType::mov(), 1000);
    const Qorm::ClipPtr other = clipOf(Util::FileType::mov(), 1000);
    // An untouched entry comes first, so a dropped one leaves a sequence of one entry rather than
    // an empty one, and the entry under test is at index 1 in both the live and the prepared
    // sequence.
    const Qorm::SequencePtr sequence = sequenceOf({other, clip}, {{1000, 1100}, {in, out}});
    const PreparedSequence prepared = prepareSequenceForDrag(sequence);
    QCOMPARE(prepared.entries.size(), kept ? 2 : 1);
    if (kept) {
        QCOMPARE(prepared.entries.at(1).start().totalFrames(), keptIn);
        QCOMPARE(prepared.entries.at(1).end().totalFrames(), keptOut);
        QCOMPARE(prepared.entries.at(1).name(), QStringLiteral("Entry1"));
    }
    // Nothing goes back to the live sequence.
    QCOMPARE(sequence->entries().at(1).start().totalFrames(), in);
}

void TestSequenceDrags::mixedKindsGiveNothing()
{
    NLE::setPreferredNLE(NLE::AvidNLE);
    // Neither clip is in a capture group, so each keeps its kind.
    const Qorm::SequencePtr sequence = sequenceOf({clipOf(Util::FileType::mxfopatom()), clipOf(Util::FileType::mov())});
    // Each expected warning is set up separately, since ignoreMessage() covers one message and the
    // test fails if it doesn't arrive. The warning comes twice: once from the direct preparation,
    // once from createSequenceFile().
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("mixed file types:")));
    const PreparedSequence prepared = prepareSequenceForDrag(sequence);
    QVERIFY(!prepared.sequence);
    QVERIFY(prepared.entries.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("mixed file types:")));
    QVERIFY(createSequenceFile(sequence).filePath().isEmpty());
    // A mixed sequence is turned down before anything is sent to the service.
    QVERIFY(requestsUnder(QStringLiteral("/interchange/")).isEmpty());
}

void TestSequenceDrags::checks_data()
{
    QTest::addColumn<bool>("mixedRates");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("passes");
    QTest::newRow("one rate") << false << false << true;
    QTest::newRow("mixed rates") << true << false << false;
    QTest::newRow("no entries") << false << true << false;
}

void TestSequenceDrags::checks()
{
    QFETCH(bool, mixedRates);
    QFETCH(bool, empty);
    QFETCH(bool, passes);
    QList<Qorm::ClipPtr> clips;
    if (!empty) {
        clips << clipOf(Util::FileType::mov());
        // Built by hand because clipOf() has no parameter for the rate. Where mixedRates is false
        // the rate is left alone, as clipOf() leaves it, so both clips share the default.
        SequenceTest::ClipSpec wanted;
        wanted.id = ++nextId;
        wanted.type = Util::FileType::mov();
        wanted.start = 0;
        if (mixedRates)
            wanted.rate = Media::FrameRate(30000, 1001, false);
        clips << SequenceTest::makeClip(wanted);
    }
    const Qorm::SequencePtr sequence = sequenceOf(clips);
    // Set up only for mixed rates: the empty sequence fails without this warning being expected,
    // and an expected message that doesn't come would fail the row.
    if (mixedRates)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("mixed frame rates:")));
    QCOMPARE(doSequenceChecks(sequence), passes);
    QVERIFY(!doSequenceChecks(Qorm::SequencePtr()));
    if (!passes) {
        // createSequenceFile() makes the same checks again, so the warning is expected a second
        // time.
        if (mixedRates)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("mixed frame rates:")));
        QVERIFY(createSequenceFile(sequence).filePath().isEmpty());
        // The refusal comes before any interchange file has been made, so none is listed for later
        // removal.
        QVERIFY(NLE::FCP::InterchangeFormat::temporaryFiles().isEmpty());
    }
}

// The application numbers are cast to NLE::NLEType, and the row names say which is meant.
// Application, version and wrapper together decide the result: OP1a gives nothing for FCP but
// xmeml for Premiere, and MOV for FCP 7 gives xmeml where the rows with version 10 and no
// application give fcpxml.
void TestSequenceDrags::sequenceRoads_data()
{
    QTest::addColumn<int>("nle");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<QString>("result"); // the document root, "aaf" or "none"

    QTest::newRow("none, MOV") << 0 << 10 << "mov"
                               << "fcpxml";
    QTest::newRow("Avid, MOV without siblings") << 1 << 10 << "mov"
                                                << "fcpxml";
    QTest::newRow("Avid, OP-Atom") << 1 << 10 << "opatom"
                                   << "aaf";
    QTest::newRow("FCP, OP-Atom without siblings") << 2 << 10 << "opatom"
                                                   << "aaf";
    QTest::newRow("FCP 7, MOV") << 2 << 7 << "mov"
                                << "xmeml";
    QTest::newRow("FCP, OP1a") << 2 << 10 << "op1a"
                               << "none";
    QTest::newRow("Premiere, OP1a") << 8 << 10 << "op1a"
                                    << "xmeml";
    QTest::newRow("Premiere, MOV") << 8 << 10 << "mov"
                                   << "xmeml";
    QTest::newRow("application 4, OP-Atom") << 4 << 10 << "opatom"
                                            << "aaf";
}

void TestSequenceDrags::sequenceRoads()
{
    QFETCH(int, nle);
    QFETCH(int, version);
    QFETCH(QString, wrapper);
    QFETCH(QString, result);
    NLE::setPreferredNLE(NLE::NLEType(nle));
    NLE::FCP::setPreferredVersion(version);
    // Any wrapper text other than "mov" and "op1a" falls through to OP-Atom, so a misspelt name in
    // a new row would run as OP-Atom without an error.
    const Util::FileType type = wrapper == QLatin1String("mov") ? Util::FileType::mov()
        : wrapper == QLatin1String("op1a")                      ? Util::FileType::mxfop1a()
                                                                : Util::FileType::mxfopatom();
    const Qorm::ClipPtr first = clipOf(type);
    // This clip starts 1000 frames after the first, and its range is counted on its own timecode:
    // tenHours + 1000 to tenHours + 1099 are its first 100 frames. Both ranges lie inside their
    // clips, so trimming plays no part here.
    const Qorm::ClipPtr second = clipOf(type, tenHours + 1000);
    const Qorm::SequencePtr sequence
        = sequenceOf({first, second}, {{tenHours + 25, tenHours + 74}, {tenHours + 1000, tenHours + 1099}});
    const QFileInfo file = createSequenceFile(sequence);
    // A sequence with no stored record: nothing is asked about stored AAF bytes.
    QVERIFY(requestsUnder(QStringLiteral("/sequences")).isEmpty());
    const QList<TestHttp::Request> requests = requestsUnder(QStringLiteral("/interchange/"));
    if (result == QLatin1String("none")) {
        QVERIFY(file.filePath().isEmpty());
        QVERIFY(requests.isEmpty());
        return;
    }
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    const QByteArray bytes = contents(file.absoluteFilePath());
    if (result == QLatin1String("aaf")) {
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, QStringLiteral("/interchange/sequence"));
        // The length is passed because the text has a zero byte after "AAF", where a plain string
        // would end. The 13 bytes are 3 for AAF, 1 for the zero, 8 for "sequence" and 1 for the
        // line feed.
        QVERIFY(bytes.startsWith(QByteArray("AAF\0sequence\n", 13)));
        QCOMPARE(bytes.mid(13), requests.first().body);
        QVERIFY(file.fileName().endsWith(QLatin1String(".ziz.aaf")));
        const QByteArray body = requests.first().body;
        QVERIFY2(!JSON::JSONToVariant(body).isNull(), body.constData());
        return;
    }
    // The XML forms are written locally, without a request to the service.
    QVERIFY(requests.isEmpty());
    QDomDocument document;
    QVERIFY(document.setContent(bytes));
    QCOMPARE(document.documentElement().tagName(), result);
    // The names looked for are those of the entries, not of the clips, which are called "Clip" and
    // a number.
    QVERIFY2(bytes.contains("Entry0") && bytes.contains("Entry1"), bytes.constData());
}

// A clip used twice gives one clip entry, named after its first use.
void TestSequenceDrags::premiereProjectHoldsEachClipOnce()
{
    NLE::setPreferredNLE(NLE::PremiereNLE);
    const Qorm::ClipPtr clip = clipOf(Util::FileType::mov());
    const Qorm::SequencePtr sequence
        = sequenceOf({clip, clip}, {{tenHours + 10, tenHours + 20}, {tenHours + 30, tenHours + 40}});
    const PreparedSequence prepared = prepareSequenceForDrag(sequence);
    // Both uses are still separate entries after preparation, so the single clip checked below
    // comes from the writing of the project.
    QCOMPARE(prepared.entries.size(), 2);
    const QFileInfo file = createSequenceFile(sequence);
    QVERIFY(file.exists());
    const QByteArray bytes = contents(file.absoluteFilePath());
    QDomDocument document;
    QVERIFY(document.setContent(bytes));
    QCOMPARE(document.elementsByTagName(QStringLiteral("sequence")).size(), 1);
    const QDomElement bin = document.documentElement().firstChildElement(QStringLiteral("project"));
    QVERIFY2(!bin.isNull(), bytes.constData());
    int masters = 0;
    // Walks only the direct children of the project. elementsByTagName() would search at every
    // depth and could also count clip elements nested inside the sequence.
    for (QDomElement child = bin.firstChildElement(QStringLiteral("children")).firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("clip")) {
            ++masters;
            QCOMPARE(child.firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Entry0"));
        }
    }
    // Checked after the loop because a project without any clip would pass through it with no
    // comparison made.
    QVERIFY2(masters == 1, bytes.constData());
}

void TestSequenceDrags::sequenceServiceFailure()
{
    NLE::setPreferredNLE(NLE::AvidNLE);
    // The failure is set up again before the second call, one for each request. The two calls
    // differ in their warning, which tells the plain sequence from the multicam one.
    m_service.failNext("POST", QStringLiteral("/interchange/"), 500);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no sequence data returned from server")));
    QVERIFY(createSequenceFile(sequenceOf({clipOf(Util::FileType::mxfopatom())})).filePath().isEmpty());
    m_service.failNext("POST", QStringLiteral("/interchange/"), 500);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("no multicam sequence data returned from server")));
    QVERIFY(createSequenceGroupFile(sequenceOf({clipOf(Util::FileType::mxfopatom())})).filePath().isEmpty());
    // Neither failed reply leaves an interchange file behind.
    QVERIFY(NLE::FCP::InterchangeFormat::temporaryFiles().isEmpty());
}

void TestSequenceDrags::groupRoads_data()
{
    QTest::addColumn<int>("nle");
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<QString>("result");
    QTest::newRow("Avid, OP-Atom") << 1 << "opatom"
                                   << "multicam_sequence";
    // A clip in no capture group makes an empty multiclip, which no document holds.
    QTest::newRow("FCP 7, MOV, no group") << 2 << "mov"
                                          << "none";
    QTest::newRow("FCP, OP1a") << 2 << "op1a"
                               << "none";
    QTest::newRow("Premiere, OP1a, no group") << 8 << "op1a"
                                              << "none";
}

void TestSequenceDrags::groupRoads()
{
    QFETCH(int, nle);
    QFETCH(QString, wrapper);
    QFETCH(QString, result);
    NLE::setPreferredNLE(NLE::NLEType(nle));
    // Set for every row, so the version plays no part in the differences between them; only the
    // application and the wrapper vary.
    NLE::FCP::setPreferredVersion(NLE::FCP::FCP7);
    const Util::FileType type = wrapper == QLatin1String("mov") ? Util::FileType::mov()
        : wrapper == QLatin1String("op1a")                      ? Util::FileType::mxfop1a()
                                                                : Util::FileType::mxfopatom();
    const Qorm::ClipPtr clip = clipOf(type);
    const QFileInfo file = createSequenceGroupFile(sequenceOf({clip}, {{tenHours + 5, tenHours + 50}}));
    const QList<TestHttp::Request> requests = requestsUnder(QStringLiteral("/interchange/"));
    if (result == QLatin1String("none")) {
        QVERIFY(file.filePath().isEmpty());
        QVERIFY(requests.isEmpty());
        return;
    }
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    const QByteArray bytes = contents(file.absoluteFilePath());
    if (result == QLatin1String("multicam_sequence")) {
        QCOMPARE(requests.size(), 1);
        // Plain sequences go to /interchange/sequence, so the path alone shows that the group form
        // was asked for.
        QCOMPARE(requests.first().path, QStringLiteral("/interchange/multicam_sequence"));
        // A clip in no capture group goes with an empty file list.
        QVERIFY2(requests.first().body.contains(" - multi"), requests.first().body.constData());
        return;
    }
    QVERIFY(requests.isEmpty());
    QDomDocument document;
    QVERIFY(document.setContent(bytes));
    QCOMPARE(document.documentElement().tagName(), result);
    QVERIFY2(bytes.contains("Entry0 - multi"), bytes.constData());
}

void TestSequenceDrags::multicamChecks()
{
    // One clip is not enough for a multicam file, and no warning is expected for it.
    QVERIFY(createMulticamFile({clipOf(Util::FileType::mxfopatom())}).filePath().isEmpty());
    const Qorm::ClipPtr first = clipOf(Util::FileType::mxfopatom());
    // One frame late is already too much: the starts have to be equal, 900000 against 900001 here.
    // The warning must name the clip that is off, not the first one.
    const Qorm::ClipPtr late = clipOf(Util::FileType::mxfopatom(), tenHours + 1);
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("clip .*%1.* does not match time period:").arg(late->clipName())));
    QVERIFY(createMulticamFile({first, late}).filePath().isEmpty());
    QVERIFY(requestsUnder(QStringLiteral("/interchange/")).isEmpty());
    // Equal starts, different lengths: accepted.
    QVERIFY(createMulticamFile({first, clipOf(Util::FileType::mxfopatom(), tenHours, 100)}).exists());
}

// The column gives the second clip's wrapper. The first clip is OP-Atom except in the OP1a row, so
// the "mov" row is a mixed pair, which plain sequences refuse but a multicam file accepts. Only a
// pair of OP-Atom clips goes to the service.
void TestSequenceDrags::multicamRoads_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("result");
    QTest::newRow("two OP-Atom") << "opatom"
                                 << "multicam_clip";
    QTest::newRow("QuickTime among them") << "mov"
                                          << "xmeml";
    QTest::newRow("two OP1a") << "op1a"
                              << "xmeml";
}

void TestSequenceDrags::multicamRoads()
{
    QFETCH(QString, second);
    QFETCH(QString, result);
    // Selects the version whose XML is xmeml, the root expected in the rows that the service has
    // no part in.
    NLE::FCP::setPreferredVersion(NLE::FCP::FCP7);
    const Util::FileType type = second == QLatin1String("mov") ? Util::FileType::mov()
        : second == QLatin1String("op1a")                      ? Util::FileType::mxfop1a()
                                                               : Util::FileType::mxfopatom();
    const Qorm::ClipPtr first = clipOf(
        second == QLatin1String("op1a") ? type : Util::FileType::mxfopatom(), tenHours, 100, QStringLiteral("A"));
    const Qorm::ClipPtr other = clipOf(type, tenHours, 300, QStringLiteral("B"));
    const QFileInfo file = createMulticamFile({first, other});
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    const QList<TestHttp::Request> requests = requestsUnder(QStringLiteral("/interchange/"));
    if (result != QLatin1String("xmeml")) {
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, QStringLiteral("/interchange/") + result);
        // Every angle runs the first clip's length (its start plus the frames to its last),
        // though the second clip is longer.
        const QVariantList angles = JSON::JSONToVariant(requests.first().body).toMap().value("angles").toList();
        // A body that can't be parsed would give an empty list, and the loop below would then pass
        // without checking anything.
        QCOMPARE(angles.size(), 2);
        // The first clip's 100 frames end at tenHours + 99, which is 10:00:03:24 at 25 fps. Had
        // the second clip's 300 frames been used, its angle would end at tenHours + 299.
        const QString out = SequenceTest::frame(tenHours + 99).toString(Media::Timecode::FormatColon);
        for (const QVariant &angle : angles)
            QVERIFY2(angle.toMap().value("out").toString().startsWith(out), requests.first().body.constData());
        return;
    }
    QVERIFY(requests.isEmpty());
    QDomDocument document;
    QVERIFY(document.setContent(contents(file.absoluteFilePath())));
    QCOMPARE(document.documentElement().tagName(), result);
    QCOMPARE(document.elementsByTagName(QStringLiteral("multiclip")).size() > 0, true);
}

void TestSequenceDrags::anglesSortedBySource()
{
    QList<Qorm::ClipPtr> clips {clipOf(Util::FileType::mov(), 0, 10, QStringLiteral("cam b")),
        clipOf(Util::FileType::mov(), 0, 10, QStringLiteral("Cam C")),
        clipOf(Util::FileType::mov(), 0, 10, QStringLiteral("cam a"))};
    // Sorts the list in place, and multiClipDataForClips() below is given the sorted list, so the
    // name and the master angle come from the "Cam C" clip, not from the one listed first above.
    sortClipsBySource(clips);
    QStringList sources;
    for (const Qorm::ClipPtr &clip : clips)
        sources << clip->capture().source();
    // Plain code-unit order: upper case first.
    QCOMPARE(sources, (QStringList {"Cam C", "cam a", "cam b"}));
    const NLE::FCP::InterchangeFormat::FCPMultiClipData data = multiClipDataForClips(clips);
    QCOMPARE(data.name, clips.first()->clipName() + QStringLiteral(" - multi"));
    QCOMPARE(data.clips.size(), 3);
    QVERIFY(data.clips.first().isMaster);
    // An empty list has no first clip to take a name from, so the result has to be an empty name
    // rather than " - multi".
    QVERIFY(multiClipDataForClips({}).name.isEmpty());
}

void TestSequenceDrags::projectFoldersBecomeBins()
{
    NLE::FCP::setPreferredVersion(NLE::FCP::FCP7);
    Qorm::Projects::FolderStructure inner;
    inner.name = QStringLiteral("Inner");
    Qorm::Projects::FolderStructureItem group;
    // Which field of an item is filled decides what it becomes: clipGroup a multiclip, clip a
    // single clip, sequence a sequence. One of each is used, with the group a level further down
    // to check the nesting.
    group.clipGroup = {clipOf(Util::FileType::mov()), clipOf(Util::FileType::mov())};
    group.name = QStringLiteral("Angles");
    inner.items << group;
    Qorm::Projects::FolderStructure outer;
    outer.name = QStringLiteral("Outer");
    Qorm::Projects::FolderStructureItem clip;
    clip.clip = clipOf(Util::FileType::mov());
    Qorm::Projects::FolderStructureItem sequence;
    sequence.sequence = sequenceOf({clipOf(Util::FileType::mov())});
    sequence.name = QStringLiteral("Cut");
    outer.items << clip << sequence;
    outer.subFolders << inner;

    const NLE::FCP::InterchangeFormat::FCPBinData bin = binDataForFolder(outer);
    QCOMPARE(bin.name, QStringLiteral("Outer"));
    // Two, because a subfolder is not counted among the entries but goes into bins.
    QCOMPARE(bin.entries.size(), 2);
    // An empty item name keeps the clip's own.
    QCOMPARE(bin.entries.at(0).clip.clipName, clip.clip->clipName());
    QCOMPARE(bin.entries.at(1).sequence.name, QStringLiteral("Cut"));
    QCOMPARE(bin.bins.size(), 1);
    QCOMPARE(bin.bins.first().name, QStringLiteral("Inner"));
    QCOMPARE(bin.bins.first().entries.size(), 1);
    QCOMPARE(bin.bins.first().entries.first().multiClip.name, QStringLiteral("Angles"));

    // Works on a copy, as outer is written to a file below and should not hold the empty item.
    // That item is not skipped: it gives a warning and still takes up an entry, 2 + 1 = 3.
    Qorm::Projects::FolderStructure withEmpty = outer;
    withEmpty.items << Qorm::Projects::FolderStructureItem();
    QTest::ignoreMessage(QtWarningMsg, "createFCPFolderItemData - missing clip or sequence");
    QCOMPARE(binDataForFolder(withEmpty).entries.size(), 3);

    const QFileInfo file = createProjectFile(outer);
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    QDomDocument document;
    QVERIFY(document.setContent(contents(file.absoluteFilePath())));
    QCOMPARE(document.documentElement().tagName(), QStringLiteral("xmeml"));
    const QDomElement project = document.documentElement().firstChildElement(QStringLiteral("project"));
    // The outermost folder becomes the project itself, and only the folders inside it become bins.
    QCOMPARE(project.firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Outer"));
    const QDomElement children = project.firstChildElement(QStringLiteral("children"));
    // firstChildElement() looks at direct children only, so this also checks that Inner and the
    // sequence sit at the top level of the project.
    QCOMPARE(children.firstChildElement(QStringLiteral("bin")).firstChildElement(QStringLiteral("name")).text(),
        QStringLiteral("Inner"));
    QCOMPARE(children.firstChildElement(QStringLiteral("sequence")).firstChildElement(QStringLiteral("name")).text(),
        QStringLiteral("Cut"));
}

void TestSequenceDrags::folderItemRange_data()
{
    QTest::addColumn<qint64>("in");
    QTest::addColumn<qint64>("out");
    QTest::addColumn<bool>("master");
    // The clip has 250 frames from frame 0, so its last frame is 249 and this range covers it
    // exactly. Such an item counts as the master clip, any shorter one as a subclip.
    QTest::newRow("the clip's own range") << qint64(0) << qint64(249) << true;
    QTest::newRow("a part of it") << qint64(10) << qint64(20) << false;
}

void TestSequenceDrags::folderItemRange()
{
    QFETCH(qint64, in);
    QFETCH(qint64, out);
    QFETCH(bool, master);
    Qorm::Projects::FolderStructureItem item;
    item.clip = clipOf(Util::FileType::mov(), 0);
    item.in = SequenceTest::frame(in);
    item.out = SequenceTest::frame(out);
    item.comment = QStringLiteral("why");
    item.name = QStringLiteral("Logged");
    const NLE::FCP::InterchangeFormat::FCPBinEntry entry = createFCPFolderItemData(item);
    QCOMPARE(entry.clip.isMaster, master);
    QCOMPARE(entry.clip.clipName, QStringLiteral("Logged"));
    // The comment is carried as a log note for a subclip only; for a master clip it is left out,
    // though the item has one.
    QCOMPARE(entry.clip.logNote, master ? QString() : QStringLiteral("why"));
    // The sub range is compared only for a subclip, where it has to be the item's own 10 to 20.
    if (!master) {
        QCOMPARE(entry.clip.subIn.totalFrames(), in);
        QCOMPARE(entry.clip.subOut.totalFrames(), out);
    }
}

void TestSequenceDrags::externalDragsOff()
{
    // The switch is process-wide and stays off if a check below fails, until cleanup() turns it on
    // again.
    DragUtil::setAllowExternalDrags(false);
    const Qorm::SequencePtr sequence = sequenceOf({clipOf(Util::FileType::mxfopatom())});
    QVERIFY(createSequenceFile(sequence).filePath().isEmpty());
    QVERIFY(createSequenceGroupFile(sequence).filePath().isEmpty());
    QVERIFY(createFCPSequenceGroupFile(sequence).filePath().isEmpty());
    // Two clips with equal starts are a pair that multicamChecks() sees accepted, so the empty
    // result here is due to the switch and not to the clips.
    const Qorm::ClipPtr a = clipOf(Util::FileType::mxfopatom());
    const Qorm::ClipPtr b = clipOf(Util::FileType::mxfopatom());
    QVERIFY(createMulticamFile({a, b}).filePath().isEmpty());
    QVERIFY(createProjectFile(Qorm::Projects::FolderStructure()).filePath().isEmpty());
    QVERIFY(requestsUnder(QStringLiteral("/interchange/")).isEmpty());
}

QTEST_MAIN(TestSequenceDrags)
#include "tst_sequencedrags.moc"
