// P2 cards: detection, the clip ids and names of a card, the walk of a recording along its
// relations (with cycles and clips on cards that are not there), the per-file helpers and the
// device information.

#include "CardTrees.h"
#include "HostilePictures.h"
#include "MessageCapture.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/P2SpannedStructure.h"
#include "interchange/devices/P2Structure.h"
#include "interchange/devices/UnknownStructure.h"
#include "media/core/Timecode.h"
#include "media/encodings/VideoEncoding.h"
#include "util/images/UtilImage.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <QTemporaryDir>
#include <QtTest>

using CardTrees::P2Clip;

namespace {

// "clip:" with the stems of the clip's files, "spanned:" with its parts, "file:" with the path,
// each relative to the card->
QString describe(const StructureAssetPtr &asset, const QString &root)
{
    // Cutting the root off keeps the random name of the temporary folder out of the result, so
    // expected texts can be written as constants. With a root of /tmp/x, the file
    // /tmp/x/CONTENTS/VIDEO/0001AB.MXF becomes CONTENTS/VIDEO/0001AB.MXF.
    auto relative
        = [&](const StructureLocation &location) { return QDir(root).relativeFilePath(location.absolutePath()); };
    // The two casts decide the prefix, and an asset that is neither kind falls through to "file:".
    // The asset must not be null, since both casts would then yield null and the last line would
    // dereference it.
    if (auto *single = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
        QStringList paths {relative(single->video())};
        // Audio files add just their stem, so a clip with two of them reads
        // "clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01". Their order is kept, which makes it
        // part of what the tests compare.
        for (const StructureLocation &audio : single->audios())
            paths << QFileInfo(audio.absolutePath()).completeBaseName();
        return QStringLiteral("clip:") + paths.join(QLatin1Char('+'));
    }
    if (auto *spanned = dynamic_cast<SpannedClipStructureAsset *>(asset.data())) {
        QStringList parts;
        // Each part is described by the same function, so it carries its own "clip:" prefix. The
        // parts are joined with a space, which cardAssets relies on when it cuts a text down to
        // its first part.
        for (const StructureAssetPtr &part : spanned->clips())
            parts << describe(part, root);
        return QStringLiteral("spanned:") + parts.join(QLatin1Char(' '));
    }
    // The first location stands for the whole asset, so it must have at least one.
    return QStringLiteral("file:") + relative(asset->allLocations().first());
}

// Structures live shared on the heap: their own operations take references to themselves.
QExplicitlySharedDataPointer<P2Structure> p2(const QString &root)
{
    return QExplicitlySharedDataPointer<P2Structure>(new P2Structure(QDir(root)));
}

// The target of a relation in the order P2Clip::relations takes it: the clip name first, then the
// global id. Swapping the two would still compile, as both are strings.
QPair<QString, QString> ref(const QString &name, const QString &id)
{
    return {name, id};
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. The class has no members, so each test builds its own folders and none depends
// on another having run. Q_OBJECT in a .cpp file is why the moc output is included at the end.
class TestP2 : public QObject
{
    Q_OBJECT

private slots:
    void detection_data();
    void detection();
    void assetForLocation_data();
    void assetForLocation();
    void cardAssets();
    void clipIds();
    void nestedClipIds();
    void audioFiles();
    void clipNames_data();
    void clipNames();
    void metaDataAndProxy();
    void deviceInfo();
    void json();

    void clipDataEncodings_data();
    void clipDataEncodings();
    void clipDataTracksAndNames();
    void clipDataThumbnail_data();
    void clipDataThumbnail();
    void clipDataThumbnailFormats_data();
    void clipDataThumbnailFormats();
    void clipDataWithoutXml();
    void sidecarsDescribeTheirMedia();

    void joinRule();
    void spannedAcrossCards();
    void spannedOpenCount();
    void spannedJson();
};

void TestP2::detection_data()
{
    // Files are created with their folders, while the second column holds folders that stay empty.
    // The names and types of the columns must match the QFETCH lines in detection.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("type");

    // P2 without a video file reports no media, so the unknown structure wins.
    QTest::newRow("an empty VIDEO folder") << QStringList() << QStringList {"CONTENTS/VIDEO"} << "UnknownStructure";
    // This tree is the plain positive case: a video file below CONTENTS/VIDEO. The rows after it
    // take away the video file, change the case of the folder names or drop the CONTENTS level.
    QTest::newRow("a card") << QStringList {"CONTENTS/VIDEO/0001AB.MXF", "CONTENTS/CLIP/0001AB.XML"} << QStringList()
                            << "P2Structure";
    QTest::newRow("CLIP without VIDEO") << QStringList {"CONTENTS/CLIP/0001AB.XML"} << QStringList()
                                        << "UnknownStructure";
    // Folder names in small letters must be found too, even where the file system tells the two
    // spellings apart.
    QTest::newRow("copied to a case-sensitive disk")
        << QStringList {"contents/video/0001AB.MXF"} << QStringList() << "P2Structure";
    QTest::newRow("VIDEO at the root") << QStringList {"VIDEO/0001AB.MXF"} << QStringList() << "UnknownStructure";
}

void TestP2::detection()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, type);

    // The folder is deleted with all its files when the function returns, so a row can't see the
    // tree of the row before it.
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    for (const QString &folder : folders)
        QVERIFY(QDir(dir.path()).mkpath(folder));
    // The choice among the device types is compared by type name. For the empty VIDEO folder this
    // gives UnknownStructure, although the P2 type asked by itself below accepts the same folder.
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), type);
    // The type itself takes such a folder.
    if (folders.contains("CONTENTS/VIDEO"))
        QVERIFY(StructurePtr(P2DeviceType::instance()->tryTypeForDir(QDir(dir.path()))));
}

