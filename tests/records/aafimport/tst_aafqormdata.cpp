/*
 * Drives AafQormData and its nested records through JSON and through direct calls, and checks what
 * comes out. Most model tests build a model by hand or from JSON text, run one operation, then
 * inspect the lists, the pointers between records and the captured log lines. A clip travels in
 * JSON as its source mob id, and reading turns that text back into a pointer into the same model's
 * clip list. References held in clipRef are a separate matter, settled by a later call to
 * resolveRefs. A MessageCapture has to exist before the call whose messages it is to see.
 */
#include "MessageCapture.h"

#include "records/aafimport/AafQormData.h"
#include "util/json/JSON.h"

#include <QtTest>

#include <memory>

using AafImport::AafQormData;
using Clip = AafQormData::AafQormClip;
using Track = AafQormData::AafQormTrack;
using SubClip = AafQormData::AafQormSubClip;
using Marker = AafQormData::AafQormMarker;
using Component = AafQormData::AafSeqComponent;
using Sequence = AafQormData::AafSeqComponents;

namespace {

// The way the reply comes: JSON text, decoded into a map.
QVariantMap throughText(const QVariantMap &json)
{
    // A map handed over directly would keep the C++ types that toJSON put into it. Going through
    // text leaves just what JSON can express, so a value that survives here also survives a real
    // reply.
    return JSON::JSONToVariant(JSON::VariantToJSON(json)).toMap();
}

// The result of fromJSON is dropped, so a test that cares about it must call fromJSON itself.
// Clips and subclips are reached through raw pointers, so the returned model has to outlive every
// pointer taken from it. Text whose top level is not an object becomes an empty map.
std::unique_ptr<AafQormData> read(const QByteArray &text)
{
    auto model = std::make_unique<AafQormData>();
    model->fromJSON(JSON::JSONToVariant(text).toMap());
    return model;
}

// Returns a bare pointer for the caller to hand to a model. The two ids differ on purpose: lookups
// from JSON go by the source mob id, while addSubClip compares the mob id. The name is derived, so
// "mob-1" gives "mob-1 name".
Clip *newClip(const QString &mobId, const QString &sourceMobId)
{
    auto *clip = new Clip;
    clip->mobId = mobId;
    clip->sourceMobId = sourceMobId;
    clip->name = mobId + QStringLiteral(" name");
    return clip;
}

// With the defaults the subclip is an extent without clip or reference, which is what the
// containment test compares. The caller owns the result until a list or a model takes it.
SubClip *newSubClip(qint64 start, qint64 length, Clip *clip = nullptr, const QString &clipRef = QString())
{
    auto *subClip = new SubClip;
    subClip->startTime = start;
    subClip->length = length;
    subClip->clip = clip;
    subClip->clipRef = clipRef;
    return subClip;
}

} // namespace

class TestAafQormData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in order of declaration. A slot ending in _data is not a test
    // itself; it fills the table for the slot with the same stem, which then runs once per row.
    void emptyModel();
    void wholeModelRoundTrip();
    void trackEditRate_data();
    void trackEditRate();
    void markerForms_data();
    void markerForms();
    void clipReferences_data();
    void clipReferences();
    void clipMetadataAndTracksAdd();
    void integersReadAs64Bit();
    void resolveRefsTakesEveryMatch();
    void resolveRefsWithoutWork();
    void addSubClip_data();
    void addSubClip();
    void createSequenceKeepsExisting();
    void componentContainment();
    void rereadReplacesListsAndSequences();
    void readingNeverRejects();
};

// Fixes what a model reports when no key was present, including a lookup of markers under a key
// that does not exist, which gives an empty list.
void TestAafQormData::emptyModel()
{
    const auto model = read("{}");
    QVERIFY(model->getClips().isEmpty());
    QVERIFY(model->getSubClips().isEmpty());
    QVERIFY(model->getSequences().isEmpty());
    QVERIFY(model->getAllMarkers().isEmpty());
    QVERIFY(model->getMarkers("absent").isEmpty());
    // Without an "editrate" key the rate is -1/-1, and it is written out in that form too rather
    // than being left out.
    QCOMPARE(model->getEditRate(), Media::FrameRate(-1, -1, false));
    const QVariantMap json = model->toJSON();
    QCOMPARE(json.value("editrate").toString(), QStringLiteral("-1/-1"));
    // Converting to a list and taking its size accepts an empty list and an absent key alike; the
    // test does not tell the two apart.
    for (const char *key : {"clips", "subclips"})
        QCOMPARE(json.value(key).toList().size(), 0);
    for (const char *key : {"markers", "sequences"})
        QCOMPARE(json.value(key).toMap().size(), 0);
}

