/*
 * Tests the media space record: what its constructor and setters derive from the storage type,
 * which changes are marked as dirty, and how the capabilities are cut down for a user. Dirty
 * fields are plain numbers, compared as sets with the help of marks(). Many tests call
 * clearDirty() between steps, so each check sees the marks of the latest step alone. The type is
 * the main input: proxy linking, the proxies directory, archive flags and speed follow from it,
 * together with the structure and the read-only flag. Tests with a _data slot run once per row.
 */
#include "records/mediaspaces/MediaSpaceData.h"

#include "MessageCapture.h"

#include <QTest>

using namespace Qorm;

using Structure = MediaSpaceData::MediaSpaceStructureType;
using ProxyLink = MediaSpaceData::MediaSpaceProxyLinkSupport;

// Lets these enums be used as column types in QTest::addColumn and QFETCH. The structure type is
// not declared, so the tables hold it as int and the tests cast it.
Q_DECLARE_METATYPE(Qorm::MediaSpaceType)
Q_DECLARE_METATYPE(Qorm::MediaSpaceData::MediaSpaceProxyLinkSupport)

namespace {

QSet<int> marks(std::initializer_list<int> fields)
{
    return QSet<int>(fields);
}

// A space described as the admin client describes a new one.
MediaSpaceData described(int id, MediaSpaceType type, Structure structure, bool readOnly,
    const QString &description = QString(), bool flagsOn = true, bool archive = false, unsigned long long mountSize = 0)
{
    // flagsOn is passed three times, for scanning and for the two kinds of proxy creation, so a
    // test can see whether the constructor switches them off for a type.
    return MediaSpaceData(id, QUuid(), QStringLiteral("Space"), type, structure, description, QDateTime(), QDateTime(),
        readOnly, archive, true, mountSize, 0, QDateTime(), QStringLiteral("unknown"), QDateTime(), flagsOn, {}, {},
        flagsOn, flagsOn, false);
}

} // namespace

class TestMediaSpaceData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void construction_data();
    void construction();
    void constructionStructureAndQuota();
    void setTypeDerivesProxyLink_data();
    void setTypeDerivesProxyLink();
    void setterMarks();
    void credentialsKindSetters();
    void supportsZdwWarnsForOtherKinds();
    void dirtyFieldNames();
    void structureTypeNames_data();
    void structureTypeNames();
    void structureTypeFromText_data();
    void structureTypeFromText();
    void proxyLinkNames();
    void validity();
    void speedMetric_data();
    void speedMetric();
    void kindQueries_data();
    void kindQueries();
    void canStorageBeMounted_data();
    void canStorageBeMounted();
    void avidStructures();
    void userMountable();
    void capabilitiesForUser_data();
    void capabilitiesForUser();
};

// Records the state of a default-constructed space: own storage type, id -1, not valid and not
// dirty.
void TestMediaSpaceData::defaults()
{
    const MediaSpaceData space;
    QCOMPARE(space.type(), SpaceTypeVelmorant);
    QCOMPARE(space.vendor(), VendorNone);
    QCOMPARE(space.spaceStructureType(), MediaSpaceData::StructureInvalid);
    QCOMPARE(space.id(), -1);
    QCOMPARE(space.mountLastState(), QString("unknown"));
    QCOMPARE(space.proxyLinkSupport(), MediaSpaceData::ProxyLinkUnknown);
    // The count is read through the JSON, which is asked for it with the ItemsCount option.
    QCOMPARE(space.toJSON(SystemData::ItemsCount).toMap().value("items_count").toInt(), -1);
    QVERIFY(space.isBrowseable());
    QVERIFY(space.scanEnabled());
    QVERIFY(space.streamingProxyCreationEnabled());
    QVERIFY(space.editingProxyCreationEnabled());
    QVERIFY(space.userMountable());
    // The key is left out while the space is mountable; userMountable() shows that it appears once
    // the flag is off.
    QVERIFY(!space.toJSON(0).toMap().contains("user_mountable"));
    QVERIFY(space.spaceUsers().isAbsent());
    QVERIFY(!space.isDirty());
    QVERIFY(!space.isValid());
    QCOMPARE(space.status(), 0);
}