void TestP2::assetForLocation_data()
{
    // The layout names the tree that assetForLocation builds, and the location is relative to its
    // root. The expected text is in the form describe returns. The warnings are the beginnings of
    // messages, in the order in which they must arrive.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("warnings");

    // The question starts in the middle of the recording, at one audio file of the second clip,
    // and the answer must still be all three clips from the first on. The second clip has four
    // audio files, so a mix-up of audio between clips would show.
    QTest::newRow("a chain from its second clip's audio")
        << "chain"
        << "CONTENTS/AUDIO/0002CD01.MXF"
        << "spanned:clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01 "
           "clip:CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01+0002CD02+0002CD03 "
           "clip:CONTENTS/VIDEO/0003EF.MXF+0003EF00+0003EF01"
        << QStringList();
    // Without relations there is no Top to go to, hence the warning, and the rewind stays at the
    // clip itself. A recording of one clip comes back as a plain clip, not as a spanned asset with
    // one part.
    QTest::newRow("a clip alone") << "alone"
                                  << "CONTENTS/VIDEO/0009ZZ.MXF"
                                  << "clip:CONTENTS/VIDEO/0009ZZ.MXF+0009ZZ00+0009ZZ01"
                                  << QStringList {
                                         "P2Structure: no Top metadata file for \"0009ZZ\" Rewinding to start"};
    // Clip 0001AB is missing here. Looking up Top fails with the first warning, then the rewind
    // goes from 0003EF to 0002CD and fails on 0001AB once more, which gives the third. The
    // recording therefore starts at 0002CD, the earliest clip that is present.
    QTest::newRow("Top on a card not mounted: rewound through Previous")
        << "offcard"
        << "CONTENTS/VIDEO/0003EF.MXF"
        << "spanned:clip:CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01+0002CD02+0002CD03 "
           "clip:CONTENTS/VIDEO/0003EF.MXF+0003EF00+0003EF01"
        << QStringList {"P2Structure::getClip: no file name for clip \"0001AB\"",
               "P2Structure: no Top metadata file for \"0003EF\" Rewinding to start",
               "P2Structure::getClip: no file name for clip \"0001AB\""};
    // With no metadata the video can't be tied to a clip, so it comes back as a single file and
    // its audio files are left out. The asset is still not null, so the media stays reachable.
    QTest::newRow("no XML for the clip") << "noxml"
                                         << "CONTENTS/VIDEO/0009ZZ.MXF"
                                         << "file:CONTENTS/VIDEO/0009ZZ.MXF"
                                         << QStringList {"DeviceXML: didn't find clips xml file:",
                                                "P2Structure: no Top metadata file for \"0009ZZ\" Rewinding to start",
                                                "P2Structure: no metadata xml for \"0009ZZ\"",
                                                "P2Structure: no clips for"};
    // A clip without XML is not among the card's names, so the chain ends before it.
    QTest::newRow("a later clip without XML: the clips up to it stay")
        << "brokenchain"
        << "CONTENTS/VIDEO/0001AB.MXF"
        << "clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01"
        << QStringList {"P2Structure::getClip: no file name for clip \"0002CD\""};
    // Starting from audio must end in the same clip and the same single warning as starting from
    // the video.
    QTest::newRow("the same from an audio file")
        << "brokenchain"
        << "CONTENTS/AUDIO/0001AB00.MXF"
        << "clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01"
        << QStringList {"P2Structure::getClip: no file name for clip \"0002CD\""};
    // Next leads from 0001AB to 0002CD and back to 0001AB. The walk must stop there with a warning
    // and hold each clip once; without that check it would not end.
    QTest::newRow("a cycle of Next") << "cycle"
                                     << "CONTENTS/VIDEO/0001AB.MXF"
                                     << "spanned:clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01 "
                                        "clip:CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01"
                                     << QStringList {"P2Structure: clip relations form a cycle on"};
    // The rewind goes from 0002CD to 0001AB, whose Previous is 0002CD again, so it stops and
    // 0001AB becomes the start. The way forward then takes Next to 0002CD, which has no Next, so
    // there is one cycle warning and not two.
    QTest::newRow("a cycle of Previous without Top")
        << "backcycle"
        << "CONTENTS/VIDEO/0002CD.MXF"
        << "spanned:clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01 clip:CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01"
        << QStringList {"P2Structure: no Top metadata file for \"0002CD\" Rewinding to start",
               "P2Structure: clip relations form a cycle on"};
    // The shortest cycle: the first step already leads to a clip that was visited. One clip is
    // left, so the result is a plain clip.
    QTest::newRow("a clip naming itself Next") << "self"
                                               << "CONTENTS/VIDEO/0009ZZ.MXF"
                                               << "clip:CONTENTS/VIDEO/0009ZZ.MXF+0009ZZ00+0009ZZ01"
                                               << QStringList {"P2Structure: clip relations form a cycle on"};
    // The sidecar belongs to a clip by name, but asking for it gives the sidecar alone and no
    // warning.
    QTest::newRow("the clip XML is a file") << "alone"
                                            << "CONTENTS/CLIP/0009ZZ.XML"
                                            << "file:CONTENTS/CLIP/0009ZZ.XML" << QStringList();
    // The suffix and the stem fit the clip 0009ZZ, but the folder decides: an MXF in ICON is
    // treated as a plain file.
    QTest::newRow("MXF outside VIDEO and AUDIO") << "alone"
                                                 << "CONTENTS/ICON/0009ZZ.MXF"
                                                 << "file:CONTENTS/ICON/0009ZZ.MXF" << QStringList();
    // The location is given with the suffix Mxf, yet the clip must come back with the path ending
    // in MXF. The suffix is compared without regard to case, and the spelling of the question does
    // not carry over to the answer.
    QTest::newRow("a suffix written Mxf")
        << "alone"
        << "CONTENTS/VIDEO/0009ZZ.Mxf"
        << "clip:CONTENTS/VIDEO/0009ZZ.MXF+0009ZZ00+0009ZZ01"
        << QStringList {"P2Structure: no Top metadata file for \"0009ZZ\" Rewinding to start"};
}

