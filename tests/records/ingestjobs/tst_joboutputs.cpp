/*
 * Checks how an ingest job's output, with its clips and storage locations, is written to JSON,
 * read back, compared, cleared and updated. The tests mostly start from a filled record out of
 * JobFixtures, pass it through toJSON() and fromJSON() as a QVariant, and then look at single
 * fields, at the whole map or at a golden file. Much of the checking is about which fields a read
 * resets, which it leaves alone and which ones equality ignores. Each test builds its own records,
 * so none relies on another having run first.
 */
#include "GoldenJson.h"
#include "JobFixtures.h"
#include "MessageCapture.h"

#include "records/ingestjobs/JobOutputData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/mediaspaces/MountPoint.h"

#include <QtTest>

using namespace Ingest;
using JobFixtures::tc;

// Qt Test finds the tests through the meta object, so a function has to stand under private slots
// to run. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row; renaming one without the other breaks that link.
class TestJobOutputs : public QObject
{
    Q_OBJECT

private slots:
    void defaultOutputWritesNothing();
    void fullOutputGolden();
    void fullOutputRoundTrip();
    void customFieldFlags_data();
    void customFieldFlags();
    void containerNames_data();
    void containerNames();
    void clipsAndLocationsShapes_data();
    void clipsAndLocationsShapes();
    void alwaysReadKeysEmptyTheFields();
    void clearKeepsParentAndTapeSource();
    void emptyAudioChannelsAndNullRectangle();
    void equality_data();
    void equality();
    void outputClipJson();
    void outputClipUpdate_data();
    void outputClipUpdate();
    void locationJson();
    void directories_data();
    void directories();
    void refusedDirectoriesWarn();
    void mediaSpaceKeepsFolder();
    void wrongTypes_data();
    void wrongTypes();
};

void TestJobOutputs::defaultOutputWritesNothing()
{
    // A default output writes no keys at all, not even a default container or an empty clip list,
    // so a reader can tell "not set" from a value.
    QCOMPARE(JobOutputData().toJSON(0).toMap(), QVariantMap());
    JobOutputClipData clip;
    QCOMPARE(clip.toJSON().toMap(), QVariantMap());
    // Locations differ from outputs and clips here: directory and filename are written even when
    // both are empty.
    QCOMPARE(JobOutputLocationData().toJSON().toMap(),
        (QVariantMap {{QStringLiteral("directory"), QString()}, {QStringLiteral("filename"), QString()}}));
}

void TestJobOutputs::fullOutputGolden()
{
    // The golden file pins the exact JSON, so a renamed key or a changed text format shows up here
    // even when reading and writing still agree with each other.
    QCOMPARE_GOLDEN(JobFixtures::fullOutput().toJSON(0), "records/ingestjobs/golden/output-full.json");
}

void TestJobOutputs::fullOutputRoundTrip()
{
    const JobOutputData output = JobFixtures::fullOutput();
    JobOutputData read;
    QVERIFY(read.fromJSON(output.toJSON(0)));
    // Equality ignores the parent clip, the tape source, the custom fields and the clip names (see
    // equality_data()), so a read that lost them would still pass this line. That is why they are
    // compared one by one below.
    QVERIFY(read == output);
    QCOMPARE(read.parentClipID, 5);
    QCOMPARE(read.tapeSourceID, QStringLiteral("TS"));
    QCOMPARE(read.customData(QStringLiteral("Reporter")), QVariant(QStringLiteral("Kim")));
    QCOMPARE(read.clips.first().clipName(), QStringLiteral("Show_001"));
    // Writing the record that was read must give the same golden file again, which also covers
    // written fields that neither == nor the single checks look at.
    QCOMPARE_GOLDEN(read.toJSON(0), "records/ingestjobs/golden/output-full.json");
}

