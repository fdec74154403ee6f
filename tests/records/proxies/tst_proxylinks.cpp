/*
 * Checks how proxy links, clip locations and clip proxy links are written to JSON and read back,
 * largely against golden files. Three builders, link(), smbSpace() and clipLinks(), supply records
 * with literal ids and UUIDs, so the written JSON is the same on every run. A golden file can
 * serve in both directions: a built record is written and compared with it, then fixture() loads
 * the same file into a new record, which is written and compared again. Other tests read sparse or
 * malformed maps into filled records, which shows what a read resets and what it leaves.
 */
#include "records/proxies/ProxyLinkData.h"

#include "records/assets/ClipData.h"
#include "records/mediaspaces/MediaSpaceData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QTest>

using namespace Qorm;

namespace {

// Takes the bare name: "proxylink-full" becomes records/proxies/golden/proxylink-full.json. The
// file is thus input as well as expected output, so editing it changes both sides of a round trip.
QVariant fixture(const QString &name)
{
    return GoldenJson::load(QStringLiteral("records/proxies/golden/%1.json").arg(name)).toVariant();
}

// proxylink-full.json must agree with these values, and so must the entry nested in
// clipproxylink-full.json, because clipLinks() embeds this record. linkReading() also relies on
// 640 x 360 surviving a read.
ProxyLinkData link()
{
    ProxyLinkData link;
    link.mediaSpaceUuid = QUuid("{12345678-90ab-cdef-1234-567890abcdef}");
    link.mediaSpaceName = QStringLiteral("Proxies");
    link.clipId = 12;
    link.proxyFileId = 77;
    link.proxyFileName = QStringLiteral("{0a1b2c3d-0000-1111-2222-333344445555}.mp4");
    link.proxyPath = QStringLiteral("proxies/a.mp4");
    link.scheme = ProxyLinkData::SchemeZrtLinks;
    link.proxyType = Media::ProxyTypeStreaming;
    link.proxyWidth = 640;
    link.proxyHeight = 360;
    return link;
}

// Carries the same UUID as link() under another name, "Projects" instead of "Proxies".
MediaSpaceData smbSpace()
{
    MediaSpaceData space;
    space.setMediaSpaceID(42);
    space.setMediaSpaceUUID(QUuid("{12345678-90ab-cdef-1234-567890abcdef}"));
    space.setName(QStringLiteral("Projects"));
    space.setType(SpaceTypeSmb);
    return space;
}

ClipProxyLinkData clipLinks()
{
    ClipProxyLinkData clip;
    clip.clipId = 12;
    clip.clipUuid = QUuid("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");
    clip.clipName = QStringLiteral("Interview");
    clip.width = 1920;
    clip.height = 1080;
    clip.containerName = QStringLiteral("mov");
    clip.codecName = QStringLiteral("AVC H264");
    clip.parentClipId = 3;
    // Two children, one online location and one proxy: lists() needs these to be filled, so that a
    // read which empties them can be noticed.
    clip.childClipIds = {4, 5};
    clip.onlineLocations = {ClipLocation(smbSpace(), QStringLiteral("Content/a.mov"))};
    clip.proxyLocations = {link()};
    return clip;
}

} // namespace

class TestProxyLinks : public QObject
{
    Q_OBJECT

private slots:
    void linkValidity();
    void linkJson();
    void linkReading();
    void lists_data();
    void lists();
    void locationJson();
    void locationReading();
    void clipLinksJson();
    void clipLinksReading();
    void clipLinksFromClip();
};