void TestP2::assetForLocation()
{
    QFETCH(QString, layout);
    QFETCH(QString, location);
    QFETCH(QString, expected);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    const QString root = dir.path();
    // The three letters are the cards that the clips of the chain sit on. The result is a list of
    // pairs whose second member is the clip to write, and nothing is on disk until writeP2Clip is
    // called.
    const auto chain = CardTrees::p2Chain("A", "A", "A");
    P2Clip alone = CardTrees::p2Clip("0009ZZ", "0009ZZ", "060A2B34Z9");
    if (layout == "chain") {
        for (const auto &clip : chain)
            QVERIFY(CardTrees::writeP2Clip(root, clip.second));
    } else if (layout == "alone" || layout == "noxml" || layout == "self") {
        // One clip serves three layouts: as it is, without its XML, or with relations that name
        // itself.
        alone.writeXml = layout != "noxml";
        if (layout == "self")
            alone.relations = {{"Top", ref("0009ZZ", "060A2B34Z9")}, {"Next", ref("0009ZZ", "060A2B34Z9")}};
        QVERIFY(CardTrees::writeP2Clip(root, alone));
    } else if (layout == "offcard") {
        // The first clip is left out, but the relations of the other two still name it, as on a
        // card whose predecessor is not mounted.
        QVERIFY(CardTrees::writeP2Clip(root, chain.at(1).second));
        QVERIFY(CardTrees::writeP2Clip(root, chain.at(2).second));
    } else if (layout == "brokenchain") {
        // The chain is const, so the clip is copied before its XML is switched off. Its media
        // files are still written, which makes the missing XML the one thing that breaks the
        // chain.
        P2Clip second = chain.at(1).second;
        second.writeXml = false;
        QVERIFY(CardTrees::writeP2Clip(root, chain.at(0).second));
        QVERIFY(CardTrees::writeP2Clip(root, second));
    } else if (layout == "cycle" || layout == "backcycle") {
        P2Clip one = CardTrees::p2Clip("0001AB", "0001AB", "060A2B34A1");
        P2Clip two = CardTrees::p2Clip("0002CD", "0002CD", "060A2B34B2");
        // In the first case both clips have a Top, so the rewind is skipped and the cycle is met
        // going forward. In the second neither has one, so the cycle is met in the rewind.
        if (layout == "cycle") {
            one.relations = {{"Top", ref("0001AB", "060A2B34A1")}, {"Next", ref("0002CD", "060A2B34B2")}};
            two.relations = {{"Top", ref("0001AB", "060A2B34A1")}, {"Next", ref("0001AB", "060A2B34A1")}};
        } else {
            one.relations = {{"Previous", ref("0002CD", "060A2B34B2")}, {"Next", ref("0002CD", "060A2B34B2")}};
            two.relations = {{"Previous", ref("0001AB", "060A2B34A1")}};
        }
        QVERIFY(CardTrees::writeP2Clip(root, one));
        QVERIFY(CardTrees::writeP2Clip(root, two));
    }
    // These two files are added to every layout, not just for the rows that ask for them. The
    // other rows thus also check that a stray MXF in ICON or a second spelling of a suffix does
    // not disturb the walk.
    for (const QString &extra : {"CONTENTS/ICON/0009ZZ.MXF", "CONTENTS/VIDEO/0009ZZ.Mxf"})
        QVERIFY(CardTrees::writeFile(root, extra));

    StructurePtr card(new P2Structure(QDir(root)));
    // Capturing begins after the tree and the structure are made, so the list holds the messages
    // of the one call below.
    MessageCapture capture;
    const StructureAssetPtr asset = card->assetForLocation(StructureLocation(card, QDir(root).filePath(location)));
    QVERIFY(asset);
    QCOMPARE(describe(asset, root), expected);
    const QStringList got = capture.warnings();
    // The sizes are compared first because a failing QCOMPARE leaves the function, which keeps
    // got.at(i) in range. Each message is compared by its beginning, as some go on with text that
    // differs from run to run, such as a path.
    QCOMPARE(got.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(got.at(i).startsWith(warnings.at(i)), qPrintable(got.at(i)));
}

void TestP2::cardAssets()
{
    // One recording of three clips and a clip alone: two clips are listed, the sidecars as files.
    QTemporaryDir dir;
    for (const auto &clip : CardTrees::p2Chain("A", "A", "A"))
        QVERIFY(CardTrees::writeP2Clip(dir.path(), clip.second));
    QVERIFY(CardTrees::writeP2Clip(dir.path(), CardTrees::p2Clip("0009ZZ", "0009ZZ", "060A2B34Z9")));
    // Going through Device and not P2Structure also tests detection, the listing of the whole card
    // and the import format that belongs to it.
    Device device {QDir(dir.path())};
    QCOMPARE(device.structure()->getTypeName(), QStringLiteral("P2Structure"));
    QStringList clips;
    int files = 0;
    for (const StructureAssetPtr &asset : device.assets()) {
        // A spanned text is cut at its first space, leaving the first clip of the recording. The
        // files are just counted: four clips were written, each with one XML, and their video and
        // audio files are taken up by the clips.
        const QString text = describe(asset, dir.path());
        if (text.startsWith("file:"))
            ++files;
        else
            clips << text.section(QLatin1Char(' '), 0, 0);
    }
    // Sorting makes the check independent of the order of the listing. "clip:" sorts before
    // "spanned:", which gives the order of the expected list.
    clips.sort();
    QCOMPARE(clips,
        (QStringList {"clip:CONTENTS/VIDEO/0009ZZ.MXF+0009ZZ00+0009ZZ01",
            "spanned:clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01"}));
    QCOMPARE(files, 4);
    QCOMPARE(device.metaDataImportFormat().value(), AssetIO::ImportExportP2Device);
}

void TestP2::clipIds()
{
    QTemporaryDir dir;
    // The arguments are the file name, the clip name and the global id. They differ in the third
    // clip, whose file is 0003EF but whose clip name is 0002CD, so two files claim the same name.
    P2Clip one = CardTrees::p2Clip("0001AB", "0001AB", "");
    one.relations = {{"Next", ref("0002CD", "060A2B34B2")}, {"Top", ref("0009ZZ", "OTHERCARD")}};
    P2Clip two = CardTrees::p2Clip("0002CD", "0002CD", "060A2B34B2");
    P2Clip copy = CardTrees::p2Clip("0003EF", "0002CD", "060A2B34C3");
    for (const P2Clip &clip : {one, two, copy})
        QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    const auto card = p2(dir.path());
    MessageCapture capture;
    // An empty first id adds no internal id; the later ones of the same file stay external.
    QCOMPARE(card->getInternalClipIds(), (QSet<QString> {"060A2B34B2", "060A2B34C3"}));
    // The Next of the first clip names 060A2B34B2, but that id is the second clip's own and so
    // counts as internal. What is left is the id that no clip on this card has.
    QCOMPARE(card->getExternalClipIds(), (QSet<QString> {"OTHERCARD"}));
    // Three messages form one report: the name, the file it stood for and the file that replaces
    // it. Both id sets have been asked for by now, yet the report is there once, so the second
    // call must not repeat it.
    QCOMPARE(capture.warnings(),
        (QStringList {"P2Structure::getClipIds: already have a ClipName mapping for  \"0002CD\"",
            "  current: \"0002CD\"", "  new:     \"0003EF\""}));
    // The later file in name order wins the name.
    QCOMPARE(card->getClip("0002CD", "060A2B34C3").fileName, QStringLiteral("0003EF"));
    // An id known from a relation is not enough: without a clip of its own on this card the result
    // is invalid.
    QVERIFY(!card->getClip("0002CD", "OTHERCARD").isValid());
}

// Ids nested in ids read as the same ids side by side: the text of each is its own, not also
// that of every id round it.
void TestP2::nestedClipIds()
{
    // The size makes a wrong reading costly as well as wrong. Each id has a little over 400
    // characters, about 100,000 in all. If each id also took in the text of the ids inside it,
    // that would be 250 * 251 / 2 texts, or more than twelve million characters.
    const int depth = 250;
    const auto idText = [](int i) { return QStringLiteral("ID%1-").arg(i) + QString(400, QLatin1Char('x')); };
    // The string becomes the content of the clip's own id element, so the tags in it must reach
    // the XML as tags. For a depth of 3 it would read ID0-x, an opening tag, ID1-x, an opening
    // tag, ID2-x and two closing tags.
    QString nested = idText(0);
    for (int i = 1; i < depth; ++i)
        nested += QStringLiteral("<GlobalClipID>") + idText(i);
    // The loop runs from 1 like the one above, so as many tags are closed as were opened. The
    // outermost pair is not part of the string.
    for (int i = 1; i < depth; ++i)
        nested += QStringLiteral("</GlobalClipID>");
    P2Clip flat = CardTrees::p2Clip("0001AB", "0001AB", idText(0));
    QSet<QString> external;
    for (int i = 1; i < depth; ++i) {
        // The flat form gives the same ids as separate relations after the clip's own id. All of
        // them name the clip 0002CD, so the ids are the only thing that differs between them.
        flat.relations.append({"Next", ref("0002CD", idText(i))});
        external.insert(idText(i));
    }
    QTemporaryDir flatDir;
    QTemporaryDir nestedDir;
    QVERIFY(CardTrees::writeP2Clip(flatDir.path(), flat));
    QVERIFY(CardTrees::writeP2Clip(nestedDir.path(), CardTrees::p2Clip("0001AB", "0001AB", nested)));
    // Both trees must give the same two sets: the first id in the file is the clip's own, and all
    // later ones are external.
    for (const QString &root : {flatDir.path(), nestedDir.path()}) {
        const auto card = p2(root);
        QCOMPARE(card->getInternalClipIds(), (QSet<QString> {idText(0)}));
        QCOMPARE(card->getExternalClipIds(), external);
    }
}

void TestP2::audioFiles()
{
    QTemporaryDir dir;
    // Number 02 is missing on purpose. The files are counted up from 00 and the first gap ends the
    // list, so 0001AB03 is not returned although it exists.
    QVERIFY(CardTrees::writeFiles(dir.path(),
        {"CONTENTS/VIDEO/0001AB.MXF", "CONTENTS/AUDIO/0001AB00.MXF", "CONTENTS/AUDIO/0001AB01.MXF",
            "CONTENTS/AUDIO/0001AB03.MXF", "OTHER/0001AB.MXF"}));
    const auto card = p2(dir.path());
    QCOMPARE(card->audioFilesForVideoFile(dir.filePath("CONTENTS/VIDEO/0001AB.MXF")),
        (QStringList {dir.filePath("CONTENTS/AUDIO/0001AB00.MXF"), dir.filePath("CONTENTS/AUDIO/0001AB01.MXF")}));
    MessageCapture capture;
    // The audio folder is looked for beside the folder of the video file, not from the root of the
    // card. This card has a CONTENTS/AUDIO, but a video in OTHER does not get its files, in spite
    // of the matching stem.
    QVERIFY(card->audioFilesForVideoFile(dir.filePath("OTHER/0001AB.MXF")).isEmpty());
    QCOMPARE(capture.warnings(), QStringList {"P2Structure: didn't find audio dir"});
}

void TestP2::clipNames_data()
{
    // The user name and the global id are written into the clip XML, and the expected value is
    // what clipNameForVideoFile makes of them.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");

    // A user name that merely repeats the id tells a person nothing, so the clip name is used in
    // its place.
    QTest::newRow("user name equal to the id: the clip name") << "060A2B34A1"
                                                              << "060A2B34A1"
                                                              << "0001AB";
    QTest::newRow("a user name") << "Interview"
                                 << "060A2B34A1"
                                 << "Interview";
}

void TestP2::clipNames()
{
    QFETCH(QString, user);
    QFETCH(QString, id);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    P2Clip clip = CardTrees::p2Clip("0001AB", "0001AB", id);
    clip.userClipName = user;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    const auto card = p2(dir.path());
    QCOMPARE(card->clipNameForVideoFile(dir.filePath("CONTENTS/VIDEO/0001AB.MXF")), expected);
}

void TestP2::metaDataAndProxy()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), CardTrees::p2Clip("0001AB", "0001AB", "060A2B34A1")));
    // The folder exists but holds no proxy. That must give an empty path without a warning, as a
    // clip need not have a proxy; a missing folder is what gets reported further down.
    QVERIFY(QDir(dir.path()).mkpath("CONTENTS/PROXY"));
    const auto card = p2(dir.path());
    const QString video = dir.filePath("CONTENTS/VIDEO/0001AB.MXF");
    QCOMPARE(card->metaDataFile(video), dir.filePath("CONTENTS/CLIP/0001AB.XML"));
    MessageCapture capture;
    QCOMPARE(card->proxyFileForVideoFile(video), QString());
    QVERIFY(capture.warnings().isEmpty());
    // A video at the root has no CLIP or PROXY folder where one is looked for. Both helpers return
    // an empty path and warn, even though the card itself has both folders.
    QCOMPARE(card->metaDataFile(dir.filePath("0001AB.MXF")), QString());
    QCOMPARE(card->proxyFileForVideoFile(dir.filePath("0001AB.MXF")), QString());
    QCOMPARE(
        capture.warnings(), (QStringList {"P2Structure: didn't find clips dir", "P2Structure: didn't find proxy dir"}));
}