// Flag 0x1 limits custom fields to those marked dirty, and 0x20 drops the customtypes key while
// custom stays. Setting a custom field in the fixture leaves it marked, so 0x1 changes nothing in
// its row.
void TestJobOutputs::customFieldFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("types");

    QTest::newRow("all") << 0 << true << true;
    QTest::newRow("dirty only: the field is marked") << 0x1 << true << true;
    QTest::newRow("no custom types") << 0x20 << true << false;
}

void TestJobOutputs::customFieldFlags()
{
    QFETCH(int, flags);
    QFETCH(bool, custom);
    QFETCH(bool, types);

    const JobOutputData output = JobFixtures::fullOutput();
    QVariantMap full = output.toJSON(0).toMap();
    QVariantMap map = output.toJSON(flags).toMap();
    QCOMPARE(map.contains(QStringLiteral("custom")), custom);
    QCOMPARE(map.contains(QStringLiteral("customtypes")), types);
    // With both custom keys taken out of the two maps, what is left has to match the output
    // written with flags 0. The flags may therefore affect the custom fields and nothing else.
    for (const QString &key : {QStringLiteral("custom"), QStringLiteral("customtypes")}) {
        full.remove(key);
        map.remove(key);
    }
    QCOMPARE(map, full);

    // Without a mark the dirty-only form leaves the custom fields out.
    JobOutputData unmarked = output;
    // clearDirty() removes the marks but not the values. The copy still holds its custom data, yet
    // 0x1 now finds nothing to write.
    unmarked.clearDirty();
    QVERIFY(!unmarked.toJSON(0x1).toMap().contains(QStringLiteral("custom")));
}

void TestJobOutputs::containerNames_data()
{
    QTest::addColumn<int>("wrapper");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");

    QTest::newRow("QuickTime") << int(Qorm::QuickTime) << "quicktime" << int(Qorm::QuickTime);
    QTest::newRow("MP4") << int(Qorm::MP4) << "mp4" << int(Qorm::MP4);
    QTest::newRow("MXF OpAtom") << int(Qorm::MXFOpAtom) << "mxf opatom" << int(Qorm::MXFOpAtom);
    // The one row that does not survive a round trip: MXF is written as "mxf", and that text is
    // read as MXFOpAtom, which itself is written as "mxf opatom". Writing the record a second time
    // would thus give a different text.
    QTest::newRow("plain MXF reads as OpAtom") << int(Qorm::MXF) << "mxf" << int(Qorm::MXFOpAtom);
}

void TestJobOutputs::containerNames()
{
    QFETCH(int, wrapper);
    QFETCH(QString, text);
    QFETCH(int, readBack);

    JobOutputData output;
    // The table carries the enum as an int, so it is cast back here and the result is cast to int
    // again for the comparison.
    output.container = Qorm::Wrapper(wrapper);
    const QVariant json = output.toJSON(0);
    QCOMPARE(json.toMap().value(QStringLiteral("container")).toString(), text);
    JobOutputData read;
    read.fromJSON(json);
    QCOMPARE(int(read.container), readBack);
}

void TestJobOutputs::clipsAndLocationsShapes_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("clips");
    QTest::addColumn<int>("locations");

    // Empty maps count as elements: {} gives a default clip or location and is not skipped, hence
    // 2 and 2.
    QTest::newRow("arrays") << R"({"clips": [{"clip_id": 1}, {}], "locations": [{}, {"filename": "f"}]})" << 2 << 2;
    // Clips accept a single map in place of a list and make one clip of it. Locations have no such
    // shortcut, so the same shape in the next row gives 0.
    QTest::newRow("one clip as a bare map") << R"({"clips": {"clip_id": 1}})" << 1 << 0;
    QTest::newRow("one location as a bare map gives none") << R"({"locations": {"filename": "f"}})" << 0 << 0;
    // Whatever is not a list is taken as one clip, even the number 5.
    QTest::newRow("a clip of the wrong type still counts") << R"({"clips": 5})" << 1 << 0;
}

