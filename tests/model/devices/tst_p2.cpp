// P2 cards: detection, the clip ids and names of a card, the walk of a recording along its
// relations (with cycles and clips on cards that are not there), the per-file helpers and the
// device information.

#include "CardTrees.h"
#include "MessageCapture.h"
#include "model/devices/Device.h"
#include "model/devices/DeviceType.h"
#include "model/devices/P2Structure.h"

#include <QTemporaryDir>
#include <QtTest>

using CardTrees::P2Clip;

namespace {

// "clip:" with the stems of the clip's files, "spanned:" with its parts, "file:" with the path,
// each relative to the card->
QString describe(const StructureAssetPtr &asset, const QString &root)
{
    // Paths in the results are relative to the card, so the expected strings do not depend on
    // where the temporary folder lies.
    auto relative
        = [&](const StructureLocation &location) { return QDir(root).relativeFilePath(location.absolutePath()); };
    // The type of the asset picks the prefix. An asset that is neither a single clip nor a spanned
    // one falls through to "file:" at the end.
    if (auto *single = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
        // The video keeps its folder and suffix while the audio files are cut to their stems, so a
        // clip with two of them reads "clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01".
        QStringList paths {relative(single->video())};
        for (const StructureLocation &audio : single->audios())
            paths << QFileInfo(audio.absolutePath()).completeBaseName();
        return QStringLiteral("clip:") + paths.join(QLatin1Char('+'));
    }
    if (auto *spanned = dynamic_cast<SpannedClipStructureAsset *>(asset.data())) {
        QStringList parts;
        // Each part goes through this function again and so carries its own "clip:" prefix. The
        // parts are joined by spaces, which cardAssets() relies on to cut out the first one.
        for (const StructureAssetPtr &part : spanned->clips())
            parts << describe(part, root);
        return QStringLiteral("spanned:") + parts.join(QLatin1Char(' '));
    }
    // Needs an asset with at least one location, since first() may not be called on an empty list.
    return QStringLiteral("file:") + relative(asset->allLocations().first());
}

// Structures live shared on the heap: their own operations take references to themselves.
QExplicitlySharedDataPointer<P2Structure> p2(const QString &root)
{
    return QExplicitlySharedDataPointer<P2Structure>(new P2Structure(QDir(root)));
}

// A relation's target, the clip name first and the id second. Both are strings, so swapping them
// would still compile.
QPair<QString, QString> ref(const QString &name, const QString &id)
{
    return {name, id};
}

} // namespace

// Each test builds its own card in a temporary folder that goes when the test function returns, so
// no test sees another's files. Q_OBJECT in a .cpp file is why the .moc file is included at the
// end.
class TestP2 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows by name: detection_data() fills the table and detection()
    // runs once for each row.
    void detection_data();
    void detection();
    void assetForLocation_data();
    void assetForLocation();
    void cardAssets();
    void clipIds();
    void audioFiles();
    void clipNames_data();
    void clipNames();
    void metaDataAndProxy();
    void deviceInfo();
    void json();
};

// Files are created with their folders, while the folders column is for those that must exist
// empty. The type column holds the name that getTypeName() must return.
void TestP2::detection_data()
{
    // The names and types of the columns must match the QFETCH lines of the test, or the fetch
    // fails at run time.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("type");

    // P2 without a video file reports no media, so the unknown structure wins.
    QTest::newRow("an empty VIDEO folder") << QStringList() << QStringList {"CONTENTS/VIDEO"} << "UnknownStructure";
    QTest::newRow("a card") << QStringList {"CONTENTS/VIDEO/0001AB.MXF", "CONTENTS/CLIP/0001AB.XML"} << QStringList()
                            << "P2Structure";
    QTest::newRow("CLIP without VIDEO") << QStringList {"CONTENTS/CLIP/0001AB.XML"} << QStringList()
                                        << "UnknownStructure";
    // Only the folder names are in lower case here. On a case-sensitive disk a lookup of the exact
    // name CONTENTS/VIDEO would miss them.
    QTest::newRow("copied to a case-sensitive disk")
        << QStringList {"contents/video/0001AB.MXF"} << QStringList() << "P2Structure";
    // The same video file without CONTENTS above it is not enough for a P2 card.
    QTest::newRow("VIDEO at the root") << QStringList {"VIDEO/0001AB.MXF"} << QStringList() << "UnknownStructure";
}

