// XDCAM EX cards: detection, the container of loose or foldered clips, the recordings that
// MEDIAPRO.XML groups across files (with its addresses taken by their last component only), the
// metadata file beside a clip and the JSON form.

#include "CardTrees.h"
#include "MessageCapture.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/XDCamEXStructure.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the card without detection, so a test can also use a tree that detection would turn down,
// such as the clip folder without clips in relatedLists().
QExplicitlySharedDataPointer<XDCamEXStructure> ex(const QString &root)
{
    return QExplicitlySharedDataPointer<XDCamEXStructure>(new XDCamEXStructure(QDir(root)));
}

// MEDIAPRO.XML with the Materials given as (type, umid, uri, components); components are
// (umid, mediaId) pairs.
QByteArray mediaPro(const QList<QStringList> &materials)
{
    // The systemKind written here is the model that cardAssets() expects from the device
    // information.
    QString xml = "<?xml version=\"1.0\"?><MediaProfile><Properties><System systemKind=\"PMW-EX3\"/></Properties>"
                  "<Contents>";
    for (const QStringList &material : materials) {
        xml += QStringLiteral("<Material type=\"%1\" umid=\"%2\" uri=\"%3\">")
                   .arg(material.at(0), material.at(1), material.at(2));
        for (int i = 3; i < material.size(); ++i) {
            // Entries from the fourth on are component umids. A leading "#" is cut off and adds a
            // mediaId: "#UB" becomes umid UB with mediaId 1. The uri is made from the umid,
            // ./UB.MP4, and matches no clip in these tests, so the clip's name can only come from
            // the Material with that umid.
            const QString component = material.at(i);
            const bool media = component.startsWith(QLatin1Char('#'));
            xml += QStringLiteral("<Component umid=\"%1\" uri=\"./%1.MP4\"%2/>")
                       .arg(media ? component.mid(1) : component, media ? QStringLiteral(" mediaId=\"1\"") : QString());
        }
        xml += QStringLiteral("</Material>");
    }
    xml += "</Contents></MediaProfile>";
    return xml.toUtf8();
}

// Turns assets into lines that can be compared. Assets that are neither spanned nor single clips
// are left out. The lines are sorted, so the order of the assets does not matter, but the parts of
// a spanned clip keep theirs, since that is the order of the recording.
QStringList describe(const QList<StructureAssetPtr> &assets, const QString &root)
{
    QStringList lines;
    for (const StructureAssetPtr &asset : assets) {
        if (auto *spanned = dynamic_cast<SpannedClipStructureAsset *>(asset.data())) {
            QStringList parts;
            for (const StructureAssetPtr &part : spanned->clips())
                parts << QDir(root).relativeFilePath(part->allLocations().first().absolutePath());
            lines << "spanned:" + parts.join(QLatin1Char('+'));
        } else if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
            lines << "clip:" + QDir(root).relativeFilePath(clip->video().absolutePath());
        }
    }
    lines.sort();
    return lines;
}

} // namespace

// The tests go from detection over the grouping in MEDIAPRO.XML to a whole card read through
// Device, and end with the stored form. Each one builds its own tree in a temporary folder.
class TestXDCamEX : public QObject
{
    Q_OBJECT

private slots:
    void containers_data();
    void containers();
    void relatedLists_data();
    void relatedLists();
    void cardAssets();
    void metaDataFiles();
    void json();
};