// Fills every part of the model, sends it through text and compares twice: first the written
// forms, then single records and pointers, because equal JSON alone would not show that references
// lead into the new model.
void TestAafQormData::wholeModelRoundTrip()
{
    AafQormData built;
    built.setEditRate(Media::FrameRate(30000, 1001, false));
    Clip *clip = newClip("mob-1", "src-1");
    clip->metadata.insert("Tape", "T1");
    clip->comments.insert("note", 3);
    auto *track = new Track;
    track->length = 1200;
    track->editRate = Rational(48000, 1, false);
    track->locators = QStringList {"loc a", "loc b"};
    track->slotId = 2;
    clip->tracks.append(track);
    built.appendClip(clip);
    built.appendClip(newClip("mob-2", "src-2"));
    // True means the model took the subclip and now owns it. The pointer must not be deleted here.
    QVERIFY(built.addSubClip(newSubClip(10, 50, clip, "ref-a")));
    Sequence *sequence = built.createSequence("seq-1", "Edit");
    auto *component = new Component;
    component->clips.append(newSubClip(0, 25, built.getClips().at(1)));
    // Carries a reference but no clip, although a top-level subclip with the same "ref-a" exists.
    // The check after reading depends on this.
    component->clips.append(newSubClip(25, 5, nullptr, "ref-a"));
    sequence->components.append(component);
    auto *marker = new Marker;
    marker->user = "ada";
    marker->name = "cut";
    marker->comment = "here";
    marker->position = 42;
    marker->color = QColor("#ff0000");
    built.appendMarker("src-1", marker);
    // A marker left at its defaults, stored under a sequence key instead of a source mob id, so
    // unset fields take part in the round trip as well.
    built.appendMarker("seq-1", new Marker);

    AafQormData reread;
    QVERIFY(reread.fromJSON(throughText(built.toJSON())));
    QCOMPARE(reread.toJSON(), built.toJSON());
    QCOMPARE(reread.getEditRate(), built.getEditRate());
    QCOMPARE(reread.getClips().size(), 2);
    QCOMPARE(*reread.getClips().at(0)->tracks.at(0), *track);
    // Compares addresses, not contents: the subclip has to point at the clip object inside the
    // reread model, found again by "src-1".
    QCOMPARE(reread.getSubClips().at(0)->clip, reread.getClips().at(0));
    const Component *readComponent = reread.getSequences().value("seq-1")->components.at(0);
    QCOMPARE(readComponent->clips.at(0)->clip, reread.getClips().at(1));
    // Reading does not follow clipRef. The clip stays null until resolveRefs is called, even
    // though "ref-a" could be matched already.
    QCOMPARE(readComponent->clips.at(1)->clip, nullptr);
    QCOMPARE(*reread.getMarkers("src-1").at(0), *marker);
    // Checked separately, so the test does not rely on the name being part of what marker equality
    // compares.
    QCOMPARE(reread.getMarkers("src-1").at(0)->name, QStringLiteral("cut"));
}

// The rate is a pair of numerator and denominator. Rows with warns set expect 7/3, the value the
// track held before reading, so a refused pair shows up as an unchanged rate.
void TestAafQormData::trackEditRate_data()
{
    QTest::addColumn<QByteArray>("editRate");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<bool>("warns");
    // Divided by the common factor 2: 50/2 becomes 25/1.
    QTest::newRow("reduced") << QByteArray(R"(["50","2"])") << 25 << 1 << false;
    QTest::newRow("kept when already reduced") << QByteArray(R"(["30000","1001"])") << 30000 << 1001 << false;
    // Zero over zero counts as zero and is stored as 0/1 without a warning, while a nonzero count
    // over zero, in the last row, is refused.
    QTest::newRow("zero over zero") << QByteArray(R"(["0","0"])") << 0 << 1 << false;
    // The denominator is kept positive: 50/-2 becomes -25/1.
    QTest::newRow("sign to numerator") << QByteArray(R"(["50","-2"])") << -25 << 1 << false;
    QTest::newRow("numbers as JSON numbers") << QByteArray("[48000,1]") << 48000 << 1 << false;
    // Text that is not a number converts to 0, so the pair is read as 0/5 and reduced to 0/1. The
    // pair has two entries, hence no warning.
    QTest::newRow("text no number is 0") << QByteArray(R"(["x","5"])") << 0 << 1 << false;
    QTest::newRow("one entry keeps rate") << QByteArray(R"(["25"])") << 7 << 3 << true;
    QTest::newRow("three entries keep rate") << QByteArray(R"(["25","1","1"])") << 7 << 3 << true;
    QTest::newRow("not a list keeps rate") << QByteArray("{}") << 7 << 3 << true;
    QTest::newRow("count over zero keeps rate") << QByteArray(R"(["5","0"])") << 7 << 3 << true;
}