void TestJobOutputs::clipsAndLocationsShapes()
{
    QFETCH(QString, json);
    QFETCH(int, clips);
    QFETCH(int, locations);

    JobOutputData output;
    // fromJSON() returns true for each of these shapes, so the result says nothing about whether
    // clips or locations were understood; the sizes do.
    QVERIFY(output.fromJSON(QJsonDocument::fromJson(json.toUtf8()).toVariant()));
    QCOMPARE(output.clips.size(), clips);
    QCOMPARE(output.locations.size(), locations);
}

void TestJobOutputs::alwaysReadKeysEmptyTheFields()
{
    // Starting from a full record matters: on a fresh one these fields would be empty anyway, and
    // the test could not tell a reset from a field left untouched.
    JobOutputData output = JobFixtures::fullOutput();
    QVERIFY(output.fromJSON(QVariantMap()));
    QVERIFY(output.clipname.isEmpty());
    QVERIFY(output.project.isEmpty() && output.tape.isEmpty() && output.scene.isEmpty());
    QVERIFY(output.take.isEmpty() && output.comment.isEmpty());
    QVERIFY(!output.creationDate.isValid());
    QVERIFY(output.codec.isEmpty());
    QVERIFY(output.format.isNull());
    QVERIFY(output.locations.isEmpty() && output.clips.isEmpty());
    QVERIFY(output.audioChannels.isAbsent() && output.croppingRect.isAbsent());
    // A missing project reads as -1, not 0.
    QCOMPARE(output.projectID, -1);
}

// Some fields outlive both clear() and a later read: the parent clip and the tape source. clear()
// leaves the database id and the custom fields in place as well, so a reused record needs those
// set by hand if they must change.
void TestJobOutputs::clearKeepsParentAndTapeSource()
{
    JobOutputData output = JobFixtures::fullOutput();
    output.databaseID = 11;
    output.clear();
    QCOMPARE(output.databaseID, 11);
    QCOMPARE(output.parentClipID, 5);
    QCOMPARE(output.tapeSourceID, QStringLiteral("TS"));
    QVERIFY(output.codec.isEmpty());
    QCOMPARE(output.customData(QStringLiteral("Reporter")), QVariant(QStringLiteral("Kim")));

    // A second read without those keys keeps them from the first.
    JobOutputData read;
    read.fromJSON(JobFixtures::fullOutput().toJSON(0));
    // This map holds only codec. The keys checked in alwaysReadKeysEmptyTheFields() would be reset
    // by it, but parent clip 5 and tape source "TS" are taken over only when their keys are
    // present.
    read.fromJSON(QVariantMap {{QStringLiteral("codec"), QStringLiteral("x")}});
    QCOMPARE(read.parentClipID, 5);
    QCOMPARE(read.tapeSourceID, QStringLiteral("TS"));
}

void TestJobOutputs::emptyAudioChannelsAndNullRectangle()
{
    JobOutputData output;
    // Setting an empty value is not the same as leaving the field absent. An empty bit array is
    // written as an empty text, and a null rectangle as four zeros.
    output.audioChannels.set(QBitArray());
    output.croppingRect.set(QRect());
    const QVariantMap map = output.toJSON(0).toMap();
    QCOMPARE(map.value(QStringLiteral("audio_channels")), QVariant(QString()));
    QCOMPARE(map.value(QStringLiteral("cropping_rect")).toString(), QStringLiteral("0, 0, 0, 0"));

    JobOutputData read;
    read.fromJSON(map);
    // The keys alone make the fields present, even though their values are empty. Treating an
    // empty text as "absent" on reading would lose that difference after one round trip.
    QVERIFY(read.audioChannels.isPresent());
    QVERIFY(read.audioChannels.value().isEmpty());
    QVERIFY(read.croppingRect.isPresent());
    QVERIFY(read.croppingRect.value().isNull());
}