// Id 0 stands for a new space and other ids for stored ones. That decides whether the constructor
// applies the type's archive default or keeps the value it was given.
void TestMediaSpaceData::construction_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<MediaSpaceType>("type");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("description");
    QTest::addColumn<ProxyLink>("proxyLink");
    QTest::addColumn<QString>("proxies");
    QTest::addColumn<bool>("expectArchive");
    QTest::addColumn<bool>("expectNearline");
    QTest::addColumn<bool>("flagsStayOn");

    QTest::newRow("new smb") << 0 << SpaceTypeSmb << false << false << "SMB Mediaspace" << MediaSpaceData::ProxyLinkCopy
                             << ".qorm_proxies" << false << false << true;
    // The same type when writable gets ProxyLinkCopy in setTypeDerivesProxyLink_data, so here it
    // is the read-only flag that rules proxies out.
    QTest::newRow("read-only nfs") << 0 << SpaceTypeNfs << true << false << "NFS Mediaspace"
                                   << MediaSpaceData::ProxyLinkUnsupported << "" << false << false << true;
    // archive is passed as false and still comes out true, because the space is new. The next row
    // differs by its id, 5, and keeps false. In both, the scan and proxy flags that were passed as
    // on are switched off.
    QTest::newRow("new glacier") << 0 << SpaceTypeGlacier << false << false << "Amazon Glacier Mediaspace"
                                 << MediaSpaceData::ProxyLinkUnsupported << "" << true << false << false;
    QTest::newRow("stored glacier keeps archive")
        << 5 << SpaceTypeGlacier << false << false << "Amazon Glacier Mediaspace"
        << MediaSpaceData::ProxyLinkUnsupported << "" << false << false << false;
    // This type gets the nearline flag instead of the archive flag, and keeps its scan and proxy
    // flags.
    QTest::newRow("new object matrix") << 0 << SpaceTypeObjectMatrix << false << false << "Object Matrix Mediaspace"
                                       << MediaSpaceData::ProxyLinkUnsupported << "" << false << true << true;
    // The archive flag of a stored space is taken as given, even for a type where a new space
    // would not get it.
    QTest::newRow("stored archive smb") << 3 << SpaceTypeSmb << false << true << "SMB Mediaspace"
                                        << MediaSpaceData::ProxyLinkCopy << ".qorm_proxies" << true << false << true;
    QTest::newRow("harmonic") << 0 << SpaceTypeHarmonic << false << false << "Harmonic MediaGrid Mediaspace"
                              << MediaSpaceData::ProxyLinkCopy << ".qorm_proxies" << false << false << true;
    QTest::newRow("storiqone") << 0 << SpaceTypeStorIqOne << false << false << "Intellique StorIQ One Mediaspace"
                               << MediaSpaceData::ProxyLinkUnsupported << "" << false << false << false;
}