void TestAafQormData::trackEditRate()
{
    QFETCH(QByteArray, editRate);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(bool, warns);
    Track track;
    // A starting rate that no accepted row produces. With a default rate, a refused value could
    // not be told from one that was read.
    track.editRate = Rational(7, 3, false);
    MessageCapture capture;
    // The row's bytes are spliced in unquoted, so each must be valid JSON by itself. fromJSON
    // returns true in the refused rows too; the warning is the sign that the rate was not taken.
    QVERIFY(track.fromJSON(JSON::JSONToVariant(R"({"editrate":)" + editRate + R"(,"slotid":4,"length":9})").toMap()));
    QCOMPARE(track.editRate.numerator(), numerator);
    QCOMPARE(track.editRate.denominator(), denominator);
    QCOMPARE(capture.contains("Problem serialising AafQormTrack"), warns);
    // The other keys are read either way.
    QCOMPARE(track.slotId, 4u);
    QCOMPARE(track.length, 9);
}

// The written form is compared byte for byte. That works because a QVariantMap is ordered by key,
// so the keys come out alphabetically whatever order toJSON inserts them in.
void TestAafQormData::markerForms_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("everything") << "ada"
                                << "cut" << QColor(0, 255, 0)
                                << QByteArray(
                                       R"({"color":"#00ff00","comment":"c","name":"cut","position":7,"user":"ada"})");
    // User and name differ when empty: an empty user is still written, as null, whereas an empty
    // name drops its key.
    QTest::newRow("no user writes null")
        << ""
        << "cut" << QColor(0, 255, 0)
        << QByteArray(R"({"color":"#00ff00","comment":"c","name":"cut","position":7,"user":null})");
    QTest::newRow("no name leaves the key out")
        << "ada"
        << "" << QColor(0, 255, 0) << QByteArray(R"({"color":"#00ff00","comment":"c","position":7,"user":"ada"})");
    QTest::newRow("no colour writes null")
        << "ada"
        << "cut" << QColor() << QByteArray(R"({"color":null,"comment":"c","name":"cut","position":7,"user":"ada"})");
}

void TestAafQormData::markerForms()
{
    QFETCH(QString, user);
    QFETCH(QString, name);
    QFETCH(QColor, color);
    QFETCH(QByteArray, written);
    Marker marker;
    marker.user = user;
    marker.name = name;
    marker.comment = "c";
    marker.position = 7;
    marker.color = color;
    QCOMPARE(JSON::VariantToJSON(marker.toJSON()), written);
    Marker reread;
    // Starts from a valid colour so that a null in the JSON has to clear it. If reading skipped
    // null, blue would remain and the row without a colour would fail.
    reread.color = Qt::blue;
    QVERIFY(reread.fromJSON(throughText(marker.toJSON())));
    QCOMPARE(reread, marker);
    // In the row without a user the text went out as null. QString compares a null and an empty
    // string as equal, so this holds whichever of the two reading produces.
    QCOMPARE(reread.user, user);
    QCOMPARE(reread.name, name);
    QCOMPARE(reread.color.isValid(), color.isValid());
}

// The index points into the four clips of the JSON below, m0 to m3. Both m0 and m1 have "src-a",
// and the earlier one wins, so the expected index is 0 and not 1.
void TestAafQormData::clipReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("clipIndex"); // -1: none
    QTest::newRow("first of two with the source mob id") << "src-a" << 0;
    QTest::newRow("other source mob id") << "src-b" << 2;
    QTest::newRow("empty text finds the clip without one") << "" << 3;
    QTest::newRow("case matters") << "SRC-A" << -1;
    QTest::newRow("unknown") << "nowhere" << -1;
}

void TestAafQormData::clipReferences()
{
    QFETCH(QString, reference);
    QFETCH(int, clipIndex);
    const QByteArray text = R"({"clips":[{"mobid":"m0","sourcemobid":"src-a"},{"mobid":"m1","sourcemobid":"src-a"},)"
                            R"({"mobid":"m2","sourcemobid":"src-b"},{"mobid":"m3"}],)"
                            R"("subclips":[{"starttime":1,"length":2,"clip":")"
        + reference.toUtf8() + R"("}]})";
    MessageCapture capture;
    const auto model = read(text);
    // value(0) gives a null pointer when the list is empty, which the next check reports as a
    // failure; at(0) would stop the whole run instead.
    const SubClip *subClip = model->getSubClips().value(0);
    QVERIFY(subClip);
    QCOMPARE(subClip->clip, clipIndex < 0 ? nullptr : model->getClips().at(clipIndex));
    // A reference that matches no clip leaves the pointer null in silence. Callers have to test
    // the pointer, since no log line tells them.
    QVERIFY(capture.warnings().isEmpty());
}