void TestP2::deviceInfo()
{
    QTemporaryDir empty;
    // With no clips there is nothing to read a model from or to count cards by, so the model stays
    // empty and the card is number 1 of 1.
    QVERIFY(QDir(empty.path()).mkpath("CONTENTS/VIDEO"));
    const DeviceInfo bare = p2(empty.path())->deviceInfo();
    QCOMPARE(bare.name, QStringLiteral("P2"));
    QCOMPARE(bare.model, QString());
    QCOMPARE(bare.cardNumber, 1);
    QCOMPARE(bare.cardCount, 1);

    // A clip naming a clip of a card that is not there leaves the count open.
    QTemporaryDir dir;
    // The second and third clips belong to card B and are not written. The first is the start of
    // the recording, so its card number is known to be 1, but the count is given as 0, which
    // stands for unknown.
    const auto chain = CardTrees::p2Chain("A", "B", "B");
    QVERIFY(CardTrees::writeP2Clip(dir.path(), chain.at(0).second));
    const DeviceInfo info = p2(dir.path())->deviceInfo();
    QCOMPARE(info.model, QStringLiteral("AJ-PX270"));
    QCOMPARE(info.cardNumber, 1);
    QCOMPARE(info.cardCount, 0);
}

void TestP2::json()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), CardTrees::p2Clip("0001AB", "0001AB", "060A2B34A1")));
    // The JSON form has to carry enough to choose the type again and to find the card, so the type
    // name and the root folder are compared after the round trip.
    StructurePtr card(new P2Structure(QDir(dir.path())));
    const StructurePtr read = DeviceType::structureForJSON(card->toJSON());
    QVERIFY(read);
    QCOMPARE(read->getTypeName(), QStringLiteral("P2Structure"));
    QCOMPARE(read->rootDir(), card->rootDir());
}

void TestP2::clipDataEncodings_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("codecClass");
    // An interlaced rate counts fields, so 59.94i gives 30000/1001 frames a second and 50i gives
    // 25/1. A progressive rate counts frames: 59.94p gives 60000/1001 and 50p gives 50/1.
    QTest::addColumn<QString>("rate");
    // With an empty flag the rows at 59.94i expect drop-frame counting, while those at 23.98, 25
    // and 50 frames do not. A flag of "false" turns it off, and "FALSE" must work the same way.
    QTest::addColumn<QString>("dropFlag");
    QTest::addColumn<QString>("encoding"); // internal name, empty for none
    QTest::addColumn<QString>("rational");
    QTest::addColumn<bool>("dropFrame");

    using E = Media::VideoEncoding;
    QTest::newRow("DV25_411") << "DV25_411"
                              << ""
                              << "59.94i"
                              << "" << E::dv25Ntsc().internalName() << "30000/1001" << true;
    QTest::newRow("DV25_420") << "DV25_420"
                              << ""
                              << "50i"
                              << "" << E::dv25PalConsumer().internalName() << "25/1" << false;
    // DV50_422 does not say which video standard is meant, so the same codec text must give the
    // PAL or the NTSC encoding depending on the frame rate.
    QTest::newRow("DV50_422 at 50i") << "DV50_422"
                                     << ""
                                     << "50i"
                                     << "" << E::dv50Pal().internalName() << "25/1" << false;
    QTest::newRow("DV50_422 at 59.94i") << "DV50_422"
                                        << ""
                                        << "59.94i"
                                        << "" << E::dv50Ntsc().internalName() << "30000/1001" << true;
    // A rate that is not known gives the invalid fraction -1/-1. The codec is still recognized and
    // takes its NTSC form, so the clip is not lost.
    QTest::newRow("DV50_422 at an unknown rate") << "DV50_422"
                                                 << ""
                                                 << "48p"
                                                 << "" << E::dv50Ntsc().internalName() << "-1/-1" << false;
    QTest::newRow("DV100 1080/59.94i") << "DV100_1080/59.94i"
                                       << ""
                                       << "59.94i"
                                       << "false" << E::dv100Ntsc1080i().internalName() << "30000/1001" << false;
    QTest::newRow("DV100 1080/50i") << "DV100_1080/50i"
                                    << ""
                                    << "50i"
                                    << "" << E::dv100Pal1080i().internalName() << "25/1" << false;
    QTest::newRow("DV100 720/59.94p") << "DV100_720/59.94p"
                                      << ""
                                      << "59.94p"
                                      << "FALSE" << E::dv100Ntsc720p().internalName() << "60000/1001" << false;
    QTest::newRow("DV100 720/50p") << "DV100_720/50p"
                                   << ""
                                   << "50p"
                                   << "" << E::dv100Pal720p().internalName() << "50/1" << false;
    QTest::newRow("AVC-I 100 interlaced") << "AVC-I_1080/59.94i"
                                          << "100"
                                          << "59.94i"
                                          << "" << E::avcIntra100Mbit1080i().internalName() << "30000/1001" << true;
    // The rate has no letter for interlaced or progressive. At 23.98 it has to be taken as
    // progressive, and the 1080p encoding is expected.
    QTest::newRow("AVC-I 100 at 23.98 is progressive")
        << "AVC-I_1080"
        << "100"
        << "23.98"
        << "" << E::avcIntra100Mbit1080p().internalName() << "24000/1001" << false;
    QTest::newRow("AVC-I 100 720") << "AVC-I_720/50p"
                                   << "100"
                                   << "50p"
                                   << "" << E::avcIntra100Mbit720p().internalName() << "50/1" << false;
    // For 720 lines there is just a progressive encoding, so the i in 50i does not change the
    // choice. It still halves the frame rate to 25/1.
    QTest::newRow("AVC-I 50 720 at any rate") << "AVC-I_720"
                                              << "50"
                                              << "50i"
                                              << "" << E::avcIntra50Mbit720p().internalName() << "25/1" << false;
    QTest::newRow("AVC-I 50 progressive") << "AVC-I_1080"
                                          << "50"
                                          << "25p"
                                          << "" << E::avcIntra50Mbit1080p().internalName() << "25/1" << false;
    QTest::newRow("AVC-I 50 interlaced") << "AVC-I_1080"
                                         << "50"
                                         << "50i"
                                         << "" << E::avcIntra50Mbit1080i().internalName() << "25/1" << false;
    // The class is part of the choice, and one that is neither 50 nor 100 leaves the encoding
    // null. The frame rate does not depend on it and is still read.
    QTest::newRow("class 75: unsupported") << "AVC-I_1080"
                                           << "75"
                                           << "50i"
                                           << ""
                                           << ""
                                           << "25/1" << false;
}