// Starts from a record that is just complete enough and spoils one condition at a time. Valid
// takes a clip id other than 0, a media space known by name or by UUID, and a proxy type other
// than none.
void TestProxyLinks::linkValidity()
{
    QVERIFY(!ProxyLinkData().isValid());
    ProxyLinkData byName;
    byName.clipId = 12;
    byName.proxyFileName = QStringLiteral("p.mp4");
    byName.mediaSpaceName = QStringLiteral("Proxies");
    byName.proxyType = Media::ProxyTypeStreaming;
    QVERIFY(byName.isValid());
    ProxyLinkData byUuid = byName;
    // With the name gone the UUID alone must identify the space; once that is null too, nothing
    // does and the link is invalid.
    byUuid.mediaSpaceName.clear();
    byUuid.mediaSpaceUuid = QUuid::createUuid();
    QVERIFY(byUuid.isValid());
    byUuid.mediaSpaceUuid = QUuid();
    QVERIFY(!byUuid.isValid());
    byName.clipId = 0;
    QVERIFY(!byName.isValid());
    // Puts a good clip id back first, so that the proxy type is the only possible reason for the
    // next refusal.
    byName.clipId = 1;
    byName.proxyType = Media::ProxyTypeNone;
    QVERIFY(!byName.isValid());
    QVERIFY(!ProxyLinkData().isLinked());
    QVERIFY(link().isLinked());
}

void TestProxyLinks::linkJson()
{
    QCOMPARE_GOLDEN(link().toJSON(), "records/proxies/golden/proxylink-full.json");
    QCOMPARE_GOLDEN(ProxyLinkData().toJSON(), "records/proxies/golden/proxylink-default.json");
    // The golden file covers a single scheme, so the text of the other one is checked directly.
    ProxyLinkData copy = link();
    copy.scheme = ProxyLinkData::SchemeCopy;
    QCOMPARE(copy.toJSON().toMap().value("scheme").toString(), QString("copy"));
}

void TestProxyLinks::linkReading()
{
    ProxyLinkData read;
    QVERIFY(read.fromJSON(fixture("proxylink-full")));
    QCOMPARE_GOLDEN(read.toJSON(), "records/proxies/golden/proxylink-full.json");

    // Absent type is streaming, absent ids 0; absent sizes stay; a scheme in capitals is none.
    ProxyLinkData sized = link();
    // The record is filled beforehand so leftovers would show: clip id 12 and file id 77 drop to 0
    // and the path is emptied, while 640 and 360 remain. The malformed UUID text gives a null UUID
    // and does not make the read fail.
    QVERIFY(sized.fromJSON(QVariantMap {{"scheme", "COPY"}, {"mediaspace_uuid", "{not-a-uuid}"}}));
    QCOMPARE(sized.proxyType, Media::ProxyTypeStreaming);
    QCOMPARE(sized.clipId, 0);
    QCOMPARE(sized.proxyFileId, 0);
    QCOMPARE(sized.scheme, ProxyLinkData::SchemeNone);
    QCOMPARE(sized.proxyWidth, 640);
    QCOMPARE(sized.proxyHeight, 360);
    QVERIFY(sized.mediaSpaceUuid.isNull());
    QCOMPARE(sized.proxyPath, QString());

    MessageCapture capture;
    ProxyLinkData odd;
    // A type that is present but unknown gives none and a warning, unlike an absent type, which
    // means streaming. The UUID text has no braces here and must still parse to the same value as
    // the braced form.
    odd.fromJSON(
        QVariantMap {{"proxy_type", "thumbnail"}, {"mediaspace_uuid", "12345678-90ab-cdef-1234-567890abcdef"}});
    QCOMPARE(odd.proxyType, Media::ProxyTypeNone);
    QVERIFY(!capture.warnings().isEmpty());
    QCOMPARE(odd.mediaSpaceUuid, QUuid("{12345678-90ab-cdef-1234-567890abcdef}"));
}