void TestP2::detection()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, type);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    for (const QString &folder : folders)
        QVERIFY(QDir(dir.path()).mkpath(folder));
    // Goes through the choice among the device types, so a row checks which structure wins and not
    // just whether P2 would accept the folder.
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), type);
    // The type itself takes such a folder.
    if (folders.contains("CONTENTS/VIDEO"))
        QVERIFY(StructurePtr(P2DeviceType::instance()->tryTypeForDir(QDir(dir.path()))));
}

// The layout names a card built in assetForLocation(), the location is a path on it, and the
// result is in the form describe() gives. The warnings are beginnings of messages, in the order
// they must come.
void TestP2::assetForLocation_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("warnings");

    // The walk starts in the middle of the recording, at an audio file of 0002CD, yet the result
    // begins with 0001AB: any file of a clip leads to the whole recording.
    QTest::newRow("a chain from its second clip's audio")
        << "chain"
        << "CONTENTS/AUDIO/0002CD01.MXF"
        << "spanned:clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01 "
           "clip:CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01+0002CD02+0002CD03 "
           "clip:CONTENTS/VIDEO/0003EF.MXF+0003EF00+0003EF01"
        << QStringList();
    // Without relations there is no Top to start from, which is logged. A walk that finds one clip
    // gives that clip itself, not a spanned asset with one part.
    QTest::newRow("a clip alone") << "alone"
                                  << "CONTENTS/VIDEO/0009ZZ.MXF"
                                  << "clip:CONTENTS/VIDEO/0009ZZ.MXF+0009ZZ00+0009ZZ01"
                                  << QStringList {
                                         "P2Structure: no Top metadata file for \"0009ZZ\" Rewinding to start"};
    // The missing 0001AB is reported twice: first as the Top of 0003EF, then as the Previous of
    // 0002CD, where the rewinding stops. The recording therefore starts at 0002CD.
    QTest::newRow("Top on a card not mounted: rewound through Previous")
        << "offcard"
        << "CONTENTS/VIDEO/0003EF.MXF"
        << "spanned:clip:CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01+0002CD02+0002CD03 "
           "clip:CONTENTS/VIDEO/0003EF.MXF+0003EF00+0003EF01"
        << QStringList {"P2Structure::getClip: no file name for clip \"0001AB\"",
               "P2Structure: no Top metadata file for \"0003EF\" Rewinding to start",
               "P2Structure::getClip: no file name for clip \"0001AB\""};
    // The location still gives an asset, the plain file, so a video without metadata is not lost
    // from the card.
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
    // Starting from the audio gives the same clip and the same single warning as starting from the
    // video.
    QTest::newRow("the same from an audio file")
        << "brokenchain"
        << "CONTENTS/AUDIO/0001AB00.MXF"
        << "clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01"
        << QStringList {"P2Structure::getClip: no file name for clip \"0002CD\""};
    // 0001AB leads to 0002CD, whose Next is 0001AB again. The walk ends there with each clip
    // listed once.
    QTest::newRow("a cycle of Next") << "cycle"
                                     << "CONTENTS/VIDEO/0001AB.MXF"
                                     << "spanned:clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01 "
                                        "clip:CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01"
                                     << QStringList {"P2Structure: clip relations form a cycle on"};
    // Rewinding from 0002CD reaches 0001AB, whose Previous is 0002CD again, so 0001AB becomes the
    // start. Going forward from it ends at 0002CD, which has no Next, so the cycle is reported
    // once.
    QTest::newRow("a cycle of Previous without Top")
        << "backcycle"
        << "CONTENTS/VIDEO/0002CD.MXF"
        << "spanned:clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01 clip:CONTENTS/VIDEO/0002CD.MXF+0002CD00+0002CD01"
        << QStringList {"P2Structure: no Top metadata file for \"0002CD\" Rewinding to start",
               "P2Structure: clip relations form a cycle on"};
    // Top names the clip itself, so there is no warning about a missing Top, and the repeated clip
    // does not turn the result into a spanned one.
    QTest::newRow("a clip naming itself Next") << "self"
                                               << "CONTENTS/VIDEO/0009ZZ.MXF"
                                               << "clip:CONTENTS/VIDEO/0009ZZ.MXF+0009ZZ00+0009ZZ01"
                                               << QStringList {"P2Structure: clip relations form a cycle on"};
    // Clips are found from their media. The sidecar stands for itself, although it describes a
    // clip on the same card.
    QTest::newRow("the clip XML is a file") << "alone"
                                            << "CONTENTS/CLIP/0009ZZ.XML"
                                            << "file:CONTENTS/CLIP/0009ZZ.XML" << QStringList();
    QTest::newRow("MXF outside VIDEO and AUDIO") << "alone"
                                                 << "CONTENTS/ICON/0009ZZ.MXF"
                                                 << "file:CONTENTS/ICON/0009ZZ.MXF" << QStringList();
    // The result names the .MXF file even though the location was written .Mxf, so the suffix is
    // matched without regard to case.
    QTest::newRow("a suffix written Mxf")
        << "alone"
        << "CONTENTS/VIDEO/0009ZZ.Mxf"
        << "clip:CONTENTS/VIDEO/0009ZZ.MXF+0009ZZ00+0009ZZ01"
        << QStringList {"P2Structure: no Top metadata file for \"0009ZZ\" Rewinding to start"};
}