void TestP2::clipDataEncodings()
{
    QFETCH(QString, codec);
    QFETCH(QString, codecClass);
    QFETCH(QString, rate);
    QFETCH(QString, dropFlag);
    QFETCH(QString, encoding);
    QFETCH(QString, rational);
    QFETCH(bool, dropFrame);

    QTemporaryDir dir;
    P2Clip clip = CardTrees::p2Clip("0001AB", "0001AB", "060A2B34A1");
    clip.codec = codec;
    clip.codecClass = codecClass;
    clip.frameRate = rate;
    clip.dropFrameFlag = dropFlag;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    MessageCapture capture;
    const Media::FileDataResult result = p2(dir.path())->clipData(dir.filePath("CONTENTS/VIDEO/0001AB.MXF"));
    // The count comes before the calls of first() below, since a failing QCOMPARE ends the test.
    // It holds for the unsupported codec too: the track stays, with a null encoding.
    QCOMPARE(result.videoTracks.size(), 1);
    QVERIFY(result.isValid());
    QCOMPARE(result.videoTracks.first().encoding().isNull(), encoding.isEmpty());
    if (!encoding.isEmpty())
        QCOMPARE(result.videoTracks.first().encoding().internalName(), encoding);
    else
        QVERIFY(capture.warnings().contains("P2: unsupported codec string: \"" + codec + "\" \"" + codecClass + "\""));
    // Writing the rate as a fraction compares it exactly; as a floating-point number 30000/1001
    // could just be compared nearly.
    QCOMPARE(QStringLiteral("%1/%2").arg(result.frameRate.numerator()).arg(result.frameRate.denominator()), rational);
    QCOMPARE(result.frameRate.isDropFrame(), dropFrame);
}

void TestP2::clipDataTracksAndNames()
{
    QTemporaryDir dir;
    P2Clip clip = CardTrees::p2Clip("0001AB", "0001AB", "060A2B34A1");
    // Four channels are declared in the XML while the helper writes no audio files. The two files
    // made by hand below then cover the channels 0 and 1 and leave 2 and 3 without one.
    clip.audioChannels = 4;
    clip.writeAudioFiles = false;
    clip.startTimecode = "01:00:00:10";
    clip.duration = 250;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    QVERIFY(CardTrees::writeFiles(dir.path(), {"CONTENTS/AUDIO/0001AB00.MXF", "CONTENTS/AUDIO/0001AB01.MXF"}));
    const QString video = dir.filePath("CONTENTS/VIDEO/0001AB.MXF");
    const Media::FileDataResult result = p2(dir.path())->clipData(video);
    // One hour at 25 frames a second is 90000 frames, and the 10 frames of the timecode bring the
    // start to 90010.
    QCOMPARE(result.startFrame, (3600 * 25) + 10);
    QCOMPARE(result.frameCount, 250);
    QCOMPARE(result.clipName.value(), QStringLiteral("0001AB"));
    QCOMPARE(result.creationTime, QDateTime(QDate(2011, 3, 1), QTime(9, 20, 30), Qt::UTC));
    // Four channels, two files on the card: the others name the video file with their index.
    QCOMPARE(result.audioTracks.size(), 4);
    const QStringList expected {
        dir.filePath("CONTENTS/AUDIO/0001AB00.MXF"), dir.filePath("CONTENTS/AUDIO/0001AB01.MXF"), video, video};
    // The stream index is the number of the channel over the whole clip. It does not start again
    // at 0 with each file, so the track in 0001AB01.MXF has index 1 and the two without a file
    // have 2 and 3.
    for (int i = 0; i < 4; ++i) {
        const Media::AudioStreamInfo &track = result.audioTracks.at(i);
        QCOMPARE(track.containerPos().file().toLocalFile(), expected.at(i));
        QCOMPARE(track.containerPos().streamIndex(), i);
        QCOMPARE(track.channelCount(), 1);
        QCOMPARE(track.sampleRate(), 48000);
        QVERIFY(track.encoding() == Media::AudioEncoding::pcm16LittleEndian());
    }

    // No audio: no tracks and no BitsPerSample read; an odd sample size: unknown encoding.
    P2Clip silent = CardTrees::p2Clip("0002CD", "0002CD", "060A2B34B2");
    silent.audioChannels = 0;
    silent.userClipName = "Interview";
    // An empty date must come out as an invalid time, not as some default date that would look
    // real.
    silent.creationDate = "";
    QVERIFY(CardTrees::writeP2Clip(dir.path(), silent));
    const Media::FileDataResult quiet = p2(dir.path())->clipData(dir.filePath("CONTENTS/VIDEO/0002CD.MXF"));
    QVERIFY(quiet.audioTracks.isEmpty());
    QCOMPARE(quiet.clipName.value(), QStringLiteral("Interview"));
    QVERIFY(!quiet.creationTime.isValid());
    P2Clip twenty = CardTrees::p2Clip("0003EF", "0003EF", "060A2B34C3");
    twenty.bitsPerSample = "20";
    QVERIFY(CardTrees::writeP2Clip(dir.path(), twenty));
    MessageCapture capture;
    const Media::FileDataResult odd = p2(dir.path())->clipData(dir.filePath("CONTENTS/VIDEO/0003EF.MXF"));
    // The sample size affects the encoding alone: both tracks are still listed, so the clip keeps
    // its channels even when their encoding is unknown.
    QVERIFY(capture.warnings().contains("P2: unsupported audio encoding string: \"20\""));
    QCOMPARE(odd.audioTracks.size(), 2);
    QVERIFY(odd.audioTracks.first().encoding() == Media::AudioEncoding::unknown());
}

