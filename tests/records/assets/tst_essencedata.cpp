/*
 * Checks how a VideoEssenceData record is written to JSON and read back, which changes leave dirty
 * marks, and how its fields turn into encodings, timecodes and frame formats. fullEssence()
 * supplies a filled DV record for the tests of whole forms, reading and detaching, while the
 * setter tests start from an empty record so that they control its marks themselves. Whole forms
 * are compared with golden files, single rules with direct values. Where warnings are compared, a
 * MessageCapture has to exist before the call that raises them.
 */
#include "records/assets/VideoEssenceData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

const Media::FrameRate pal(25, 1, false);
// Version prefix, colon and 32 hex digits, 34 bytes in all. A shorter text such as "2:short" does
// not count as naming a file, so a new value here must keep this shape.
const QByteArray hashText("2:0123456789abcdef0123456789abcdef");

// The constructor takes no file ID, so it is set afterwards. Passing -1 gives a file that is not
// in the database and can be named by its hash alone.
FileLocationData mxfLocation(int fileId, const QByteArray &hash)
{
    FileData file(Util::FileType::fromSuffix(QStringLiteral("mxf")), 2048, hash, QDateTime(), QDateTime(), false);
    file.setFileID(fileId);
    return FileLocationData(file);
}

// The setters leave dirty marks behind, because the essence ID is set before the others. A test
// that looks at marks calls clearDirty() on the result first.
VideoEssenceData fullEssence()
{
    VideoEssenceData essence;
    essence.setEssenceID(3);
    essence.setFileLocationData(mxfLocation(5, hashText));
    essence.setClipID(7);
    essence.setChannel(0);
    essence.setTrack(1);
    // Sets size, data rate and dominance along with the encoding, and touches the aspect ratio
    // too. The 16:9 below therefore has to come after this call.
    essence.setEncodingAndSize(Media::VideoEncoding::dv25PalPro());
    essence.setVideoCodec(QStringLiteral("DVCPRO"));
    essence.setFourCC(Media::FourCC("dvpp"));
    essence.setFrameRate(pal);
    essence.setDisplayAspectRatio(Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    essence.setTimecodeStart(Media::Timecode(10, 0, 0, 0, pal));
    // Needs the start timecode, so it must follow it. The count includes the first frame: 250
    // frames at 25 per second from 10:00:00:00 end at 10:00:09:24, not at 10:00:10:00.
    essence.setTimecodeEndFromFrameCount(250);
    essence.setGOPLength(1);
    return essence;
}

QVariant readJSON(const char *text)
{
    return JSON::JSONToVariant(QByteArray(text));
}

} // namespace

// Qt Test runs the private slots in the order declared. They share no record, so one can be added,
// moved or run alone without affecting the rest.
class TestEssenceData : public QObject
{
    Q_OBJECT

private slots:
    void newEssenceFullForm();
    void fullForm();
    void fileKeyNeedsAFileToName();
    void roundTripThroughText();
    void readingRules();

    void idAndTrackSetters();
    void frameRateGoesToTheTimecodes();
    void endFromFrameCount();
    void storingEncodings();
    void resolvingTheEncoding();
    void formatAndPeriod();
    void detaching();
};

void TestEssenceData::newEssenceFullForm()
{
    MessageCapture capture;
    QCOMPARE_GOLDEN(VideoEssenceData().toJSON(0), "records/assets/golden/videoessence-new.json");
    // The empty hash is asked whether it names a file.
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Qorm::Hash::fromVersionedString: invalid string: \"\"")});
}

void TestEssenceData::fullForm()
{
    const VideoEssenceData essence = fullEssence();
    QCOMPARE_GOLDEN(essence.toJSON(0), "records/assets/golden/videoessence-full.json");
    // No essence filters by marks (the file's own form does).
    QVariantMap dirty = essence.toJSON(SystemData::DirtyOnly).toMap();
    QVariantMap full = essence.toJSON(0).toMap();
    // take() also removes the file from the dirty form, so that what remains can be compared with
    // the full form. The outer "file" is the location record, the inner one the file itself. No
    // "asset" key is expected here, although a FileData asked directly for DirtyOnly writes one.
    QCOMPARE(dirty.take(QStringLiteral("file")).toMap().value(QStringLiteral("file")).toMap().keys(),
        QStringList {QStringLiteral("file_id")});
    full.remove(QStringLiteral("file"));
    QCOMPARE(dirty, full);
    QVERIFY(!essence.toJSON(SystemData::NoFile).toMap().contains(QStringLiteral("file")));
}