void TestMediaSpaceData::construction()
{
    QFETCH(int, id);
    QFETCH(MediaSpaceType, type);
    QFETCH(bool, readOnly);
    QFETCH(bool, archive);
    QFETCH(QString, description);
    QFETCH(ProxyLink, proxyLink);
    QFETCH(QString, proxies);
    QFETCH(bool, expectArchive);
    QFETCH(bool, expectNearline);
    QFETCH(bool, flagsStayOn);

    // The description is passed empty, so the text that is checked is the one the constructor
    // fills in for the type.
    const MediaSpaceData space = described(id, type, MediaSpaceData::StructureUnmanaged, readOnly, {}, true, archive);
    QCOMPARE(space.description(), description);
    QCOMPARE(space.proxyLinkSupport(), proxyLink);
    QCOMPARE(space.proxiesDirectory(), proxies);
    QCOMPARE(space.isArchive(), expectArchive);
    QCOMPARE(space.isNearline(), expectNearline);
    QCOMPARE(space.scanEnabled(), flagsStayOn);
    QCOMPARE(space.streamingProxyCreationEnabled(), flagsStayOn);
    QCOMPARE(space.editingProxyCreationEnabled(), flagsStayOn);
    QCOMPARE(space.capabilities(), spaceTypeCapability(type).capabilities);
    QCOMPARE(space.vendor(), VendorNone);
    QVERIFY(!space.isPublic());
    // Every marked field of the construction: only the removable flag goes unmarked.
    const QSet<int> expected = marks({1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
    // Missing from the set are 10, 11 and 22 to 24. Further down, the setters mark 10 for
    // maintenance mode, credentials and ZDW, 11 for the site, and 22 to 24 for users and groups.
    QCOMPARE(space.dirty(), expected);
}

void TestMediaSpaceData::constructionStructureAndQuota()
{
    // StructureNone goes in and StructureAvidIsis comes out: for this type the constructor picks
    // the structure itself.
    const MediaSpaceData isis = described(0, SpaceTypeIsis, MediaSpaceData::StructureNone, false);
    QCOMPARE(isis.spaceStructureType(), MediaSpaceData::StructureAvidIsis);

    // Managed own storage links proxies even when read-only; the credentials follow structure
    // and size.
    const unsigned long long fiveGiB = 5ull << 30;
    const MediaSpaceData own
        = described(0, SpaceTypeVelmorant, MediaSpaceData::StructureManaged, true, QString(), true, false, fiveGiB);
    QCOMPARE(own.proxyLinkSupport(), MediaSpaceData::ProxyLinkLink);
    QCOMPARE(own.proxiesDirectory(), QString(".qorm_proxies"));
    QCOMPARE(own.velmorantCredentials().structureType, QString("managed"));
    // The quota counts units of 2^30 bytes, so 5ull << 30, which is 5368709120 bytes, gives 5.
    QCOMPARE(own.velmorantCredentials().quotaInGB, 5);
    // The own storage keeps an empty description and its flags.
    QCOMPARE(own.description(), QString());

    // A description that is given is kept; the type's default text fills in for an empty one.
    const MediaSpaceData described2
        = described(0, SpaceTypeSmb, MediaSpaceData::StructureUnmanaged, false, QStringLiteral("Mine"));
    QCOMPARE(described2.description(), QString("Mine"));
}

// Structures are given by number: 1 is avidmxf, 3 unmanaged and 7 none, as structureTypeNames_data
// lists them. An empty proxies text means that setType() has to clear the directory.
void TestMediaSpaceData::setTypeDerivesProxyLink_data()
{
    QTest::addColumn<MediaSpaceType>("type");
    QTest::addColumn<int>("structure");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<ProxyLink>("expected");
    QTest::addColumn<QString>("proxies");

    QTest::newRow("local") << SpaceTypeLocal << 3 << false << MediaSpaceData::ProxyLinkUnsupported << "";
    QTest::newRow("read-only nfs") << SpaceTypeNfs << 3 << true << MediaSpaceData::ProxyLinkUnsupported << "";
    QTest::newRow("nfs") << SpaceTypeNfs << 3 << false << MediaSpaceData::ProxyLinkCopy << ".qorm_proxies";
    // This row and the next are both own storage and both read-only, so the structure alone makes
    // the difference: avidmxf gets no proxy support, unmanaged gets links.
    QTest::newRow("own avidmxf read-only")
        << SpaceTypeVelmorant << 1 << true << MediaSpaceData::ProxyLinkUnsupported << "";
    QTest::newRow("own unmanaged") << SpaceTypeVelmorant << 3 << true << MediaSpaceData::ProxyLinkLink
                                   << ".qorm_proxies";
    QTest::newRow("azure") << SpaceTypeAzureSmb << 7 << false << MediaSpaceData::ProxyLinkCopy << ".qorm_proxies";
    // Values past the last type, like the unknown type below, must fall to unsupported instead of
    // to a copy.
    QTest::newRow("above range") << MediaSpaceType(24) << 3 << false << MediaSpaceData::ProxyLinkUnsupported << "";
    QTest::newRow("unknown") << SpaceTypeUnknown << 3 << false << MediaSpaceData::ProxyLinkUnsupported << "";
}

void TestMediaSpaceData::setTypeDerivesProxyLink()
{
    QFETCH(MediaSpaceType, type);
    QFETCH(int, structure);
    QFETCH(bool, readOnly);
    QFETCH(ProxyLink, expected);
    QFETCH(QString, proxies);

    MediaSpaceData space;
    // Filled in first so that both outcomes can be seen: unsupported types must empty it, the
    // others must leave it alone.
    space.setProxiesDirectory(QStringLiteral(".qorm_proxies"));
    // Structure and read-only flag have to be set before the type, because setType() works out the
    // proxy support from the values present at that moment.
    space.setSpaceStructureType(Structure(structure));
    space.setReadOnly(readOnly);
    // Turned off beforehand to show that setType() does not touch it; setting scan and proxy flags
    // by type is left to the constructor.
    space.setScanEnabled(false);
    space.clearDirty();
    space.setType(type);
    QCOMPARE(space.proxyLinkSupport(), expected);
    QCOMPARE(space.defaultProxyLinkSupport(), expected);
    QCOMPARE(space.proxiesDirectory(), proxies);
    // Changing the type marks nothing, neither the type itself nor the proxy values that follow
    // from it.
    QVERIFY(!space.isDirty());
    QVERIFY(!space.scanEnabled());
}

// Walks through the setters and the field numbers they mark. Most compare with the current value
// and mark on a real change; the exceptions are what a caller has to know.
void TestMediaSpaceData::setterMarks()
{
    MediaSpaceData space;
    space.setName(QString());
    QVERIFY(!space.isDirty());
    space.setName(QStringLiteral("A"));
    QCOMPARE(space.dirty(), marks({1}));

    space.clearDirty();
    space.setPublic(false);
    QVERIFY(!space.isDirty());
    // The second argument forces the mark although the value stays the same. setMountUsedInBytes()
    // below has the same switch.
    space.setPublic(false, true);
    QCOMPARE(space.dirty(), marks({5}));

    space.clearDirty();
    // The user and group setters do not compare: handing a space its own users back, or an empty
    // list, marks the field all the same.
    space.setUsersWithoutGroupPermission(space.users());
    space.setUsersWithGroupPermission({});
    space.setGroups({});
    QCOMPARE(space.dirty(), marks({22, 23, 24}));

    space.clearDirty();
    space.setScanAllowList({});
    // The scan lists do compare, unlike the user lists above, so an empty list on a new space
    // leaves no mark.
    QVERIFY(!space.isDirty());
    space.setScanAllowList({QStringLiteral("*.mov")});
    space.setScanIgnoreList({QStringLiteral("x")});
    QCOMPARE(space.dirty(), marks({18, 19}));

    space.clearDirty();
    // On own storage the size also sets the quota in the credentials: 3ull << 30 bytes becomes 3.
    // Only 13 is marked, not the credentials' field 10.
    space.setMountSizeInBytes(3ull << 30);
    QCOMPARE(space.dirty(), marks({13}));
    QCOMPARE(space.velmorantCredentials().quotaInGB, 3);
    // The same size again and a used size equal to the default add no mark, so the set still holds
    // just 13.
    space.setMountSizeInBytes(3ull << 30);
    space.setMountUsedInBytes(0);
    QCOMPARE(space.dirty(), marks({13}));
    space.setMountUsedInBytes(0, true);
    QCOMPARE(space.dirty(), marks({12, 13}));

    // Another kind's size leaves the own storage's quota alone.
    space.setType(SpaceTypeSmb);
    // The type is SMB by now, so the quota stays at 3 although the size becomes 9 GiB.
    space.setMountSizeInBytes(9ull << 30);
    QCOMPARE(space.velmorantCredentials().quotaInGB, 3);

    space.clearDirty();
    SiteData site;
    // An empty site equals the one the space already has. Once it carries a database id it
    // differs, and field 11 is marked.
    space.setSite(site);
    QVERIFY(!space.isDirty());
    site.setDatabaseId(4);
    space.setSite(site);
    QCOMPARE(space.dirty(), marks({11}));

    space.clearDirty();
    // These five setters change the space without marking it, so a caller cannot rely on isDirty()
    // to notice them.
    space.setVendor(VendorWasabi);
    space.setUserAccessLevel(AccessEdit);
    space.setProxiesDirectory(QStringLiteral("p"));
    space.setItemsCount(3);
    space.setSpaceStructureType(MediaSpaceData::StructureAcl);
    QVERIFY(!space.isDirty());
    space.setIsInMaintenanceMode(true);
    QCOMPARE(space.dirty(), marks({10}));
    QVERIFY(space.isInMaintenanceMode());
}

void TestMediaSpaceData::credentialsKindSetters()
{
    MediaSpaceData space;
    // Credentials equal to the present ones leave no mark, for each of these three kinds.
    space.setSMBCredentials(SMBCredentials());
    space.setNFSCredentials(NFSCredentials());
    space.setAwsCredentials(Aws::Bucket());
    QVERIFY(!space.isDirty());

    SMBCredentials smb;
    smb.share = QStringLiteral("media");
    // The space still has the own storage type, yet it takes and returns SMB credentials: each
    // kind has its own place, whatever the type is.
    space.setSMBCredentials(smb);
    QCOMPARE(space.dirty(), marks({10}));
    QCOMPARE(space.smbCredentials().share, QString("media"));

    // Changes through the modifiable reference are not marked.
    space.clearDirty();
    // The reference goes round the comparison in the setters, so a caller who needs the change to
    // show as dirty has to mark it separately.
    space.credentials().nfs.share = QStringLiteral("/export");
    QVERIFY(!space.isDirty());
    QCOMPARE(space.nfsCredentials().share, QString("/export"));
}

// The setter complains about the wrong type but does not refuse: the flag is on afterwards and
// field 10 is marked.
void TestMediaSpaceData::supportsZdwWarnsForOtherKinds()
{
    MediaSpaceData space;
    space.setName(QStringLiteral("Cloud"));
    space.setType(SpaceTypeS3);
    space.clearDirty();
    {
        // The block ends this capture before the rest of the test goes on.
        MessageCapture capture;
        space.setSupportsZDW(true);
        QVERIFY(capture.mentions("Only Velmorant spaces can support ZDW! name:"));
        QVERIFY(capture.mentions("Cloud"));
    }
    QVERIFY(space.supportsZDW());
    QCOMPARE(space.dirty(), marks({10}));

    space.clearDirty();
    // The flag is already on, so setting it again marks nothing.
    space.setSupportsZDW(true);
    QVERIFY(!space.isDirty());

    MediaSpaceData own;
    MessageCapture capture;
    own.setSupportsZDW(true);
    QVERIFY(capture.warnings().isEmpty());
}

void TestMediaSpaceData::dirtyFieldNames()
{
    MediaSpaceData space;
    SiteData site;
    site.setDatabaseId(9);
    space.setSite(site);
    // Field 11, the site, has no name in the list and is reported as UNKNOWN instead of being left
    // out.
    QCOMPARE(space.getDirtyFieldList(), QStringList {"UNKNOWN"});

    space.clearDirty();
    space.setMountUsedInBytes(1);
    QCOMPARE(space.getDirtyFieldList(), QStringList {"USED_SIZE"});

    space.clearDirty();
    space.setUsersWithoutGroupPermission({});
    space.setGroups({});
    QStringList names = space.getDirtyFieldList();
    // The dirty fields are held in a QSet, which has no fixed order, so the names are sorted
    // before they are compared.
    names.sort();
    QCOMPARE(names, (QStringList {"UNKNOWN", "USERS"}));

    space.clearDirty();
    // Any number can be marked, even one that belongs to no field; it shows up as UNKNOWN.
    space.markDirty(99);
    space.setEditingProxyCreationEnabled(false);
    names = space.getDirtyFieldList();
    names.sort();
    QCOMPARE(names, (QStringList {"SCAN_EDITING_PROXIES_ENABLED", "UNKNOWN"}));
}

// Pairs each value with its internal name, used for storing, and its name for users. Values 0 to 8
// have an internal name of their own; from 9 on they share "invalid".
void TestMediaSpaceData::structureTypeNames_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("internal");
    QTest::addColumn<QString>("user");

    QTest::newRow("0") << 0 << "invalid"
                       << "Invalid";
    QTest::newRow("1") << 1 << "avidmxf"
                       << "AvidMXF";
    QTest::newRow("2") << 2 << "managed"
                       << "Managed";
    QTest::newRow("3") << 3 << "unmanaged"
                       << "Unmanaged";
    QTest::newRow("4") << 4 << "universal"
                       << "Universal";
    QTest::newRow("5") << 5 << "avidstyle"
                       << "AvidStyle";
    QTest::newRow("6") << 6 << "acl"
                       << "ACL";
    QTest::newRow("7") << 7 << "none"
                       << "None";
    QTest::newRow("8") << 8 << "avidisis"
                       << "ISIS/NEXIS";
    // 9 to 12 have a name for users but no internal one, so writing them as text loses the value.
    // Reading does know some of them, such as "finalcut" for 10.
    QTest::newRow("9") << 9 << "invalid"
                       << "Avid";
    QTest::newRow("10") << 10 << "invalid"
                        << "FinalCut";
    QTest::newRow("11") << 11 << "invalid"
                        << "Premiere";
    QTest::newRow("12") << 12 << "invalid"
                        << "OtherNLE";
    // 13 and -1 lie just outside the range on either side and are treated as invalid in both
    // forms.
    QTest::newRow("13") << 13 << "invalid"
                        << "Invalid";
    QTest::newRow("-1") << -1 << "invalid"
                        << "Invalid";
}

void TestMediaSpaceData::structureTypeNames()
{
    QFETCH(int, value);
    QFETCH(QString, internal);
    QFETCH(QString, user);
    QCOMPARE(MediaSpaceData::structureTypeAsInternalString(Structure(value)), internal);
    QCOMPARE(MediaSpaceData::spaceStructureTypeAsUserString(Structure(value)), user);
    // With a type given, the structure counts for own storage alone. SMB answers with its type
    // text whatever the structure is.
    QCOMPARE(MediaSpaceData::spaceStructureTypeAsUserString(SpaceTypeVelmorant, Structure(value)), user);
    QCOMPARE(MediaSpaceData::spaceStructureTypeAsUserString(SpaceTypeSmb, Structure(value)), QString("SMB Mediaspace"));
}

void TestMediaSpaceData::structureTypeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("avidmxf") << "avidmxf" << 1 << false;
    QTest::newRow("avidisis") << "avidisis" << 8 << false;
    QTest::newRow("acl") << "acl" << 6 << false;
    QTest::newRow("finalcut") << "finalcut" << 10 << false;
    QTest::newRow("othernle") << "othernle" << 12 << false;
    // Three texts lead to 7, so reading one and writing it again gives "none" and not always the
    // text that was read.
    QTest::newRow("thirdparty") << "thirdparty" << 7 << false;
    QTest::newRow("localcontent") << "localcontent" << 7 << false;
    QTest::newRow("none") << "none" << 7 << false;
    // "invalid" is a known name for 0. Unknown text also gives 0, and the warning is the one thing
    // that tells the two apart.
    QTest::newRow("invalid") << "invalid" << 0 << false;
    // The match keeps case, so "Managed" is unknown although "managed" is a valid name.
    QTest::newRow("capital") << "Managed" << 0 << true;
    QTest::newRow("empty") << "" << 0 << true;
}