// Rows with true name the fields that == leaves out: tape source, parent clip, custom fields,
// database id and a clip's name. Two outputs can therefore be equal and still write different
// JSON. A clip's id and a location's folder do count.
void TestJobOutputs::equality_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");

    QTest::newRow("tape source") << "tapeSource" << true;
    QTest::newRow("parent clip") << "parentClip" << true;
    QTest::newRow("custom field") << "custom" << true;
    QTest::newRow("database id") << "databaseId" << true;
    QTest::newRow("codec") << "codec" << false;
    // An absent value differs from a present one, whichever boolean the present one holds.
    QTest::newRow("widescreen made absent") << "widescreen" << false;
    QTest::newRow("a location's folder") << "location" << false;
    QTest::newRow("a clip's name only") << "clipName" << true;
    QTest::newRow("a clip's id") << "clipId" << false;
}

void TestJobOutputs::equality()
{
    QFETCH(QString, change);
    QFETCH(bool, equal);

    const JobOutputData output = JobFixtures::fullOutput();
    JobOutputData other = output;
    // Each row's text selects one branch. A new row needs a branch of its own: a text that matches
    // none leaves the copy unchanged, and it then compares as equal.
    if (change == QLatin1String("tapeSource"))
        other.tapeSourceID = QStringLiteral("other");
    else if (change == QLatin1String("parentClip"))
        other.parentClipID = 99;
    else if (change == QLatin1String("custom"))
        other.setCustomData(QStringLiteral("Reporter"), QStringLiteral("Lee"));
    else if (change == QLatin1String("databaseId"))
        other.databaseID = 3;
    else if (change == QLatin1String("codec"))
        other.codec = QStringLiteral("DNxHD");
    else if (change == QLatin1String("widescreen"))
        other.widescreen = Maybe<bool>();
    else if (change == QLatin1String("location"))
        other.locations.first().setDirectory(QStringLiteral("elsewhere"));
    else if (change == QLatin1String("clipName"))
        other.clips.first().setClipName(QStringLiteral("renamed"));
    else if (change == QLatin1String("clipId"))
        other.clips.first().setClipID(7);
    QCOMPARE(other == output, equal);
    // Both operators are checked, so that != cannot drift away from ==.
    QCOMPARE(other != output, !equal);
}

void TestJobOutputs::outputClipJson()
{
    // Reading a clip treats its fields differently: a missing clip_id gives 0 and a missing end
    // gives a null timecode, while the name set beforehand stays.
    JobOutputClipData clip;
    clip.setClipName(QStringLiteral("kept"));
    QVERIFY(clip.fromJSON(QVariantMap {{QStringLiteral("start"), QStringLiteral("10:00:00:00:25/1")}}));
    QCOMPARE(clip.clipID(), 0);
    QCOMPARE(clip.clipName(), QStringLiteral("kept"));
    // The text reads as hours, minutes, seconds, frames and then the frame rate 25/1, the rate
    // that tc() uses.
    QCOMPARE(clip.startTimecode(), tc(10, 0, 0, 0));
    QVERIFY(clip.endTimecode().isNull());

    const JobOutputClipData full = JobFixtures::outputClip(41, QStringLiteral("n"));
    JobOutputClipData read;
    read.fromJSON(full.toJSON());
    QVERIFY(read == full);
    // The name needs its own check because == on clips does not look at it.
    QCOMPARE(read.clipName(), QStringLiteral("n"));
}

// update() copies only what the other clip has set. Ids 0 and -1, an empty name and null timecodes
// each leave the old value alone, so update() cannot be used to blank a field.
void TestJobOutputs::outputClipUpdate_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withTimecodes");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("everything") << 9 << "new" << true << 9 << "new";
    // Id 0 counts as unset, so clip 41 keeps its id and only the name changes from "old" to "new".
    QTest::newRow("only the name") << 0 << "new" << false << 41 << "new";
    QTest::newRow("nothing") << -1 << "" << false << 41 << "old";
}