void TestEssenceData::fileKeyNeedsAFileToName()
{
    MessageCapture capture;
    // A file that is not in the database, named by its hash alone.
    VideoEssenceData essence;
    essence.setFileLocationData(mxfLocation(-1, hashText));
    QVERIFY(essence.toJSON(0).toMap().contains(QStringLiteral("file")));
    // With ID -1 and a hash that cannot be parsed nothing identifies the file, so the key is
    // dropped. The ID set next is enough to bring it back, even with the bad hash still in place.
    essence.fileData().setHash("2:short");
    QVERIFY(!essence.toJSON(0).toMap().contains(QStringLiteral("file")));
    essence.fileData().setFileID(5);
    QVERIFY(essence.toJSON(0).toMap().contains(QStringLiteral("file")));
}

void TestEssenceData::roundTripThroughText()
{
    const VideoEssenceData essence = fullEssence();
    VideoEssenceData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(essence.toJSON(0)))));
    // Equal text alone would not show a value that both forms lose, so a few fields are compared
    // directly as well.
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0)), JSON::VariantToJSON(essence.toJSON(0)));
    QCOMPARE(read.fileData().hash(), hashText);
    QCOMPARE(read.timecodeEnd(), Media::Timecode(10, 0, 9, 24, pal));
    QCOMPARE(read.dominance(), Media::FrameFormat::DominanceBottomFieldFirst);
    QVERIFY(!read.isDirty());
}