// Builds the card for the row, asks for the asset at one location, then compares its description
// and the warnings logged on the way. A new layout name needs a branch below, or its card holds
// nothing but the two extra files.
void TestP2::assetForLocation()
{
    QFETCH(QString, layout);
    QFETCH(QString, location);
    QFETCH(QString, expected);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    const QString root = dir.path();
    // The three clips of one recording, 0001AB, 0002CD and 0003EF in that order. The clip is in
    // the second of each pair.
    const auto chain = CardTrees::p2Chain("A", "A", "A");
    // The fields are the stem of the files, the clip name and the id. Stem and name are the same
    // here, but clipIds() has a clip where they differ.
    P2Clip alone {"0009ZZ", "0009ZZ", "060A2B34Z9"};
    if (layout == "chain") {
        for (const auto &clip : chain)
            QVERIFY(CardTrees::writeP2Clip(root, clip.second));
    } else if (layout == "alone" || layout == "noxml" || layout == "self") {
        alone.writeXml = layout != "noxml";
        if (layout == "self")
            alone.relations = {{"Top", ref("0009ZZ", "060A2B34Z9")}, {"Next", ref("0009ZZ", "060A2B34Z9")}};
        QVERIFY(CardTrees::writeP2Clip(root, alone));
    } else if (layout == "offcard") {
        // The first clip of the chain is left out, though the relations of the other two still
        // lead to it.
        QVERIFY(CardTrees::writeP2Clip(root, chain.at(1).second));
        QVERIFY(CardTrees::writeP2Clip(root, chain.at(2).second));
    } else if (layout == "brokenchain") {
        // A copy, because the chain is const and the clip has to change before it is written.
        P2Clip second = chain.at(1).second;
        second.writeXml = false;
        QVERIFY(CardTrees::writeP2Clip(root, chain.at(0).second));
        QVERIFY(CardTrees::writeP2Clip(root, second));
    } else if (layout == "cycle" || layout == "backcycle") {
        P2Clip one {"0001AB", "0001AB", "060A2B34A1"};
        P2Clip two {"0002CD", "0002CD", "060A2B34B2"};
        if (layout == "cycle") {
            one.relations = {{"Top", ref("0001AB", "060A2B34A1")}, {"Next", ref("0002CD", "060A2B34B2")}};
            two.relations = {{"Top", ref("0001AB", "060A2B34A1")}, {"Next", ref("0001AB", "060A2B34A1")}};
        } else {
            // Neither clip has a Top, so the start can be found only by going back through
            // Previous.
            one.relations = {{"Previous", ref("0002CD", "060A2B34B2")}, {"Next", ref("0002CD", "060A2B34B2")}};
            two.relations = {{"Previous", ref("0001AB", "060A2B34A1")}};
        }
        QVERIFY(CardTrees::writeP2Clip(root, one));
        QVERIFY(CardTrees::writeP2Clip(root, two));
    }
    // Written for each layout, also those without a clip 0009ZZ, where the stray files must not
    // change the result or add warnings.
    for (const QString &extra : {"CONTENTS/ICON/0009ZZ.MXF", "CONTENTS/VIDEO/0009ZZ.Mxf"})
        QVERIFY(CardTrees::writeFile(root, extra));

    // Held by a shared pointer because the location refers to the card as well. A card on the
    // stack could be deleted through such a reference.
    StructurePtr card(new P2Structure(QDir(root)));
    // Starts after the card is made, so the messages compared below are those of the lookup.
    MessageCapture capture;
    const StructureAssetPtr asset = card->assetForLocation(StructureLocation(card, QDir(root).filePath(location)));
    // Must come before describe(), which would follow a null asset into allLocations().
    QVERIFY(asset);
    QCOMPARE(describe(asset, root), expected);
    const QStringList got = capture.warnings();
    // Equal sizes make got.at(i) valid in the loop below, and they also catch a warning that no
    // row expects.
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
    QVERIFY(CardTrees::writeP2Clip(dir.path(), P2Clip {"0009ZZ", "0009ZZ", "060A2B34Z9"}));
    Device device {QDir(dir.path())};
    QCOMPARE(device.structure()->getTypeName(), QStringLiteral("P2Structure"));
    // Of a spanned recording only the text up to the first space is kept, which is its prefix and
    // its first clip.
    QStringList clips;
    int files = 0;
    for (const StructureAssetPtr &asset : device.assets()) {
        const QString text = describe(asset, dir.path());
        if (text.startsWith("file:"))
            ++files;
        else
            clips << text.section(QLatin1Char(' '), 0, 0);
    }
    // Makes the comparison independent of the order in which the device lists its assets. Sorted,
    // "clip:" comes before "spanned:".
    clips.sort();
    QCOMPARE(clips,
        (QStringList {"clip:CONTENTS/VIDEO/0009ZZ.MXF+0009ZZ00+0009ZZ01",
            "spanned:clip:CONTENTS/VIDEO/0001AB.MXF+0001AB00+0001AB01"}));
    // One XML file for each of the four clips, three of the recording and one alone. The media
    // files are not counted, since they are part of the clip assets.
    QCOMPARE(files, 4);
    QCOMPARE(device.metaDataImportFormat().value(), AssetIO::ImportExportP2Device);
}