void TestProxyLinks::lists_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("names");

    // Both spellings of the name key are present, so that the same map can be read as a proxy link
    // and as a clip location.
    const QVariantMap one {{"mediaspace", "A"}, {"media_space_name", "A"}, {"media_space_type", "smb"}};
    const QVariantMap two {{"mediaspace", "B"}, {"media_space_name", "B"}, {"media_space_type", "nfs"}};
    QTest::newRow("array") << QVariant(QVariantList {one, two}) << QStringList {"A", "B"};
    // An object that is not wrapped in an array counts as a list of one.
    QTest::newRow("single object") << QVariant(one) << QStringList {"A"};
    QTest::newRow("empty array") << QVariant(QVariantList()) << QStringList();
    QTest::newRow("missing") << QVariant() << QStringList();
    QTest::newRow("null") << SystemData::nullValue() << QStringList();
}

// A missing or null list is no record at all.
void TestProxyLinks::lists()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, names);
    QStringList links;
    for (const ProxyLinkData &entry : ProxyLinkData::listFromJSON(value))
        links << entry.mediaSpaceName;
    QStringList locations;
    for (const ClipLocation &entry : ClipLocation::listFromJSON(value))
        locations << entry.mediaSpaceName;
    QCOMPARE(links, names);
    QCOMPARE(locations, names);

    // The clip already holds one location and one proxy. The "array" row must therefore end with 2
    // entries and not 3, and the empty rows with 0: reading replaces the lists and does not
    // append.
    ClipProxyLinkData clip = clipLinks();
    clip.fromJSON(QVariantMap {{"online_locations", value}, {"proxy_locations", value}});
    QCOMPARE(clip.onlineLocations.size(), names.size());
    QCOMPARE(clip.proxyLocations.size(), names.size());
}

void TestProxyLinks::locationJson()
{
    const ClipLocation location(smbSpace(), QStringLiteral("Content/a.mov"));
    QCOMPARE_GOLDEN(location.toJSON(), "records/proxies/golden/cliplocation-smb.json");
    ClipLocation read;
    QVERIFY(read.fromJSON(fixture("cliplocation-smb")));
    QCOMPARE_GOLDEN(read.toJSON(), "records/proxies/golden/cliplocation-smb.json");

    // A new location writes -1 as its id, whereas reading a map without an id gives 0, as
    // locationReading() shows.
    const QVariantMap fresh = ClipLocation().toJSON().toMap();
    QCOMPARE(fresh.value("media_space_id").toInt(), -1);
}

void TestProxyLinks::locationReading()
{
    ClipLocation location(smbSpace(), QStringLiteral("x"));
    MessageCapture capture;
    // A map without a type still reads successfully; the missing type is only reported as a
    // warning and becomes SpaceTypeUnknown. The values that came from smbSpace() must be gone
    // afterwards.
    QVERIFY(location.fromJSON(QVariantMap {{"file_path", "y"}}));
    QVERIFY(capture.mentions("Unknown media space type:"));
    QCOMPARE(location.mediaSpaceType, SpaceTypeUnknown);
    QCOMPARE(location.mediaSpaceId, 0);
    QCOMPARE(location.mediaSpaceName, QString());
    QVERIFY(location.mediaSpaceUuid.isNull());
    QCOMPARE(location.filePath, QString("y"));
}

void TestProxyLinks::clipLinksJson()
{
    QCOMPARE_GOLDEN(clipLinks().toJSON(), "records/proxies/golden/clipproxylink-full.json");

    ClipProxyLinkData bare;
    // A parent id of 0 means no parent, so the key is left out of the JSON. The null clip UUID is
    // treated differently: its key stays, with an explicit null value.
    bare.parentClipId = 0;
    const QVariantMap json = bare.toJSON().toMap();
    QVERIFY(SystemData::isNullValue(json.value("clip_uuid")));
    QVERIFY(json.contains("clip_uuid"));
    QVERIFY(!json.contains("parent_clip_id") && !json.contains("child_clip_ids") && !json.contains("proxies"));
    QCOMPARE(json.value("proxy_locations").toList(), QVariantList());
    QCOMPARE(json.value("online_locations").toList(), QVariantList());
    QCOMPARE(json.value("clip_id").toInt(), -1);

    // The resource path depends on the file name alone.
    ClipProxyLinkData twoSpaces = clipLinks();
    // Differs from link() in space name, UUID and path but keeps proxyFileName, so the two entries
    // under "proxies" must have equal paths.
    ProxyLinkData other = link();
    other.mediaSpaceName = QStringLiteral("Elsewhere");
    other.mediaSpaceUuid = QUuid();
    other.proxyPath = QStringLiteral("else/a.mp4");
    twoSpaces.proxyLocations << other;
    const QVariantList proxies = twoSpaces.toJSON().toMap().value("proxies").toList();
    QCOMPARE(proxies.size(), 2);
    QCOMPARE(proxies.at(0).toMap().value("proxy_path"), proxies.at(1).toMap().value("proxy_path"));
}