// Reading into a filled clip merges rather than replaces: metadata keys overwrite one by one and
// tracks are appended. A caller wanting just the new values needs a fresh clip.
void TestAafQormData::clipMetadataAndTracksAdd()
{
    Clip clip;
    clip.metadata.insert("kept", "yes");
    clip.metadata.insert("Tape", "old");
    clip.tracks.append(new Track);
    QVERIFY(clip.fromJSON(JSON::JSONToVariant(
        QByteArray(
            R"({"metadata":{"Tape":"T2","Reel":12,"Rate":2.5,"Gone":null},"tracks":[{"slotid":3},{"slotid":4}]})"))
                              .toMap()));
    // "kept" is not in the JSON and survives, "Tape" is overwritten, and the other values are
    // turned into text: 12 to "12", 2.5 to "2.5", null to an empty string that still occupies its
    // key.
    const QMap<QString, QString> expected {
        {"kept", "yes"}, {"Tape", "T2"}, {"Reel", "12"}, {"Rate", "2.5"}, {"Gone", ""}};
    QCOMPARE(clip.metadata, expected);
    // One track from before plus two that were read. The old one stays at index 0 with slot 0, and
    // the new ones follow in JSON order.
    QCOMPARE(clip.tracks.size(), 3);
    QCOMPARE(clip.tracks.at(0)->slotId, 0u);
    QCOMPARE(clip.tracks.at(2)->slotId, 4u);
    QCOMPARE(clip.tracks.at(1)->editRate, Rational());
    // Comments go out only when there are some.
    QVERIFY(!clip.toJSON().contains("comments"));
}

// 5000000000 lies above the 32-bit range; cut to 32 bits it would come back as 705032704. Negative
// values are included because lengths and positions are signed.
void TestAafQormData::integersReadAs64Bit()
{
    Track track;
    track.length = 5000000000;
    Track trackBack;
    trackBack.fromJSON(throughText(track.toJSON()));
    QCOMPARE(trackBack.length, Q_INT64_C(5000000000));

    SubClip subClip;
    subClip.startTime = 5000000000;
    subClip.length = -20;
    SubClip subClipBack;
    // The second argument may be null here because this subclip names no clip.
    subClipBack.fromJSON(throughText(subClip.toJSON()), nullptr);
    QCOMPARE(subClipBack.startTime, Q_INT64_C(5000000000));
    QCOMPARE(subClipBack.length, -20);

    Marker marker;
    marker.position = -5000000000;
    Marker markerBack;
    markerBack.fromJSON(throughText(marker.toJSON()));
    QCOMPARE(markerBack.position, Q_INT64_C(-5000000000));
}