// Reading an empty map resets the fields to their defaults instead of leaving them alone, with the
// aspect ratio and the file's own fields as exceptions.
void TestEssenceData::readingRules()
{
    VideoEssenceData essence = fullEssence();
    QVERIFY(essence.fromJSON(QVariantMap()));
    QCOMPARE(essence.essenceID(), -1);
    // This is the essence's own link to the file and is reset. The ID inside fileData() is kept
    // separately and is still 5 below, so the two can differ after reading.
    QCOMPARE(essence.fileID(), -1);
    QCOMPARE(essence.clipID(), -1);
    QCOMPARE(essence.frameSize(), Media::FrameSize(0, 0)); // not the null size
    QVERIFY(essence.frameRate().isNull());
    QVERIFY(essence.timecodeStart().isNull());
    QCOMPARE(essence.dataRate(), -1);
    QCOMPARE(essence.encodingID(), 0);
    QCOMPARE(essence.dominance(), Media::FrameFormat::DominanceUndefined);
    // Read only when present.
    QCOMPARE(essence.displayAspectRatio(), Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    QCOMPARE(essence.fileData().fileID(), 5);

    // Zero, a negative number and null all end as 0, the value for no encoding.
    for (const char *json : {R"({"encoding_id": 0})", R"({"encoding_id": -5})", R"({"encoding_id": null})"}) {
        essence.fromJSON(readJSON(json));
        QCOMPARE(essence.encodingID(), 0);
    }
    // An ID that is not a number reads as -1, just like an absent one, and does not make reading
    // fail.
    QVERIFY(essence.fromJSON(readJSON(R"({"essence_id": "x", "aspect_ratio": "4:3", "file": {}})")));
    QCOMPARE(essence.essenceID(), -1);
    QCOMPARE(essence.displayAspectRatio(), Media::AspectRatio(4, 3, Media::AspectRatio::Display));
    QCOMPARE(essence.fileData().fileID(), 5); // an empty "file" keeps the file's own fields

    MessageCapture capture;
    // "many" cannot become the declared int. The failure starts in the asset and has to come up
    // through the file and its location to the essence's result.
    QVERIFY(!essence.fromJSON(
        readJSON(R"({"file": {"file": {"asset": {"custom": {"take": "many"}, "customtypes": {"take": "int"}}}}})")));
}

void TestEssenceData::idAndTrackSetters()
{
    // Without an essence ID, channel and track are stored but not marked. Once the ID is set, the
    // same setters mark their fields; setting the ID itself leaves no mark.
    VideoEssenceData essence;
    essence.setChannel(2);
    essence.setTrack(3);
    QCOMPARE(essence.channel(), 2);
    QCOMPARE(essence.track(), 3);
    QVERIFY(!essence.isDirty());
    essence.setEssenceID(9);
    essence.setChannel(4);
    essence.setTrack(5);
    essence.setFileID(6);
    essence.setClipID(7);
    QCOMPARE(essence.dirty(), (QSet<int> {EssenceChannel, EssenceTrack, EssenceFileId, EssenceClipId}));
    essence.clearDirty();
    // Takes over the file's ID as the essence's own link, here 8, without marking it, unlike
    // setFileID() above.
    essence.setFileLocationData(mxfLocation(8, hashText));
    QCOMPARE(essence.fileID(), 8);
    essence.setFrameSize(Media::FrameSize(10, 10));
    essence.setDominance(Media::FrameFormat::DominanceProgressive);
    essence.setIsImageSequence(true);
    essence.setLegacyCodecName(QStringLiteral("x"));
    essence.setEncodingID(Media::VideoEncoding::dv25PalPro().intId());
    QVERIFY(!essence.isDirty());
    // No ratio was set, and a 10 by 10 frame does not give 4:3, so the size is not where this
    // value comes from.
    QCOMPARE(essence.displayAspectRatio().toString(), QStringLiteral("4:3"));
}

void TestEssenceData::frameRateGoesToTheTimecodes()
{
    VideoEssenceData essence;
    essence.setFrameRate(pal);
    essence.setTimecodeStart(Media::Timecode(1, 0, 0, 0, pal));
    essence.clearDirty();
    essence.setFrameRate(pal);
    QVERIFY(!essence.isDirty());
    const Media::FrameRate ntsc(30000, 1001, true);
    // The new rate is passed on to the start timecode, which keeps its digits: 01:00:00:00 stays
    // 01:00:00:00 and is not converted to the same moment in time.
    essence.setFrameRate(ntsc);
    QVERIFY(essence.isDirty(VideoEssenceFrameRate));
    QCOMPARE(essence.timecodeStart().frameRate(), ntsc);
    QCOMPARE(
        essence.timecodeStart().toString(Media::Timecode::FormatWithRate), QStringLiteral("01:00:00:00:30000/1001"));
}

void TestEssenceData::endFromFrameCount()
{
    VideoEssenceData essence;
    MessageCapture capture;
    essence.setTimecodeEndFromFrameCount(10);
    QVERIFY(essence.timecodeEnd().isNull());
    essence.setTimecodeStart(Media::Timecode(23, 59, 59, 24, pal));
    essence.setTimecodeEndFromFrameCount(0);
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("VideoEssenceData::setTimecodeEndFromFrameCount: no start timecode is set"),
            QStringLiteral("VideoEssenceData::setTimecodeEndFromFrameCount: zero or negative frame count")}));
    essence.clearDirty();
    // The end is inclusive, so a length of one frame ends on the frame where it starts.
    essence.setTimecodeEndFromFrameCount(1);
    QCOMPARE(essence.timecodeEnd(), essence.timecodeStart());
    QVERIFY(essence.isDirty(VideoEssenceTimecodeEnd));
    // Frame 1 is 23:59:59:24, frame 2 is 00:00:00:00 and frame 3 is 00:00:00:01.
    essence.setTimecodeEndFromFrameCount(3); // wraps round midnight
    QCOMPARE(essence.timecodeEnd(), Media::Timecode(0, 0, 0, 1, pal));
}