void TestProxyLinks::clipLinksReading()
{
    ClipProxyLinkData read;
    QVERIFY(read.fromJSON(fixture("clipproxylink-full")));
    QCOMPARE_GOLDEN(read.toJSON(), "records/proxies/golden/clipproxylink-full.json");

    ClipProxyLinkData missing = clipLinks();
    // Both values have the wrong type: "three" is no number, so the parent becomes -1, and a bare
    // 4 is not taken as the list {4}. An absent clip id becomes 0, not the -1 that a new record
    // writes.
    QVERIFY(missing.fromJSON(QVariantMap {{"parent_clip_id", "three"}, {"child_clip_ids", 4}}));
    QCOMPARE(missing.parentClipId, -1);
    QVERIFY(missing.childClipIds.isEmpty());
    QCOMPARE(missing.clipId, 0);
    QCOMPARE(missing.width, 0);
    QCOMPARE(missing.height, 0);
    QVERIFY(missing.clipUuid.isNull());
    QVERIFY(missing.onlineLocations.isEmpty());
    QVERIFY(missing.proxyLocations.isEmpty());
    // An empty map is also a successful read, and an absent parent id gives -1 just as an
    // unreadable one does.
    QVERIFY(missing.fromJSON(QVariantMap()));
    QCOMPARE(missing.parentClipId, -1);
}

void TestProxyLinks::clipLinksFromClip()
{
    ClipData clip;
    clip.fromJSON(QVariantMap {{"clip_id", 12}, {"parent_clip_id", 3}});
    clip.setChildClips({4, 5});
    clip.metaData().setClipName(QStringLiteral("Interview"));
    const ClipProxyLinkData links(clip);
    QCOMPARE(links.clipId, clip.clipID());
    QCOMPARE(links.clipName, QString("Interview"));
    QCOMPARE(links.parentClipId, clip.parentClipID());
    QCOMPARE(links.childClipIds, (QList<int> {4, 5}));
    // Compared with the clip's own value because the test never sets this UUID.
    QCOMPARE(links.clipUuid, clip.assetData().uuid());
    // Without a video essence the picture fields keep their defaults.
    QCOMPARE(links.width, -1);
    QCOMPARE(links.height, -1);
    QCOMPARE(links.containerName, QString());
    QCOMPARE(links.codecName, QString());
    QVERIFY(links.onlineLocations.isEmpty() && links.proxyLocations.isEmpty());

    // Only the frame size is set. Codec and container are compared with what the essence itself
    // reports, so the check does not depend on the texts for an unset encoding or file type.
    VideoEssenceData video;
    video.setFrameSize(Media::FrameSize(1280, 720));
    clip.setVideoEssence({video});
    const ClipProxyLinkData withVideo(clip);
    QCOMPARE(withVideo.width, 1280);
    QCOMPARE(withVideo.height, 720);
    QCOMPARE(withVideo.codecName, video.encoding().userName());
    QCOMPARE(withVideo.containerName, video.fileData().type().standardSuffix());
}

// Runs on QCoreApplication, so no display is needed. The moc file has to be included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestProxyLinks)
#include "tst_proxylinks.moc"