// The type column is the outcome of the full detection, the container and media columns that of
// the EX type asked alone. An empty container means that the EX type returns no structure at all.
void TestXDCamEX::containers_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("container");
    QTest::addColumn<bool>("media");

    QTest::newRow("clip folders") << QStringList {"BPAV/CLPR/ABC0001/ABC0001.MP4"} << "XDCamEXStructure"
                                  << "mp4" << true;
    QTest::newRow("loose AVI") << QStringList {"BPAV/CLPR/ABC0001.AVI"} << "XDCamEXStructure"
                               << "avi" << true;
    QTest::newRow("loose AVI and MP4: MP4 wins")
        << QStringList {"BPAV/CLPR/ABC0001.AVI", "BPAV/CLPR/ABC0002.MP4"} << "XDCamEXStructure"
        << "mp4" << true;
    // The two answers differ here: the EX type accepts a CLPR folder without clips, with mp4 as
    // the container and no media files, but the full detection still ends at the unknown format.
    QTest::newRow("no clips: the unknown format") << QStringList {"BPAV/CLPR/notes.txt"} << "UnknownStructure"
                                                  << "mp4" << false;
    QTest::newRow("no CLPR") << QStringList {"BPAV/MEDIAPRO.XML"} << "UnknownStructure"
                             << "" << false;
}