void TestP2::clipDataThumbnail_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("iconFolder");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("warning");

    // The first column is the text of the thumbnail format in the XML, which also serves as the
    // suffix of the icon's file name. That is why a path in it matters.
    QTest::newRow("BMP beside the clip") << "BMP" << true << true << "";
    // A missing folder means that there is no icon, which is normal and gives no warning.
    QTest::newRow("no ICON folder") << "BMP" << false << false << "";
    // Put after the stem, this makes ICON/0001AB.BMP/../../../secret. The three steps up undo
    // 0001AB.BMP, ICON and CONTENTS, so the path ends at secret in the root, where the test does
    // put a readable picture.
    QTest::newRow("a format leading out of ICON")
        << "BMP/../../../secret" << true << false << "P2: unusable thumbnail format:";
    // No icon with such a name is written, yet a warning is expected. A format with a harmless
    // name and no file stays silent, as the end of clipDataThumbnailFormats checks.
    QTest::newRow("a format climbing with dots") << ".." << true << false << "P2: unusable thumbnail format:";
}

void TestP2::clipDataThumbnail()
{
    QFETCH(QString, format);
    QFETCH(bool, iconFolder);
    QFETCH(bool, found);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    P2Clip clip = CardTrees::p2Clip("0001AB", "0001AB", "060A2B34A1");
    clip.thumbnailFormat = format;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    // The fill is one colour, and BMP keeps it exactly, so any pixel inside 16 by 9 will do for
    // the comparison below.
    QImage picture(16, 9, QImage::Format_RGB32);
    picture.fill(Qt::red);
    if (iconFolder) {
        QVERIFY(QDir(dir.path()).mkpath("CONTENTS/ICON"));
        QVERIFY(picture.save(dir.filePath("CONTENTS/ICON/0001AB.BMP"), "BMP"));
    }
    // What a crafted format would reach: a picture outside the card.
    QVERIFY(picture.save(dir.filePath("secret"), "BMP"));
    MessageCapture capture;
    const Media::FileDataResult result = p2(dir.path())->clipData(dir.filePath("CONTENTS/VIDEO/0001AB.MXF"));
    QCOMPARE(!result.thumbnail.isNull(), found);
    if (found)
        QCOMPARE(result.thumbnail.pixelColor(3, 3), QColor(Qt::red));
    // Other messages of clipData are not the subject here, so just those about an unusable
    // thumbnail are counted.
    QStringList thumbnailWarnings;
    for (const QString &text : capture.warnings()) {
        if (text.startsWith("P2: unusable thumbnail"))
            thumbnailWarnings << text;
    }
    QCOMPARE(thumbnailWarnings.size(), warning.isEmpty() ? 0 : 1);
}

// The icon is read in the format the clip XML names, through the bounds every outside picture
// has, and never as SVG: Qt's SVG reader does what the document says, and would take an SVG by
// its content whatever the file is called.
void TestP2::clipDataThumbnailFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QSize>("size"); // invalid: no thumbnail
    QTest::addColumn<QString>("warning");

    using HostilePictures::encoded;
    // The same bytes are used under two names below. Called SVG they are refused by the format;
    // called BMP they pass that check and must fail in the reader, because the content is not
    // tried as another format.
    const QByteArray entities = HostilePictures::svgEntities(3000);
    QTest::newRow("BMP") << "BMP" << encoded(QSize(16, 9), "BMP") << QSize(16, 9) << "";
    QTest::newRow("PNG") << "PNG" << encoded(QSize(6, 4), "PNG") << QSize(6, 4) << "";
    // The icon file is written with the same small letters, so this row tests that the reader is
    // found whatever the case of the format.
    QTest::newRow("JPG, named in small letters") << "jpg" << encoded(QSize(8, 8), "JPG") << QSize(8, 8) << "";
    QTest::newRow("entity references named BMP") << "BMP" << entities << QSize() << "";
    QTest::newRow("entity references named SVG") << "SVG" << entities << QSize() << "P2: unusable thumbnail format:";
    QTest::newRow("a plain SVG") << "SVG" << HostilePictures::svgNested(1) << QSize()
                                 << "P2: unusable thumbnail format:";
    QTest::newRow("a compressed SVG, by name")
        << "svgz" << HostilePictures::svgNested(1) << QSize() << "P2: unusable thumbnail format:";
    QTest::newRow("a format no reader knows")
        << "XYZ" << HostilePictures::svgNested(1) << QSize() << "P2: unusable thumbnail format:";
    // One pixel more than the longest side allowed, and a height of 1. The picture has few pixels,
    // so it must be the limit on the side that refuses it, and the message comes from UtilImage.
    QTest::newRow("a BMP wider than the caps") << "BMP" << encoded(QSize(UtilImage::MaximumSide + 1, 1), "BMP")
                                               << QSize() << "UtilImage::readImage: picture refused:";
}

void TestP2::clipDataThumbnailFormats()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, icon);
    QFETCH(QSize, size);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    P2Clip clip = CardTrees::p2Clip("0001AB", "0001AB", "060A2B34A1");
    clip.thumbnailFormat = format;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    // The icon lies exactly where the format leads, even for formats that are refused. A null
    // thumbnail below can therefore not be explained by a file that was not found.
    QVERIFY(CardTrees::writeFile(dir.path(), "CONTENTS/ICON/0001AB." + format, icon));
    MessageCapture capture;
    const Media::FileDataResult result = p2(dir.path())->clipData(dir.filePath("CONTENTS/VIDEO/0001AB.MXF"));
    // An icon that is refused must not take the clip with it: the video track is still there.
    QCOMPARE(result.videoTracks.size(), 1);
    // A null picture is mapped to QSize(), the invalid size that the table uses for rows without a
    // thumbnail, so one comparison covers both outcomes.
    QCOMPARE(result.thumbnail.isNull() ? QSize() : result.thumbnail.size(), size);
    // The middle pixel is tested with a threshold and not for an exact colour, because JPG does
    // not keep values exactly.
    if (size.isValid())
        QVERIFY(result.thumbnail.pixelColor(size.width() / 2, size.height() / 2).blue() > 200);
    QStringList pictureWarnings;
    for (const QString &text : capture.warnings()) {
        // Both sources are counted, so a row without an expected warning fails if either the
        // format check or the picture reader says something.
        if (text.startsWith("P2: unusable thumbnail") || text.startsWith("UtilImage::"))
            pictureWarnings << text;
    }
    QCOMPARE(pictureWarnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(pictureWarnings.first().startsWith(warning), qPrintable(pictureWarnings.first()));
    // No icon at all, in a format no reader knows, is no message, as for a known one.
    QVERIFY(QFile::remove(dir.filePath("CONTENTS/ICON/0001AB." + format)));
    // A second capture starts with an empty list, so the warnings that the same format caused
    // while the icon was there do not count here.
    MessageCapture missing;
    QVERIFY(p2(dir.path())->clipData(dir.filePath("CONTENTS/VIDEO/0001AB.MXF")).thumbnail.isNull());
    QCOMPARE(missing.warnings().filter("thumbnail").size(), 0);
}