void TestMediaSpaceData::structureTypeFromText()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(bool, warns);
    MessageCapture capture;
    QCOMPARE(int(MediaSpaceData::structureTypeFromInternalString(text)), expected);
    QCOMPARE(capture.mentions("Unknown media space structure type:"), warns);
}

void TestMediaSpaceData::proxyLinkNames()
{
    QCOMPARE(
        MediaSpaceData::proxyLinkSupportAsInternalString(MediaSpaceData::ProxyLinkUnsupported), QString("unsupported"));
    QCOMPARE(MediaSpaceData::proxyLinkSupportAsInternalString(MediaSpaceData::ProxyLinkLink), QString("link"));
    QCOMPARE(MediaSpaceData::proxyLinkSupportAsInternalString(MediaSpaceData::ProxyLinkCopy), QString("copy"));
    QCOMPARE(MediaSpaceData::proxyLinkSupportAsInternalString(ProxyLink(7)), QString("unknown"));
    // Proxy link names are read without regard to case, unlike the structure names. The whole word
    // still has to match, so "links" gives unknown.
    QCOMPARE(MediaSpaceData::proxyLinkSupportFromInternalString("LINK"), MediaSpaceData::ProxyLinkLink);
    QCOMPARE(MediaSpaceData::proxyLinkSupportFromInternalString("Copy"), MediaSpaceData::ProxyLinkCopy);
    QCOMPARE(MediaSpaceData::proxyLinkSupportFromInternalString("unsupported"), MediaSpaceData::ProxyLinkUnsupported);
    QCOMPARE(MediaSpaceData::proxyLinkSupportFromInternalString("links"), MediaSpaceData::ProxyLinkUnknown);
    // Lists the internal names of 1 to 8 in order of value, leaving out "invalid" and the values
    // that have no internal name.
    QCOMPARE(MediaSpaceData::spaceStructureTypeValues(),
        (QStringList {"avidmxf", "managed", "unmanaged", "universal", "avidstyle", "acl", "none", "avidisis"}));
    // Defaults by type for new spaces. Values past the known types, like 30, must answer false.
    QVERIFY(archiveFlagDefault(SpaceTypeAzureSmb));
    QVERIFY(!archiveFlagDefault(SpaceTypeKeb));
    QVERIFY(!archiveFlagDefault(MediaSpaceType(30)));
    QVERIFY(nearlineFlagDefault(SpaceTypeObjectMatrix));
    QVERIFY(!nearlineFlagDefault(SpaceTypeBlackPearl));
}