void TestXDCamEX::containers()
{
    QFETCH(QStringList, files);
    QFETCH(QString, type);
    QFETCH(QString, container);
    QFETCH(bool, media);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    QCOMPARE(DeviceType::structureForDir(QDir(dir.path()))->getTypeName(), type);
    // Asks the EX type directly, past the other formats. StructurePtr takes over the returned
    // pointer, which may be null, so it is tested before the cast; the cast itself relies on the
    // EX type making only EX structures.
    const StructurePtr made(XDCamEXDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    QCOMPARE(bool(made), !container.isEmpty());
    if (made) {
        QCOMPARE(static_cast<XDCamEXStructure *>(made.data())->containerType().standardSuffix(), container);
        QCOMPARE(made->hasMediaFiles(), media);
    }
}

// A list names the files of one recording in order. Clips that no edit list joins get a list of
// their own.
void TestXDCamEX::relatedLists_data()
{
    QTest::addColumn<QList<QStringList>>("materials");
    QTest::addColumn<QList<QStringList>>("lists");
    QTest::addColumn<QStringList>("warnings");

    // The umids differ from the file names on purpose, so a component that was not resolved
    // through its Material would show up in the result.
    const QList<QStringList> abc {{"MP4", "UA", "./ABC0001/ABC0001.MP4"}, {"MP4", "UB", "./ABC0002/ABC0002.MP4"},
        {"MP4", "UC", "./ABC0003/ABC0003.MP4"}};
    QTest::newRow("an edit list joins A and B")
        << (abc + QList<QStringList> {{"PD-EDL", "UE", "./E.SMI", "UA", "UB"}})
        << QList<QStringList> {{"ABC0001.MP4", "ABC0002.MP4"}, {"ABC0003.MP4"}} << QStringList();
    // UB is skipped because of its mediaId. That leaves UA alone in the edit list, which joins
    // nothing, so all three clips stay single.
    QTest::newRow("components with a mediaId do not count")
        << (abc + QList<QStringList> {{"PD-EDL", "UE", "./E.SMI", "UA", "#UB"}})
        << QList<QStringList> {{"ABC0001.MP4"}, {"ABC0002.MP4"}, {"ABC0003.MP4"}} << QStringList();
    // UX belongs to no Material. It is reported and dropped, and the clips that are known are not
    // lost with it.
    QTest::newRow("a umid without a name keeps the others single")
        << (abc + QList<QStringList> {{"PD-EDL", "UE", "./E.SMI", "UA", "UX"}})
        << QList<QStringList> {{"ABC0001.MP4"}, {"ABC0002.MP4"}, {"ABC0003.MP4"}}
        << QStringList {"XDCamEXStructure: no name for umid \"UX\""};
    // Type and extension must both be in capitals: the first entry fails on its type, the second
    // on its extension, and only C.MP4 is left.
    QTest::newRow("lower-case type and extension are skipped")
        << QList<QStringList> {{"mp4", "UA", "./A.MP4"}, {"MP4", "UB", "./B.mp4"}, {"MP4", "UC", "./C.MP4"}}
        << QList<QStringList> {{"C.MP4"}} << QStringList();
    QTest::newRow("addresses by their last component only")
        << QList<QStringList> {{"MP4", "UA", "../../../etc/ABC0001.MP4"}, {"MP4", "UB", "/abs/path/ABC0002.MP4"}}
        << QList<QStringList> {{"ABC0001.MP4"}, {"ABC0002.MP4"}} << QStringList();
    // Without materials the file is not written at all. The result is empty, with one warning from
    // the XML reader and one from the structure, in that order.
    QTest::newRow("no MEDIAPRO.XML") << QList<QStringList>() << QList<QStringList>()
                                     << QStringList {"DeviceXML: didn't find clips xml file:",
                                            "XDCamEXStructure: unexpected MEDIAPRO.XML structure"};
}

void TestXDCamEX::relatedLists()
{
    QFETCH(QList<QStringList>, materials);
    QFETCH(QList<QStringList>, lists);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    // One empty clip folder and no MP4 files: the names in the lists come from MEDIAPRO.XML alone
    // and do not show that a file exists.
    QVERIFY(QDir(dir.path()).mkpath("BPAV/CLPR/ABC0001"));
    if (!materials.isEmpty())
        QVERIFY(CardTrees::writeFile(dir.path(), "BPAV/MEDIAPRO.XML", mediaPro(materials)));
    MessageCapture capture;
    QCOMPARE(ex(dir.path())->relatedLists(), lists);
    const QStringList got = capture.warnings();
    // The counts are compared first, which also keeps the index below within the list.
    QCOMPARE(got.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(got.at(i).startsWith(warnings.at(i)), qPrintable(got.at(i)));
}

void TestXDCamEX::cardAssets()
{
    QTemporaryDir dir;
    for (const char *clip : {"ABC0001", "ABC0002", "ABC0003"}) {
        const QString name = QString::fromLatin1(clip);
        QVERIFY(CardTrees::writeFile(dir.path(), QStringLiteral("BPAV/CLPR/%1/%1.MP4").arg(name)));
        QVERIFY(CardTrees::writeFile(dir.path(), QStringLiteral("BPAV/CLPR/%1/%1M01.XML").arg(name),
            CardTrees::xdcamClipXml(CardTrees::XDCamClip())));
    }
    QVERIFY(CardTrees::writeFile(dir.path(), "BPAV/MEDIAPRO.XML",
        mediaPro({{"MP4", "UA", "./ABC0001/ABC0001.MP4"}, {"MP4", "UB", "./ABC0002/ABC0002.MP4"},
            {"MP4", "UC", "./ABC0003/ABC0003.MP4"}, {"PD-EDL", "UE", "./E.SMI", "UA", "UB"}})));
    // The disc file lies in the root of the card, beside BPAV and not in it.
    QVERIFY(CardTrees::writeFile(dir.path(), "DISCMETA.XML", "<DiscMeta><UserDiscId value=\"EX-1\"/></DiscMeta>"));
    const Device device {QDir(dir.path())};
    QCOMPARE(device.structure()->getTypeName(), QStringLiteral("XDCamEXStructure"));
    // ABC0001 and ABC0002 appear only as parts of the spanned clip and not a second time as single
    // ones; a card that listed both would import them twice.
    QCOMPARE(describe(device.assets(), dir.path()),
        (QStringList {"clip:BPAV/CLPR/ABC0003/ABC0003.MP4",
            "spanned:BPAV/CLPR/ABC0001/ABC0001.MP4+BPAV/CLPR/ABC0002/ABC0002.MP4"}));
    QCOMPARE(device.info().name, QStringLiteral("XDCam EX"));
    QCOMPARE(device.info().model, QStringLiteral("PMW-EX3"));
    QCOMPARE(device.info().disc, QStringLiteral("EX-1"));
    // The name is the title from the XML beside the clip, not the file name ABC0003.
    QCOMPARE(device.clipNameForVideoFile(dir.filePath("BPAV/CLPR/ABC0003/ABC0003.MP4")), QStringLiteral("Interview"));
    QCOMPARE(device.clipData(dir.filePath("BPAV/CLPR/ABC0003/ABC0003.MP4")).frameCount, 250);
    QCOMPARE(device.metaDataImportFormat().value(), AssetIO::ImportExportXDCAMDevice);
    const auto card = ex(dir.path());
    QCOMPARE(card->videoLocationForName("ABC0001.MP4").absolutePath(), dir.filePath("BPAV/CLPR/ABC0001/ABC0001.MP4"));
    MessageCapture capture;
    // The clips of this card are MP4, so a name with another extension is refused with a warning
    // even though ABC0001 exists.
    QVERIFY(card->videoLocationForName("ABC0001.AVI").isNull());
    QVERIFY(capture.warnings().first().startsWith("XDCamEXStructure::videoLocationForName: bad video name"));
    // A name whose clip folder would be "..": no location outside CLPR.
    QVERIFY(card->videoLocationForName("...MP4").isNull());
}

// A clip folder must hold exactly one XML file. A has one, B has two and C has none; the last two
// give no metadata, since nothing says which file would be the right one.
void TestXDCamEX::metaDataFiles()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(),
        {"BPAV/CLPR/A/A.MP4", "BPAV/CLPR/A/AM01.XML", "BPAV/CLPR/B/B.MP4", "BPAV/CLPR/B/BM01.XML",
            "BPAV/CLPR/B/BR01.XML", "BPAV/CLPR/C/C.MP4"}));
    const auto card = ex(dir.path());
    QCOMPARE(card->metaDataFile(dir.filePath("BPAV/CLPR/A/A.MP4")), dir.filePath("BPAV/CLPR/A/AM01.XML"));
    MessageCapture capture;
    QCOMPARE(card->metaDataFile(dir.filePath("BPAV/CLPR/B/B.MP4")), QString());
    QVERIFY(!card->clipData(dir.filePath("BPAV/CLPR/C/C.MP4")).isValid());
    // One warning for B from metaDataFile() and one for C from clipData(), which shows that
    // clipData() finds its XML under the same rule.
    QCOMPARE(capture.count(QtWarningMsg, "XDCamEXStructure: unexpected number of XML files:"), 2);
}