void TestP2::clipDataWithoutXml()
{
    // The CLIP folder exists but has no XML for this clip. The second call below asks for a video
    // at the root, where there is no CLIP folder beside it; both must give an invalid result.
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"CONTENTS/VIDEO/0001AB.MXF", "CONTENTS/CLIP/other.txt"}));
    MessageCapture capture;
    QVERIFY(!p2(dir.path())->clipData(dir.filePath("CONTENTS/VIDEO/0001AB.MXF")).isValid());
    QVERIFY(!p2(dir.path())->clipData(dir.filePath("0001AB.MXF")).isValid());
    // A sidecar cut short: what parsed is used, with the reader's warning.
    P2Clip clip = CardTrees::p2Clip("0002CD", "0002CD", "060A2B34B2");
    QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    // The XML is cut just before the start timecode. The duration stands before that point and is
    // kept, giving the 25 frames, while the audio description comes after it and is lost, so there
    // are no audio tracks.
    const QByteArray whole = CardTrees::p2ClipXml(clip);
    QVERIFY(CardTrees::writeFile(dir.path(), "CONTENTS/CLIP/0002CD.XML", whole.left(whole.indexOf("<StartTimecode>"))));
    const Media::FileDataResult cut = p2(dir.path())->clipData(dir.filePath("CONTENTS/VIDEO/0002CD.MXF"));
    QVERIFY(cut.isValid());
    QCOMPARE(cut.frameCount, 25);
    QVERIFY(cut.audioTracks.isEmpty());
}

// The outside check: ffmpeg makes a clip's OP-Atom files as the sidecar describes them (DV50 at
// 25 fps, 5 frames from 10:00:00:00, two channels); what clipData reads from the sidecar alone
// must be what ffprobe finds in the files.
void TestP2::sidecarsDescribeTheirMedia()
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    if (ffmpeg.isEmpty() || ffprobe.isEmpty())
        QSKIP("ffmpeg and ffprobe are not installed");
    QTemporaryDir dir;
    // A program that ends with an error gives an empty result, not a failed test. For ffmpeg the
    // failure shows up later, when ffprobe has no usable file and the parsed object is empty.
    auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(120000);
        return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
    };
    // ffmpeg does not create the folders of its output file, so they have to be there first.
    QVERIFY(QDir(dir.path()).mkpath("CONTENTS/VIDEO") && QDir(dir.path()).mkpath("CONTENTS/AUDIO"));
    const QString video = dir.filePath("CONTENTS/VIDEO/0001AB.MXF");
    // 0.2 seconds at 25 frames a second are 5 frames, the duration written into the sidecar below.
    // Changing one of the values here means changing the clip's fields too.
    run(ffmpeg,
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t", "0.2", "-c:v", "dvvideo",
            "-pix_fmt", "yuv422p", "-b:v", "50M", "-timecode", "10:00:00:00", "-f", "mxf_opatom", video});
    // OP-Atom keeps each track in its own file, so every channel needs a run of its own. The
    // number is filled up to two digits, giving 0001AB00.MXF and 0001AB01.MXF.
    for (int channel = 0; channel < 2; ++channel)
        run(ffmpeg,
            {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "0.2", "-c:a", "pcm_s16le",
                "-ac", "1", "-f", "mxf_opatom",
                dir.filePath(QStringLiteral("CONTENTS/AUDIO/0001AB%1.MXF").arg(channel, 2, 10, QLatin1Char('0')))});
    P2Clip clip = CardTrees::p2Clip("0001AB", "0001AB", "060A2B34A1");
    clip.codec = "DV50_422";
    clip.frameRate = "25p";
    clip.startTimecode = "10:00:00:00";
    clip.duration = 5;
    clip.writeAudioFiles = false;
    // Just the XML is written, with writeFile and not with writeP2Clip, so that the media files
    // ffmpeg has made stay as they are.
    QVERIFY(CardTrees::writeFile(dir.path(), "CONTENTS/CLIP/0001AB.XML", CardTrees::p2ClipXml(clip)));

    const Media::FileDataResult result = p2(dir.path())->clipData(video);
    const QJsonObject probed
        = QJsonDocument::fromJson(run(ffprobe, {"-v", "error", "-show_streams", "-show_format", "-of", "json", video}))
              .object();
    QVERIFY(!probed.isEmpty());
    const QJsonObject stream = probed.value("streams").toArray().first().toObject();
    QCOMPARE(QStringLiteral("%1/%2").arg(result.frameRate.numerator()).arg(result.frameRate.denominator()),
        stream.value("r_frame_rate").toString());
    // ffprobe gives the length in units of the stream's time base. It can be compared with a
    // number of frames because that unit is one frame here, making the value 5.
    QCOMPARE(qint64(result.frameCount), qint64(stream.value("duration_ts").toInt()));
    const QString timecode = probed.value("format").toObject().value("tags").toObject().value("timecode").toString();
    // The text is converted with the frame rate read from the sidecar. 10:00:00:00 at 25 frames a
    // second is 36000 * 25 = 900000 frames.
    QCOMPARE(result.startFrame, Media::Timecode::fromString(timecode, result.frameRate).totalFrames());
    int channels = 0;
    // The files to probe come from the tracks themselves, so this also checks that each track
    // points to a file that exists and has audio in it.
    for (const Media::AudioStreamInfo &track : result.audioTracks) {
        const QJsonObject audio = QJsonDocument::fromJson(
            run(ffprobe, {"-v", "error", "-show_streams", "-of", "json", track.containerPos().file().toLocalFile()}))
                                      .object()
                                      .value("streams")
                                      .toArray()
                                      .first()
                                      .toObject();
        channels += audio.value("channels").toInt();
        QCOMPARE(track.sampleRate(), audio.value("sample_rate").toString().toInt());
    }
    // Without this the test would pass with no tracks at all, since the loop would not run and 0
    // would equal 0. The next line then says that there is one track for each channel.
    QCOMPARE(channels, 2);
    QCOMPARE(result.audioTracks.size(), channels);
}

void TestP2::joinRule()
{
    QTemporaryDir a;
    QTemporaryDir b;
    QTemporaryDir lone;
    const auto chain = CardTrees::p2Chain("A", "A", "B");
    QVERIFY(CardTrees::writeP2Clip(a.path(), chain.at(0).second));
    QVERIFY(CardTrees::writeP2Clip(a.path(), chain.at(1).second));
    QVERIFY(CardTrees::writeP2Clip(b.path(), chain.at(2).second));
    QVERIFY(CardTrees::writeP2Clip(lone.path(), CardTrees::p2Clip("0009ZZ", "0009ZZ", "060A2B34Z9")));
    // The pointer p2 returns is a temporary, but the reference count is in the structure itself.
    // The StructurePtr takes its own reference before the temporary is gone, so the structure
    // lives on.
    const StructurePtr cardA(p2(a.path()).data());
    const StructurePtr cardB(p2(b.path()).data());
    // A second structure for the same folder as cardA. It is another object, so the check below
    // can't pass just because the pointers are equal.
    const StructurePtr again(p2(a.path()).data());
    const StructurePtr alone(p2(lone.path()).data());
    const StructurePtr other(new UnknownStructure(QDir(lone.path())));

    const StructurePtr joined = cardA->combine(cardB);
    QCOMPARE(joined->getTypeName(), QStringLiteral("P2SpannedStructure"));
    // The order counts: the card on which combine was called comes first.
    QCOMPARE(joined->leaves(), (QList<StructurePtr> {cardA, cardB}));
    // When there is nothing to join, combine returns the card itself and no wrapper round it. That
    // holds for the same card again, for a card without a shared recording and for a structure of
    // another type.
    QCOMPARE(cardA->combine(again).data(), cardA.data());
    QCOMPARE(cardA->combine(alone).data(), cardA.data());
    QCOMPARE(cardA->combine(other).data(), cardA.data());
    // A join made by the default constructor has no sides, and asking for them must give null
    // pointers.
    const P2SpannedStructure empty;
    QVERIFY(!empty.left());
    QVERIFY(!empty.right());
}