// Two top-level subclips share reference "A". A sequence subclip without a clip is combined with
// both: start and length each become the largest value seen, while clip and name come from the
// last match.
void TestAafQormData::resolveRefsTakesEveryMatch()
{
    AafQormData model;
    Clip *first = newClip("m1", "s1");
    Clip *second = newClip("m2", "s2");
    model.appendClip(first);
    model.appendClip(second);
    SubClip *topX = newSubClip(10, 50, first, "A");
    topX->name = "x";
    SubClip *topY = newSubClip(4, 80, second, "A");
    topY->name = "y";
    // Put straight into the list, so the comparison in addSubClip plays no part. The "B" entry has
    // huge numbers that would show at once if it were matched by mistake.
    model.subClips << topX << topY << newSubClip(99, 999, first, "B");
    auto *component = new Component;
    SubClip *small = newSubClip(1, 1, nullptr, "A");
    SubClip *large = newSubClip(20, 100, nullptr, "A");
    // Already has a clip, so it must be skipped although its reference "A" would match twice.
    SubClip *bound = newSubClip(0, 5, first, "A");
    SubClip *unmatched = newSubClip(0, 5, nullptr, "C");
    component->clips << small << large << bound << unmatched;
    model.createSequence("seq", "Edit")->components.append(component);

    MessageCapture capture;
    model.resolveRefs();
    for (const SubClip *resolved : {small, large}) {
        QCOMPARE(resolved->refCount, 2);
        QCOMPARE(resolved->clip, second);
        QCOMPARE(resolved->name, QStringLiteral("y"));
    }
    // The start is the largest of 1, 10 and 4, the length the largest of 1, 50 and 80. The result
    // therefore mixes the start of topX with the length of topY.
    QCOMPARE(small->startTime, 10);
    QCOMPARE(small->length, 80);
    // Here the subclip's own values win: 20 over 10 and 4, 100 over 50 and 80.
    QCOMPARE(large->startTime, 20);
    QCOMPARE(large->length, 100);
    QCOMPARE(bound->refCount, 0);
    QCOMPARE(unmatched->clip, nullptr);
    QCOMPARE(unmatched->refCount, 0);
    // One line for the sequence, counting the subclips without a clip and those it resolved.
    QCOMPARE(capture.debugs().size(), 1);
    QVERIFY(capture.contains("resolve seq: 2 of 3 subclips without a clip resolved"));
    // The top-level subclips are just sources; resolving leaves their counts and extents alone.
    QCOMPARE(topX->refCount, 0);
    QCOMPARE(topX->startTime, 10);
}

// Two cases with nothing to resolve: no sequence at all, then a sequence whose one subclip already
// has its clip. Both must be silent and leave the model as it was.
void TestAafQormData::resolveRefsWithoutWork()
{
    AafQormData model;
    model.appendClip(newClip("m1", "s1"));
    model.addSubClip(newSubClip(1, 2, nullptr, "A"));
    {
        // The inner scope ends this capture before createSequence runs, because that call logs a
        // line of its own. The second capture starts after it for the same reason.
        MessageCapture capture;
        model.resolveRefs();
        QVERIFY(capture.all().isEmpty());
    }
    auto *component = new Component;
    component->clips << newSubClip(0, 1, model.getClips().at(0), "A");
    model.createSequence("seq", "Edit")->components.append(component);
    const QVariantMap before = model.toJSON();
    MessageCapture capture;
    model.resolveRefs();
    QVERIFY(capture.all().isEmpty());
    QCOMPARE(model.toJSON(), before);
}

void TestAafQormData::addSubClip_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("mobId"); // empty: no clip
    QTest::addColumn<QString>("clipRef");
    QTest::addColumn<bool>("taken");
    // The reference expected afterwards on the subclip that was there first, not on the one being
    // added.
    QTest::addColumn<QString>("presentRef");
    // Present: start 10, length 20, clip of mob id "m1", no clip reference.
    QTest::newRow("same extent and mob id fills the reference") << 10 << 20 << "m1"
                                                                << "R" << false << "R";
    // Start and length agree and there is no mob id to compare, so this still counts as the same
    // subclip. Its empty reference leaves the present one empty.
    QTest::newRow("without a clip clips are not compared") << 10 << 20 << ""
                                                           << "" << false << "";
    QTest::newRow("other mob id is taken") << 10 << 20 << "m2"
                                           << "R" << true << "";
    QTest::newRow("other start is taken") << 11 << 20 << "m1"
                                          << "R" << true << "";
    QTest::newRow("other length is taken") << 10 << 21 << "m1"
                                           << "R" << true << "";
}

void TestAafQormData::addSubClip()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, mobId);
    QFETCH(QString, clipRef);
    QFETCH(bool, taken);
    QFETCH(QString, presentRef);
    AafQormData model;
    model.appendClip(newClip("m1", "s1"));
    model.appendClip(newClip("m2", "s2"));
    Clip *clip = mobId.isEmpty() ? nullptr : (mobId == "m1" ? model.getClips().at(0) : model.getClips().at(1));
    QVERIFY(model.addSubClip(newSubClip(10, 20, model.getClips().at(0))));
    // Held by a unique_ptr because a refused subclip stays with the caller. It is released after a
    // successful add; keeping it would delete the object twice.
    std::unique_ptr<SubClip> added(newSubClip(start, length, clip, clipRef));
    QCOMPARE(model.addSubClip(added.get()), taken);
    if (taken)
        added.release(); // the model owns it now
    QCOMPARE(model.getSubClips().size(), taken ? 2 : 1);
    QCOMPARE(model.getSubClips().at(0)->clipRef, presentRef);
}