// Local storage and other types are judged by different rules, so the same object turns valid and
// invalid as its type changes.
void TestMediaSpaceData::validity()
{
    MediaSpaceData local;
    local.setType(SpaceTypeLocal);
    local.setMediaSpaceID(0);
    local.setLocalPath(QStringLiteral("/media/card"));
    // Id 0 and a path are not enough for local storage; a server id makes it valid.
    QVERIFY(!local.isValid());
    local.setServerId(QUuid::createUuid());
    QVERIFY(local.isValid());
    local.setType(SpaceTypeSmb);
    // For SMB the server id does not help: id 0 is invalid and id 1 is valid.
    QVERIFY(!local.isValid());
    local.setMediaSpaceID(1);
    QVERIFY(local.isValid());

    // Second 0 of the epoch is a valid time, so the space counts as removed. The status follows
    // from whether the time is set, not from its being non-zero.
    local.setRemoved(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    QCOMPARE(local.status(), 1);
}

// The archive and nearline flags take part along with the type.
void TestMediaSpaceData::speedMetric_data()
{
    QTest::addColumn<MediaSpaceType>("type");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("nearline");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("glacier archive") << SpaceTypeGlacier << true << false << 100000 << false;
    QTest::newRow("object matrix nearline") << SpaceTypeObjectMatrix << false << true << 200 << false;
    // With both flags set the result is the archive one, 10000, not a nearline figure like the 200
    // above.
    QTest::newRow("smb both") << SpaceTypeSmb << true << true << 10000 << false;
    QTest::newRow("own") << SpaceTypeVelmorant << false << false << 5 << false;
    QTest::newRow("zrt") << SpaceTypeZrt << false << false << 5 << false;
    QTest::newRow("generic san") << SpaceTypeGenericSan << false << false << 10 << false;
    QTest::newRow("azure") << SpaceTypeAzureSmb << false << false << 100 << false;
    QTest::newRow("storiqone") << SpaceTypeStorIqOne << false << false << 50 << false;
    // A type without a figure gets 10000 and a warning. The archived unknown type below gets
    // 1000000, also with a warning, so the archive flag counts there too.
    QTest::newRow("keb") << SpaceTypeKeb << false << false << 10000 << true;
    QTest::newRow("unknown archive") << SpaceTypeUnknown << true << false << 1000000 << true;
    QTest::newRow("above range") << MediaSpaceType(24) << false << false << 10000 << true;
}

void TestMediaSpaceData::speedMetric()
{
    QFETCH(MediaSpaceType, type);
    QFETCH(bool, archive);
    QFETCH(bool, nearline);
    QFETCH(int, expected);
    QFETCH(bool, warns);

    MediaSpaceData space;
    space.setType(type);
    // Both flags are set after the type, so the values from the row are the ones in force when the
    // metric is read.
    space.setArchive(archive);
    space.setNearline(nearline);
    MessageCapture capture;
    QCOMPARE(space.getSpeedMetric(), expected);
    QCOMPARE(capture.contains("getSpaceSpeedMetric: unsupported space type!"), warns);
}

void TestMediaSpaceData::kindQueries_data()
{
    QTest::addColumn<MediaSpaceType>("type");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("thirdParty");
    QTest::addColumn<bool>("block");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<bool>("idFile");
    QTest::addColumn<bool>("writeableIdFile");

    QTest::newRow("unknown") << SpaceTypeUnknown << false << false << false << false << false << false << false;
    // Own storage is block storage and fast, but it is not third party and has no storage id file.
    QTest::newRow("own writable") << SpaceTypeVelmorant << false << false << false << true << true << false << false;
    QTest::newRow("smb") << SpaceTypeSmb << false << false << true << true << true << true << true;
    QTest::newRow("local") << SpaceTypeLocal << false << false << true << true << true << true << true;
    // Compared with the row above, the archive flag takes away fast access and nothing else.
    QTest::newRow("local archive") << SpaceTypeLocal << false << true << true << true << false << true << true;
    QTest::newRow("s3") << SpaceTypeS3 << false << false << true << false << false << false << false;
    QTest::newRow("stornext") << SpaceTypeStorNext << false << false << true << true << true << true << true;
    // Read-only storage can still have an id file to read; only the writeable variant is ruled
    // out.
    QTest::newRow("stornext read-only") << SpaceTypeStorNext << true << false << true << true << true << true << false;
    QTest::newRow("harmonic") << SpaceTypeHarmonic << false << false << true << true << true << true << true;
    QTest::newRow("keb") << SpaceTypeKeb << false << false << true << false << false << false << false;
}

void TestMediaSpaceData::kindQueries()
{
    QFETCH(MediaSpaceType, type);
    QFETCH(bool, readOnly);
    QFETCH(bool, archive);
    QFETCH(bool, thirdParty);
    QFETCH(bool, block);
    QFETCH(bool, fast);
    QFETCH(bool, idFile);
    QFETCH(bool, writeableIdFile);

    MediaSpaceData space;
    space.setType(type);
    space.setReadOnly(readOnly);
    space.setArchive(archive);
    QCOMPARE(space.isThirdParty(), thirdParty);
    QCOMPARE(space.isBlockStorage(), block);
    QCOMPARE(space.isFastAccess(), fast);
    QCOMPARE(space.supportStorageIDFile(), idFile);
    QCOMPARE(space.supportWriteableStorageIDFile(), writeableIdFile);
    // These answers depend on the type alone, so they are worked out here instead of taking up
    // columns.
    QCOMPARE(space.isVelmorant(), type == SpaceTypeVelmorant);
    QCOMPARE(space.isS3(), type == SpaceTypeS3 || type == SpaceTypeGenericS3);
    QCOMPARE(space.isHarmonicMediaGrid(), type == SpaceTypeHarmonic);
}

// For other types the last mount state has to be exactly "pass", in lower case. Own storage does
// not depend on it, and local and Glacier cannot be mounted even when it passed.
void TestMediaSpaceData::canStorageBeMounted_data()
{
    QTest::addColumn<MediaSpaceType>("type");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("expected");

    QTest::newRow("smb pass") << SpaceTypeSmb << "pass" << true;
    QTest::newRow("smb Pass") << SpaceTypeSmb << "Pass" << false;
    QTest::newRow("smb unknown") << SpaceTypeSmb << "unknown" << false;
    QTest::newRow("own unknown") << SpaceTypeVelmorant << "unknown" << true;
    QTest::newRow("own fail") << SpaceTypeVelmorant << "fail" << true;
    QTest::newRow("local pass") << SpaceTypeLocal << "pass" << false;
    QTest::newRow("generic s3 pass") << SpaceTypeGenericS3 << "pass" << true;
    QTest::newRow("glacier pass") << SpaceTypeGlacier << "pass" << false;
}

void TestMediaSpaceData::canStorageBeMounted()
{
    QFETCH(MediaSpaceType, type);
    QFETCH(QString, state);
    QFETCH(bool, expected);
    MediaSpaceData space;
    space.setType(type);
    space.setMountLastState(state);
    QCOMPARE(space.canStorageBeMounted(), expected);
}

void TestMediaSpaceData::avidStructures()
{
    // Runs from one below the first structure to one above the last. 1, 5 and 8 are avidmxf,
    // avidstyle and avidisis; 9 is shown to users as "Avid" but does not count, and the limit on
    // files per folder follows the same answer.
    for (int structure = -1; structure <= 13; ++structure) {
        MediaSpaceData space;
        space.setSpaceStructureType(Structure(structure));
        const bool avid = structure == 1 || structure == 5 || structure == 8;
        QCOMPARE(space.isAvid(), avid);
        QCOMPARE(space.hasLimitInFilesPerFolder(), avid);
    }
}

void TestMediaSpaceData::userMountable()
{
    MediaSpaceData space;
    QVERIFY(space.userMountable());
    space.setUserMountable(false);
    QVERIFY(!space.userMountable());
    // The flag is not tracked as dirty, although it is written to the JSON once it is off.
    QVERIFY(!space.isDirty());
    QCOMPARE(space.toJSON(0).toMap().value("user_mountable"), QVariant(false));
}

void TestMediaSpaceData::capabilitiesForUser_data()
{
    QTest::addColumn<MediaSpaceType>("type");
    QTest::addColumn<int>("access");
    QTest::addColumn<int>("features");
    QTest::addColumn<bool>("readOnly");

    // Twenty bits set, which covers the feature masks that the capability table asks for, the
    // largest being 2048.
    const int all = 0xFFFFF;
    QTest::newRow("own edit all") << SpaceTypeVelmorant << 2 << all << false;
    // Access level 1 is enough for scan alone, as the other capabilities require level 2.
    QTest::newRow("own browse all") << SpaceTypeVelmorant << 1 << all << false;
    // Without features only zdw is left, because its feature mask is 0.
    QTest::newRow("own edit no features") << SpaceTypeVelmorant << 2 << 0 << false;
    // Read-only drops ingest, zdw, upload and delete_file, and leaves scan, the two copies and
    // download.
    QTest::newRow("own edit read-only") << SpaceTypeVelmorant << 2 << all << true;
    QTest::newRow("smb edit scan only") << SpaceTypeSmb << 2 << int(FeatureScan) << false;
    QTest::newRow("s3 edit upload") << SpaceTypeS3 << 2 << int(FeatureUpload | FeatureDownload) << false;
    QTest::newRow("glacier edit") << SpaceTypeGlacier << 2 << all << false;
    // This type has no entry in the default table, so the expected set is empty whatever the user
    // may do.
    QTest::newRow("keb edit") << SpaceTypeKeb << 2 << all << false;
}

// Checked against the requirement table directly, one capability at a time.
void TestMediaSpaceData::capabilitiesForUser()
{
    QFETCH(MediaSpaceType, type);
    QFETCH(int, access);
    QFETCH(int, features);
    QFETCH(bool, readOnly);

    // Without access the services' capabilities stay as they came.
    const Capabilities everything = Capabilities(0xFF);
    // Comes from JSON with all eight capabilities and no access level for the user, so adapting
    // must not reduce the set.
    MediaSpaceData untouched;
    untouched.fromJSON(QVariantMap {{"mount_type", stringFromType(type)}, {"readonly", readOnly},
        {"capabilities", capabilitiesToJSON(everything)}});
    untouched.adaptCapabilitesForUser(Features(features));
    QCOMPARE(untouched.capabilities(), everything);

    MediaSpaceData space;
    space.setType(type);
    space.setReadOnly(readOnly);
    // Giving the access level is what makes the adapting take effect. The type was set before, as
    // the result starts from that type's defaults.
    space.setUserAccessLevel(AccessLevel(access));
    space.clearDirty();
    space.adaptCapabilitesForUser(Features(features));
    const Capabilities typeDefaults = spaceTypeCapability(type).capabilities;
    for (Capability c : allCapabilities()) {
        // A capability stays when the type has it, the access level is high enough, a feature
        // matches and read-only does not forbid it. One shared feature bit is enough: ingest asks
        // for 5, so a user with just 1 or just 4 passes.
        const bool expected = typeDefaults.testFlag(c) && int(getRequiredAccessLevelForCapabilify(c)) <= access
            && (getRequiredFeatureForCapabilify(c) == 0 || (getRequiredFeatureForCapabilify(c) & features) != 0)
            && !(readOnly && requiresWriteAccessForCapabilify(c));
        QVERIFY2(space.capabilities().testFlag(c) == expected, qPrintable(capabilityToInternalString(c)));
    }
    // Cutting down the set for a user is not a change to the record, so it must leave no mark.
    QVERIFY(!space.isDirty());
    if (readOnly) {
        // Repeats the read-only rule without the type defaults or features, so it holds even if
        // the expression above is changed.
        for (Capability c : allCapabilities())
            QVERIFY(!(requiresWriteAccessForCapabilify(c) && space.capabilities().testFlag(c)));
    }
}

QTEST_GUILESS_MAIN(TestMediaSpaceData)
#include "tst_mediaspacedata.moc"