// Internal ids are those of clips on this card, external ones those that relations name but no
// clip here has.
void TestP2::clipIds()
{
    QTemporaryDir dir;
    P2Clip one {"0001AB", "0001AB", ""};
    // Next points to a clip on this card, so its id must not show up as external. Top points to an
    // id that no clip here has.
    one.relations = {{"Next", ref("0002CD", "060A2B34B2")}, {"Top", ref("0009ZZ", "OTHERCARD")}};
    P2Clip two {"0002CD", "0002CD", "060A2B34B2"};
    // Another file, 0003EF, that claims the clip name 0002CD with an id of its own, so one name
    // stands for two files.
    P2Clip copy {"0003EF", "0002CD", "060A2B34C3"};
    for (const P2Clip &clip : {one, two, copy})
        QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    const auto card = p2(dir.path());
    MessageCapture capture;
    // An empty first id adds no internal id; the later ones of the same file stay external.
    QCOMPARE(card->getInternalClipIds(), (QSet<QString> {"060A2B34B2", "060A2B34C3"}));
    QCOMPARE(card->getExternalClipIds(), (QSet<QString> {"OTHERCARD"}));
    // The list is compared whole after both calls, so the clash, with its three messages, must be
    // reported once and not again by the second call.
    QCOMPARE(capture.warnings(),
        (QStringList {"P2Structure::getClipIds: already have a ClipName mapping for  \"0002CD\"",
            "  current: \"0002CD\"", "  new:     \"0003EF\""}));
    // The later file in name order wins the name.
    QCOMPARE(card->getClip("0002CD", "060A2B34C3").fileName, QStringLiteral("0003EF"));
    // The name alone is not enough: 0002CD is known, but an id that does not match gives no clip.
    QVERIFY(!card->getClip("0002CD", "OTHERCARD").isValid());
}