void TestP2::spannedAcrossCards()
{
    // Both cards lie below one folder, so the paths in the described text begin with A/ or B/ and
    // show from which card each clip was taken.
    QTemporaryDir parent;
    const QString a = parent.filePath("A");
    const QString b = parent.filePath("B");
    const auto chain = CardTrees::p2Chain("A", "A", "B");
    QVERIFY(CardTrees::writeP2Clip(a, chain.at(0).second));
    QVERIFY(CardTrees::writeP2Clip(a, chain.at(1).second));
    QVERIFY(CardTrees::writeP2Clip(b, chain.at(2).second));

    // As the monitor joins them: each device keeps a join led by its own card.
    Device onA {QDir(a)};
    Device onB {QDir(b)};
    QVERIFY(onA.combine(&onB));
    QVERIFY(onB.combine(&onA));
    // The numbers follow the recording and not the order of joining. In the join of onB its own
    // card comes first, and it is still card 2 of 2.
    QCOMPARE(onA.info().cardNumber, 1);
    QCOMPARE(onA.info().cardCount, 2);
    QCOMPARE(onB.info().cardNumber, 2);
    QCOMPARE(onB.info().cardCount, 2);

    const QString expected = "spanned:clip:A/CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01 "
                             "clip:A/CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01+0002CD02+0002CD03 "
                             "clip:B/CONTENTS/VIDEO/0003EF.MXF+0003EF00+0003EF01";
    const StructurePtr join = onA.structure();
    // The three starting points are the first clip, an audio file of the second and the clip on
    // the other card. All must lead to the same recording, so the walk has to cross from card to
    // card in both directions.
    for (const QString &file :
        {"A/CONTENTS/VIDEO/0001AB.MXF", "A/CONTENTS/AUDIO/0002CD02.MXF", "B/CONTENTS/VIDEO/0003EF.MXF"}) {
        const StructureAssetPtr asset = join->assetForLocation(StructureLocation(join, parent.filePath(file)));
        QCOMPARE(describe(asset, parent.path()), expected);
        // Every location of the asset names the join.
        for (const StructureLocation &location : asset->allLocations())
            QCOMPARE(location.structure().data(), join.data());
    }
    // The walk over both cards lists the recording once.
    int spanned = 0;
    // Both cards hold clips of this recording, so listing them one by one could give it twice. The
    // count below must be 1.
    for (const StructureAssetPtr &asset : onA.assets()) {
        if (dynamic_cast<SpannedClipStructureAsset *>(asset.data())) {
            ++spanned;
            QCOMPARE(describe(asset, parent.path()), expected);
        }
    }
    QCOMPARE(spanned, 1);
    // The join has to pass a question about a file to the card that holds it; here the file is on
    // B while the device is that of A.
    QCOMPARE(onA.clipNameForVideoFile(parent.filePath("B/CONTENTS/VIDEO/0003EF.MXF")), QStringLiteral("0003EF"));
    QCOMPARE(onA.clipData(parent.filePath("B/CONTENTS/VIDEO/0003EF.MXF")).frameCount, 25);

    // When B goes, A is its own card again.
    QVERIFY(onA.remove(&onB));
    // With one card left the join is dissolved, not kept with an empty side. The count goes from 2
    // back to 0, because the clips on A still name one that is no longer there.
    QCOMPARE(onA.structure()->getTypeName(), QStringLiteral("P2Structure"));
    QCOMPARE(onA.info().cardCount, 0);
}

void TestP2::spannedOpenCount()
{
    // The chain's third clip names a fourth on a card C that is not mounted.
    QTemporaryDir parent;
    // The chain is not const here because its third clip is given one more relation before it is
    // written.
    auto chain = CardTrees::p2Chain("A", "A", "B");
    chain[2].second.relations << qMakePair(QStringLiteral("Next"), ref("0004GH", "060A2B34D4"));
    QVERIFY(CardTrees::writeP2Clip(parent.filePath("A"), chain.at(0).second));
    QVERIFY(CardTrees::writeP2Clip(parent.filePath("A"), chain.at(1).second));
    QVERIFY(CardTrees::writeP2Clip(parent.filePath("B"), chain.at(2).second));
    Device onA {QDir(parent.filePath("A"))};
    Device onB {QDir(parent.filePath("B"))};
    QVERIFY(onA.combine(&onB));
    // Two cards are joined, but a count of 2 would be wrong while a relation still leads to a clip
    // on neither of them, so the count stays open.
    QCOMPARE(onA.info().cardCount, 0);
}

void TestP2::spannedJson()
{
    QTemporaryDir parent;
    const auto chain = CardTrees::p2Chain("A", "A", "B");
    QVERIFY(CardTrees::writeP2Clip(parent.filePath("A"), chain.at(0).second));
    QVERIFY(CardTrees::writeP2Clip(parent.filePath("A"), chain.at(1).second));
    QVERIFY(CardTrees::writeP2Clip(parent.filePath("B"), chain.at(2).second));
    // The structures are made and joined in one expression. The join must keep its own references
    // to both sides, as the pointers used here are gone after this line.
    const StructurePtr joined
        = StructurePtr(p2(parent.filePath("A")).data())->combine(StructurePtr(p2(parent.filePath("B")).data()));
    const QVariant form = joined->toJSON();
    const StructurePtr read = DeviceType::structureForJSON(form);
    QVERIFY(read);
    QCOMPARE(read->getTypeName(), QStringLiteral("P2SpannedStructure"));
    // Writing the structure that was read must give the same form again, so nothing that the form
    // holds may be lost or changed in reading.
    QCOMPARE(read->toJSON(), form);
    QCOMPARE(read->leaves().size(), 2);

    // A side that is no P2 structure is refused.
    QVariantMap bad = form.toMap();
    // toMap returns a copy, so changing the branch does not change the map it came from. It has to
    // be put back with insert, or the form would still be the good one.
    QVariantMap branch = bad.value("branch").toMap();
    // The folder is the real card B and just the type name differs, so it must be the type that
    // makes the import fail.
    branch.insert("right", QVariantMap {{"type_name", "UnknownStructure"}, {"root_dir", parent.filePath("B")}});
    bad.insert("branch", branch);
    MessageCapture capture;
    // One bad side makes the whole join fail: the result is null, not a join with one side or the
    // left card alone.
    QVERIFY(!DeviceType::structureForJSON(bad));
    QVERIFY(capture.warnings().contains("Failed to import JSON for \"P2SpannedStructure\""));
}

// The guiless main creates a QCoreApplication, which is enough because QImage needs no GUI
// application, and the tests can run without a display.
QTEST_GUILESS_MAIN(TestP2)
#include "tst_p2.moc"
