/*
 * Checks that reading EVS clip XML yields the clip name from the first XT_ClipName element and
 * leaves the other clip data checked here empty. The clipName test runs one table of small
 * documents, each with the name and the warning expected from it. The other two tests pin down
 * what is not read and the map of importable custom fields.
 */
#include "interchange/assetio/EVSXML.h"

#include <QtTest>

using namespace AssetIO;

class TestEvsXml : public QObject
{
    Q_OBJECT

private slots:
    void clipName_data();
    void clipName();
    void nothingElse();
    void importMap();
};

void TestEvsXml::clipName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    // An empty warning means that none is announced to Qt Test for the row.
    QTest::addColumn<QString>("warning");

    QTest::newRow("export") << QByteArray(
        "<?xml version=\"1.0\"?>\n<EVS_Metadatas><Clips_Infos><Clip><XFile_Clip_Infos>"
        "<XT_ClipName>MATCH_CAM1_0001</XT_ClipName></XFile_Clip_Infos></Clip>"
        "</Clips_Infos></EVS_Metadatas>")
                            << QStringLiteral("MATCH_CAM1_0001") << QString();
    // The first in document order, wherever it lies.
    QTest::newRow("several") << QByteArray("<a><b><XT_ClipName>first</XT_ClipName></b><XT_ClipName>second</XT_ClipName>"
                                           "</a>")
                             << QStringLiteral("first") << QString();
    QTest::newRow("elsewhere") << QByteArray("<Other><Deep><XT_ClipName>CAM2</XT_ClipName></Deep></Other>")
                               << QStringLiteral("CAM2") << QString();
    QTest::newRow("cdata") << QByteArray("<a><XT_ClipName><![CDATA[A & B]]></XT_ClipName></a>")
                           << QStringLiteral("A & B") << QString();
    // Only the root is in the namespace: XT_ClipName has no prefix and there is no default
    // namespace.
    QTest::newRow("namespaced") << QByteArray("<e:a xmlns:e=\"urn:evs\"><XT_ClipName>N</XT_ClipName></e:a>")
                                << QStringLiteral("N") << QString();
    // The warning is about a missing element, not a missing name, so an empty element gives an
    // empty name without one.
    QTest::newRow("empty element") << QByteArray("<a><XT_ClipName/></a>") << QString() << QString();
    // Text inside a child element is not taken as the name.
    QTest::newRow("element first") << QByteArray("<a><XT_ClipName><b>x</b></XT_ClipName></a>") << QString()
                                   << QString();
    QTest::newRow("other case") << QByteArray("<a><xt_clipname>x</xt_clipname></a>") << QString()
                                << QStringLiteral("DeviceXML: no \"XT_ClipName\" nodes");
    QTest::newRow("missing") << QByteArray("<EVS_Metadatas/>") << QString()
                             << QStringLiteral("DeviceXML: no \"XT_ClipName\" nodes");
    // Input that can't be parsed ends in the same warning as a document without the element.
    QTest::newRow("not xml") << QByteArray("XT_ClipName: CAM1") << QString()
                             << QStringLiteral("DeviceXML: no \"XT_ClipName\" nodes");
    QTest::newRow("empty") << QByteArray() << QString() << QStringLiteral("DeviceXML: no \"XT_ClipName\" nodes");
}

void TestEvsXml::clipName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    // This has to come before the call that warns. The test also fails if the announced message
    // never arrives, so the row checks the warning as well as the name.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    QCOMPARE(EVS::clipDataFromXML(bytes, {}).clip.metaData().clipName(), name);
}

void TestEvsXml::nothingElse()
{
    // Scene and timecode are filled in on purpose, so the empty fields below show that they are
    // passed over and not just absent.
    const ClipExport clip = EVS::clipDataFromXML(
        "<EVS_Metadatas><Clips_Infos><Clip><XFile_Clip_Infos><XT_ClipName>MATCH_CAM1_0001</XT_ClipName>"
        "<XT_Scene>4</XT_Scene><XT_TC_IN>10:00:00:00</XT_TC_IN></XFile_Clip_Infos></Clip></Clips_Infos>"
        "</EVS_Metadatas>",
        {});
    QVERIFY(clip.clip.metaData().scene().isEmpty());
    QVERIFY(clip.clip.metaData().take().isEmpty());
    QVERIFY(clip.clip.capture().tape().isEmpty());
    QVERIFY(clip.clip.assetData().customData().isEmpty());
    QVERIFY(clip.clip.videoEssence().isEmpty());
    QVERIFY(clip.logEntries.isEmpty());
    QVERIFY(clip.markers.isEmpty());
}

void TestEvsXml::importMap()
{
    QMap<QString, QString> expected;
    expected.insert(
        QStringLiteral("/EVS_Metadatas/Clips_Infos/Clip/XFile_Clip_Infos/XT_ClipName"), QStringLiteral("CLIPNAME"));
    // The whole map is compared, so an added path fails here just as a changed one does.
    QCOMPARE(EVS::customFieldImportMap(), expected);
}

QTEST_GUILESS_MAIN(TestEvsXml)
#include "tst_evsxml.moc"