void TestP2::audioFiles()
{
    QTemporaryDir dir;
    // Track 02 is left out on purpose. The files are counted up from 00 and the search ends at the
    // first gap, so 03 is not returned.
    QVERIFY(CardTrees::writeFiles(dir.path(),
        {"CONTENTS/VIDEO/0001AB.MXF", "CONTENTS/AUDIO/0001AB00.MXF", "CONTENTS/AUDIO/0001AB01.MXF",
            "CONTENTS/AUDIO/0001AB03.MXF", "OTHER/0001AB.MXF"}));
    const auto card = p2(dir.path());
    QCOMPARE(card->audioFilesForVideoFile(dir.filePath("CONTENTS/VIDEO/0001AB.MXF")),
        (QStringList {dir.filePath("CONTENTS/AUDIO/0001AB00.MXF"), dir.filePath("CONTENTS/AUDIO/0001AB01.MXF")}));
    MessageCapture capture;
    // The audio folder is looked for beside the folder of the video. OTHER has none, and
    // CONTENTS/AUDIO is not used in its place, although it holds files with the same stem.
    QVERIFY(card->audioFilesForVideoFile(dir.filePath("OTHER/0001AB.MXF")).isEmpty());
    QCOMPARE(capture.warnings(), QStringList {"P2Structure: didn't find audio dir"});
}

void TestP2::clipNames_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");

    // A user name that merely repeats the id tells a reader nothing, so the clip name 0001AB is
    // expected instead.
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
    P2Clip clip {"0001AB", "0001AB", id};
    clip.userClipName = user;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), clip));
    const auto card = p2(dir.path());
    QCOMPARE(card->clipNameForVideoFile(dir.filePath("CONTENTS/VIDEO/0001AB.MXF")), expected);
}

void TestP2::metaDataAndProxy()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), P2Clip {"0001AB", "0001AB", "060A2B34A1"}));
    // The folder exists but stays empty, which separates a clip without a proxy from a card
    // without a proxy folder.
    QVERIFY(QDir(dir.path()).mkpath("CONTENTS/PROXY"));
    const auto card = p2(dir.path());
    const QString video = dir.filePath("CONTENTS/VIDEO/0001AB.MXF");
    QCOMPARE(card->metaDataFile(video), dir.filePath("CONTENTS/CLIP/0001AB.XML"));
    MessageCapture capture;
    // No proxy file gives an empty path and no warning, as the next line checks.
    QCOMPARE(card->proxyFileForVideoFile(video), QString());
    QVERIFY(capture.warnings().isEmpty());
    // A video at the root of the card has no CLIP or PROXY folder where they are looked for. Both
    // calls return an empty path, and each logs one warning.
    QCOMPARE(card->metaDataFile(dir.filePath("0001AB.MXF")), QString());
    QCOMPARE(card->proxyFileForVideoFile(dir.filePath("0001AB.MXF")), QString());
    QCOMPARE(
        capture.warnings(), (QStringList {"P2Structure: didn't find clips dir", "P2Structure: didn't find proxy dir"}));
}

void TestP2::deviceInfo()
{
    QTemporaryDir empty;
    QVERIFY(QDir(empty.path()).mkpath("CONTENTS/VIDEO"));
    // The temporary pointer keeps the structure alive until the end of this statement, and the
    // result is a value that outlasts it.
    const DeviceInfo bare = p2(empty.path())->deviceInfo();
    QCOMPARE(bare.name, QStringLiteral("P2"));
    QCOMPARE(bare.model, QString());
    // A card without clips counts as the first and only one.
    QCOMPARE(bare.cardNumber, 1);
    QCOMPARE(bare.cardCount, 1);

    // A clip naming a clip of a card that is not there leaves the count open.
    QTemporaryDir dir;
    const auto chain = CardTrees::p2Chain("A", "B", "B");
    // Only the first clip is written, so its relations lead to clips that this card does not have.
    QVERIFY(CardTrees::writeP2Clip(dir.path(), chain.at(0).second));
    const DeviceInfo info = p2(dir.path())->deviceInfo();
    // Comes from the clip's metadata: the card without clips above has an empty model.
    QCOMPARE(info.model, QStringLiteral("AJ-PX270"));
    QCOMPARE(info.cardNumber, 1);
    // Zero stands for a count that is not known, while the card's own number is still given.
    QCOMPARE(info.cardCount, 0);
}

void TestP2::json()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeP2Clip(dir.path(), P2Clip {"0001AB", "0001AB", "060A2B34A1"}));
    StructurePtr card(new P2Structure(QDir(dir.path())));
    // The type is found from the JSON alone, so the saved form has to carry both the type and the
    // root folder.
    const StructurePtr read = DeviceType::structureForJSON(card->toJSON());
    QVERIFY(read);
    QCOMPARE(read->getTypeName(), QStringLiteral("P2Structure"));
    QCOMPARE(read->rootDir(), card->rootDir());
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestP2)
#include "tst_p2.moc"