// The key decides, not the name. A second call with the same key returns the existing object,
// ignores the new name and logs nothing.
void TestAafQormData::createSequenceKeepsExisting()
{
    AafQormData model;
    MessageCapture capture;
    Sequence *made = model.createSequence("k", "first");
    QCOMPARE(capture.debugs(), QStringList {"  new sequence for k first"});
    QCOMPARE(model.createSequence("k", "second"), made);
    QCOMPARE(made->name, QStringLiteral("first"));
    QCOMPARE(capture.debugs().size(), 1);
    QCOMPARE(model.getSequences().size(), 1);
}

// isEqual asks whether the left side contains the right side's clips, so it is not symmetric:
// {1+2, 3+4} covers {1+2} but not the reverse, and an empty component is covered by any of those
// tried here.
void TestAafQormData::componentContainment()
{
    Component both;
    both.clips << newSubClip(1, 2) << newSubClip(3, 4);
    Component onlyA;
    onlyA.clips << newSubClip(1, 2);
    Component none;
    QVERIFY(both.isEqual(&onlyA));
    QVERIFY(!onlyA.isEqual(&both));
    QVERIFY(both.isEqual(&none));
    QVERIFY(!none.isEqual(&onlyA));
    Sequence sequence;
    // A sequence without components finds nothing, not even an empty component, since there is no
    // component to compare with.
    QVERIFY(!sequence.hasSeq(&none));
    sequence.components << new Component;
    sequence.components.first()->clips << newSubClip(3, 4);
    QVERIFY(!sequence.hasSeq(&onlyA));
    sequence.components << new Component;
    sequence.components.last()->clips << newSubClip(1, 2);
    // One covering component is enough; the first one, holding 3+4, does not match and the second
    // does.
    QVERIFY(sequence.hasSeq(&onlyA));
}

void TestAafQormData::rereadReplacesListsAndSequences()
{
    // Reading into a filled model replaces what sits under a key (the sanitizers see the old
    // records go) and appends clips and subclips.
    const QByteArray text = R"({"clips":[{"sourcemobid":"s"}],"markers":{"s":[{"position":1},{"position":2}]},)"
                            R"("sequences":{"q":{"name":"one","sequencecomponents":[{"clips":[{"clip":"s"}]}]}},)"
                            R"("subclips":[{"clip":"s"}]})";
    AafQormData model;
    model.fromJSON(JSON::JSONToVariant(text).toMap());
    // The same text again: clips and subclips grow from one to two, while the two markers under
    // "s" and the sequence "q" are replaced and keep their counts.
    model.fromJSON(JSON::JSONToVariant(text).toMap());
    QCOMPARE(model.getClips().size(), 2);
    QCOMPARE(model.getSubClips().size(), 2);
    QCOMPARE(model.getMarkers("s").size(), 2);
    QCOMPARE(model.getSequences().size(), 1);
    // References still name the first clip of that source mob id.
    QCOMPARE(model.getSequences().value("q")->components.at(0)->clips.at(0)->clip, model.getClips().at(0));
}

void TestAafQormData::readingNeverRejects()
{
    // Values of other types give the conversions' empty results; nothing is refused.
    MessageCapture capture;
    // Each value has the wrong JSON type for its key. A text or a list where a map is expected
    // converts to something empty, so reading goes on with nothing under that key.
    const auto model = read(R"({"editrate":"25","clips":"none","markers":[1,2],"sequences":{"q":5},)"
                            R"("subclips":[null,{"starttime":"x","length":{}}]})");
    QCOMPARE(model->getEditRate(), Media::FrameRate());
    QVERIFY(model->getClips().isEmpty());
    QVERIFY(model->getAllMarkers().isEmpty());
    // The entry "q" still creates a sequence, although 5 holds nothing to fill it with. Likewise
    // the null subclip becomes a default one, which is why two are counted.
    QCOMPARE(model->getSequences().size(), 1);
    QCOMPARE(model->getSubClips().size(), 2);
    QCOMPARE(model->getSubClips().at(1)->startTime, 0);
    QVERIFY(capture.mentions("malformed"));
}

// Runs with a core application, so no display is needed. The moc include below it is required
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestAafQormData)
#include "tst_aafqormdata.moc"