void TestXDCamEX::json()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"BPAV/CLPR/ABC0001.AVI"}));
    QVERIFY(CardTrees::writeFile(dir.path(), "BPAV/MEDIAPRO.XML", mediaPro({{"AVI", "UA", "./ABC0001.AVI"}})));
    const auto card = ex(dir.path());
    const QVariantMap before = card->toJSON().toMap();
    // The lists are read on demand, so a card that was not asked for them stores no such key,
    // rather than an empty list that would look like a card without clips.
    QVERIFY(!before.contains("related_lists"));
    QCOMPARE(before.value("container_type").toString(), QStringLiteral("avi"));
    QCOMPARE(before.value("extension").toString(), QStringLiteral(".AVI"));
    QCOMPARE(before.value("in_clip_folders").toBool(), false);
    // Called for its side effect: the lists are kept in the structure, and the next toJSON()
    // includes them.
    card->relatedLists();
    const QVariant form = card->toJSON();
    QCOMPARE(form.toMap().value("related_lists").toList().size(), 1);
    const StructurePtr read = DeviceType::structureForJSON(form);
    QVERIFY(read);
    // The whole form is compared, so a field that is written but not read back fails here.
    QCOMPARE(read->toJSON(), form);
    // Without the lists, the restored card reads MEDIAPRO.XML on first use.
    const StructurePtr fresh = DeviceType::structureForJSON(before);
    QCOMPARE(static_cast<XDCamEXStructure *>(fresh.data())->relatedLists(), QList<QStringList> {{"ABC0001.AVI"}});
}

QTEST_GUILESS_MAIN(TestXDCamEX)
#include "tst_xdcam_ex.moc"