void TestJobOutputs::outputClipUpdate()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, withTimecodes);
    QFETCH(int, expectedId);
    QFETCH(QString, expectedName);

    JobOutputClipData clip = JobFixtures::outputClip(41, QStringLiteral("old"));
    JobOutputClipData other;
    other.setClipID(id);
    other.setClipName(name);
    if (withTimecodes) {
        other.setStartTimecode(tc(1, 0, 0, 0));
        other.setEndTimecode(tc(2, 0, 0, 0));
    }
    clip.update(other);
    QCOMPARE(clip.clipID(), expectedId);
    QCOMPARE(clip.clipName(), expectedName);
    // Without new timecodes the fixture's own range stays, 10:00:00:00 to 10:10:00:00.
    QCOMPARE(clip.startTimecode(), withTimecodes ? tc(1, 0, 0, 0) : tc(10, 0, 0, 0));
    QCOMPARE(clip.endTimecode(), withTimecodes ? tc(2, 0, 0, 0) : tc(10, 10, 0, 0));
}

void TestJobOutputs::locationJson()
{
    // The fixture has its media space, folder, filename and PMR flag filled in, so the first
    // comparison covers a complete record and the empty map after it has something to clear.
    const JobOutputLocationData location = JobFixtures::location();
    JobOutputLocationData read;
    QVERIFY(read.fromJSON(location.toJSON()));
    QVERIFY(read == location);

    // Read always: a map without them empties the record.
    QVERIFY(read.fromJSON(QVariantMap()));
    QVERIFY(read == JobOutputLocationData());
    // A database id that names no space reads as none, so that the record reads back the same.
    for (const int id : {0, -4}) {
        // Ids 0 and -4 are dropped while reading. If they were stored but not written, the second
        // read below would give a record unequal to the first.
        QVERIFY(read.fromJSON(QVariantMap {{"media_space_database_id", id}}));
        QVERIFY(read == JobOutputLocationData());
        JobOutputLocationData again;
        QVERIFY(again.fromJSON(read.toJSON()));
        QVERIFY(again == read);
    }

    JobOutputLocationData other = location;
    // The fixture has this flag present and true, so false differs from it, and the flag takes
    // part in equality.
    other.setUpdatePMR(false);
    QVERIFY(other != location);
}

// Folders are stored in one form: no outer blanks, forward slashes, "-" in place of a colon or a
// leading tilde, and one closing slash. For example "a:b" becomes "a-b/". A ".." segment gets the
// whole folder refused, which leaves it empty.
void TestJobOutputs::directories_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");

    QTest::newRow("blanks and a closing slash") << "  shows/morning  "
                                                << "shows/morning/";
    QTest::newRow("colon") << "a:b"
                           << "a-b/";
    QTest::newRow("backslashes") << "a\\b\\"
                                 << "a/b/";
    QTest::newRow("leading tilde") << "~/x"
                                   << "-/x/";
    // No segment remains here, so the result is empty and not "/".
    QTest::newRow("only slashes") << "///"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
    // Two dots matter only when they are a whole segment; inside a name such as "a..b" they stay.
    QTest::newRow("dots inside a name") << "a..b/c"
                                        << "a..b/c/";
    // The path is not resolved or shortened to its remaining segments: one ".." is enough to empty
    // all of it.
    QTest::newRow("parent segment") << "shows/../../etc"
                                    << "";
    QTest::newRow("parent first") << "../x"
                                  << "";
    // Backslashes have to become slashes before the segments are examined, otherwise "a\..\b"
    // would pass as a single name.
    QTest::newRow("parent through backslashes") << "a\\..\\b"
                                                << "";
    QTest::newRow("parent alone, blanks around") << " .. "
                                                 << "";
}

void TestJobOutputs::directories()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);

    JobOutputLocationData location;
    // A folder is set first so that the empty rows prove something: a refused folder clears the
    // old one and does not leave "before" standing.
    location.setDirectory(QStringLiteral("before"));
    location.setDirectory(given);
    QCOMPARE(location.directory(), stored);

    // The JSON key goes the same way.
    JobOutputLocationData read;
    read.fromJSON(QVariantMap {{QStringLiteral("directory"), given}});
    QCOMPARE(read.directory(), stored);
    QCOMPARE(read.toJSON().toMap().value(QStringLiteral("directory")).toString(), stored);
}