void TestEssenceData::storingEncodings()
{
    VideoEssenceData essence;
    essence.setFrameSize(Media::FrameSize(1, 1));
    essence.clearDirty();
    MessageCapture capture;
    // H.264 alone gives no frame size and is refused as a whole: the 1 by 1 size stays and nothing
    // is marked.
    essence.setEncodingAndSize(Media::VideoEncoding::h264());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith(
        QStringLiteral("VideoEssenceData::setEncodingAndSize: won't set incomplete encoding:")));
    QCOMPARE(essence.frameSize(), Media::FrameSize(1, 1));
    QVERIFY(!essence.isDirty());

    const Media::VideoEncoding dv = Media::VideoEncoding::dv25PalPro();
    essence.setEncodingAndSize(dv);
    QCOMPARE(essence.encodingID(), dv.intId());
    QCOMPARE(essence.frameSize(), Media::FrameSize(720, 576));
    QCOMPARE(essence.dataRate(), 25000);
    QCOMPARE(essence.dominance(), Media::FrameFormat::DominanceBottomFieldFirst);
    const QSet<int> marks {
        VideoEssenceEncodingId, VideoEssenceWidth, VideoEssenceHeight, VideoEssenceAspectRatio, VideoEssenceDominance};
    QCOMPARE(essence.dirty(), marks + QSet<int> {VideoEssenceDataRate});
    essence.clearDirty();
    // Storing the same encoding again still marks these five fields. The data rate is marked on a
    // change, so it is missing the second time.
    essence.setEncodingAndSize(dv);
    QCOMPARE(essence.dirty(), marks);

    // A null encoding is not refused as incomplete; it clears the encoding and the size.
    essence.setEncodingAndSize(Media::VideoEncoding());
    QCOMPARE(essence.encodingID(), 0);
    QCOMPARE(essence.frameSize(), Media::FrameSize());
}

void TestEssenceData::resolvingTheEncoding()
{
    VideoEssenceData essence;
    essence.setVideoCodec(QStringLiteral("DVCPRO"));
    essence.setFourCC(Media::FourCC("dvpp"));
    // Codec name and FourCC do not lead to an encoding without an encoding ID.
    QVERIFY(essence.encoding().isNull());

    essence.setEncodingID(Media::VideoEncoding::dv25PalPro().intId());
    essence.setDisplayAspectRatio(Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    const Media::VideoEncoding dv = essence.encoding();
    QCOMPARE(dv.intId(), Media::VideoEncoding::dv25PalPro().intId());
    QCOMPARE(dv.displayAspectRatio().value(), Media::AspectRatio(16, 9, Media::AspectRatio::Display));

    MessageCapture capture;
    essence.setEncodingID(Media::VideoEncoding::h264().intId());
    QVERIFY(essence.encoding().isNull()); // needs a size
    QCOMPARE(capture.warnings().size(), 1);
    // The stored encoding ID is only part of what H.264 needs; size and dominance come from the
    // record's own fields when encoding() is called.
    essence.setFrameSize(Media::FrameSize(1920, 1080));
    essence.setDominance(Media::FrameFormat::DominanceTopFieldFirst);
    const Media::VideoEncoding h264 = essence.encoding();
    QVERIFY(h264.isComplete());
    QCOMPARE(h264.displaySize(), Media::FrameSize(1920, 1080));
    QCOMPARE(h264.dominance().value(), Media::FrameFormat::DominanceTopFieldFirst);
}

void TestEssenceData::formatAndPeriod()
{
    const VideoEssenceData essence = fullEssence();
    const Media::FrameFormat format = essence.frameFormat();
    QCOMPARE(format.size(), Media::FrameSize(720, 576));
    QCOMPARE(format.frameRate(), pal);
    QCOMPARE(format.dominance(), Media::FrameFormat::DominanceBottomFieldFirst);
    // Both ends count: 9 seconds of 25 frames, plus 24, plus 1, make 250.
    QCOMPARE(essence.timecodePeriod().totalInclusiveFrames(), 250);
    QCOMPARE(VideoEssenceData().timecodePeriod(), Media::TimecodePeriod());
}

void TestEssenceData::detaching()
{
    VideoEssenceData essence = fullEssence();
    essence.clearDirty();
    // Resets the essence, file and clip IDs and the ID inside the file, but keeps content such as
    // the track. The marks were cleared before, so the last check shows that detaching adds none.
    essence.detachFromDatabase();
    QCOMPARE(essence.essenceID(), -1);
    QCOMPARE(essence.fileID(), -1);
    QCOMPARE(essence.clipID(), -1);
    QCOMPARE(essence.fileData().fileID(), -1);
    QCOMPARE(essence.track(), 1);
    QVERIFY(!essence.isDirty());

    QString text;
    QDebug(&text) << essence;
    QVERIFY(text.startsWith(QStringLiteral("VideoEssenceData(")));
    QVERIFY(text.contains(QStringLiteral("EssenceID: -1")));
}

QTEST_GUILESS_MAIN(TestEssenceData)
#include "tst_essencedata.moc"