void TestJobOutputs::refusedDirectoriesWarn()
{
    // The capture has to exist before the first setDirectory(), since it is also used to show that
    // an accepted folder gives no warning. The refused one gives exactly one, in the ingest jobs
    // category.
    MessageCapture capture;
    JobOutputLocationData location;
    location.setDirectory(QStringLiteral("ok"));
    QVERIFY(capture.warnings().isEmpty());
    location.setDirectory(QStringLiteral("../outside"));
    QCOMPARE(capture.warnings(QStringLiteral("zuredi.records.ingestjobs")).size(), 1);
}

// Changing the media space swaps its UUID, database id and name together but leaves the folder,
// the filename and the PMR flag, so a location can be moved to another space without losing its
// place within it.
void TestJobOutputs::mediaSpaceKeepsFolder()
{
    Qorm::MediaSpaceData space;
    space.setMediaSpaceID(21);
    space.setMediaSpaceUUID(JobFixtures::spaceId);
    space.setName(QStringLiteral("Other"));
    JobOutputLocationData location = JobFixtures::location();
    location.setMediaSpaceData(space);
    QCOMPARE(location.mediaSpaceID(), JobFixtures::spaceId);
    QCOMPARE(location.mediaSpaceDatabaseID(), 21);
    QCOMPARE(location.mediaSpaceName(), QStringLiteral("Other"));
    QCOMPARE(location.directory(), QStringLiteral("shows/morning/"));
    QCOMPARE(location.filename(), QStringLiteral("show.mov"));
    QVERIFY(location.updatePMR().isPresent() && location.updatePMR().value());

    JobOutputLocationData fromMount = JobFixtures::location();
    // Passing the space wrapped in a mount point must have the same effect as passing it directly.
    fromMount.setMediaSpaceData(Util::MountPoint(space));
    QCOMPARE(fromMount.mediaSpaceDatabaseID(), 21);
    QCOMPARE(fromMount.mediaSpaceName(), QStringLiteral("Other"));
    QCOMPARE(fromMount.directory(), QStringLiteral("shows/morning/"));
}

// Reading is lenient: a value of the wrong type must neither make fromJSON() return false nor
// bring the program down. A caller cannot use the return value to detect such input.
void TestJobOutputs::wrongTypes_data()
{
    QTest::addColumn<QString>("json");

    QTest::newRow("not a map") << "[1, 2]";
    QTest::newRow("numbers for texts") << R"({"clipname": 5, "codec": 7, "format": 3, "frame_rate": 1})";
    QTest::newRow("texts for numbers") << R"({"chunk_length_seconds": "x", "project_id": "y"})";
    QTest::newRow("lists for maps") << R"({"locations": [[1], "a", null], "clips": [[], 3]})";
    QTest::newRow("bad dates and rectangles") << R"({"creation_date": "soon", "cropping_rect": [1, 2]})";
    QTest::newRow("huge audio channel text") << R"({"audio_channels": "10101010101010101010101010"})";
    QTest::newRow("custom of the wrong shape") << R"({"custom": [1], "customtypes": "QString"})";
}

void TestJobOutputs::wrongTypes()
{
    QFETCH(QString, json);

    MessageCapture capture;
    JobOutputData output;
    // Each row goes to all three record types, so a type also meets keys and shapes meant for the
    // others.
    QVERIFY(output.fromJSON(QJsonDocument::fromJson(json.toUtf8()).toVariant()));
    // The result is dropped on purpose of the check: it is enough that a record filled from odd
    // input can still be written.
    output.toJSON(0);
    JobOutputLocationData location;
    QVERIFY(location.fromJSON(QJsonDocument::fromJson(json.toUtf8()).toVariant()));
    JobOutputClipData clip;
    QVERIFY(clip.fromJSON(QJsonDocument::fromJson(json.toUtf8()).toVariant()));
}

// This main() creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestJobOutputs)
#include "tst_joboutputs.moc"
