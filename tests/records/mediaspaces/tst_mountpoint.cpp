/*
 * Exercises the mount point value class through its public interface: construction from a media
 * space record or an SMB share, folder rules, JSON and stream forms, equality, keys, addresses,
 * and finding mounted shares on disk. Many tests start from one fixed SMB record, change a field
 * or two, build a mount point from it and compare the result with literals or golden JSON files.
 * The lookup tests build a temporary folder tree and point the mount settings at it before asking
 * for a path. Those settings are shared by the whole process, so they are reset after each test
 * and each data row.
 */
#include "records/mediaspaces/MountPoint.h"

#include "util/app/SystemInfo.h"
#include "util/settings/Settings.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qorm;
using Util::MountPoint;
using Structure = MediaSpaceData::MediaSpaceStructureType;

// QTest can carry an enum in a data column only when it is a known metatype. The structure type is
// not declared here, which is why the tables pass it as a plain int and the tests cast it back.
Q_DECLARE_METATYPE(Qorm::MediaSpaceType)
Q_DECLARE_METATYPE(Qorm::Wrapper)

namespace {

// The path is relative and goes through the same loader directory as the golden files, so a file
// that is the expected output of one test can be the input of another.
QVariant fixture(const QString &name)
{
    return GoldenJson::load(QStringLiteral("records/mediaspaces/golden/%1.json").arg(name)).toVariant();
}

// Returns a new record on each call, so a test may change its own without affecting others. The
// UUID is a fixed literal because it ends up in golden files and in the expected stream bytes; a
// random one would make those comparisons fail.
MediaSpaceData smbSpace()
{
    MediaSpaceData space;
    space.setMediaSpaceID(42);
    space.setMediaSpaceUUID(QUuid("{12345678-90ab-cdef-1234-567890abcdef}"));
    space.setName(QStringLiteral("Projects"));
    space.setType(SpaceTypeSmb);
    space.setSpaceStructureType(MediaSpaceData::StructureUnmanaged);
    space.setReadOnly(true);
    SMBCredentials smb;
    // The credentials come from JSON, and later tests depend on what they hold: the share media,
    // the user editor and the password that the masking tests look for.
    smb.fromJSON(fixture("smb-full"));
    space.setSMBCredentials(smb);
    return space;
}

// Values go to the memory store under the given key. A test must call this before the lookup it
// wants to steer.
void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

} // namespace

// QTest calls the private slots in declaration order and pairs a slot with the one of the same
// name ending in _data, which supplies its rows. A new test has to be declared here as a private
// slot or it does not run.
class TestMountPoint : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after each test function, and after each row of a data-driven one, also
    // when the test failed. A mount root that points into a deleted temporary folder therefore
    // cannot reach the next row.
    void cleanup();
    void defaults();
    void plainSmbShare();
    void fromMediaSpace();
    void defaultDirectory_data();
    void defaultDirectory();
    void defaultDirectoryOfEmptyComputerName();
    void validDirectory_data();
    void validDirectory();
    void jsonForm();
    void jsonReading();
    void equality();
    void keys_data();
    void keys();
    void addresses();
    void streamForm();
    void streamFormWithOtherMarker();
    void streamFormRefusesBadVariants_data();
    void streamFormRefusesBadVariants();
    void debugFormMasksPasswords();
    void shareUnderMountRoot();
    void shareInMountTable_data();
    void shareInMountTable();
    void pathsStayInsideTheMount();
    void pathInsideFolderFollowsLinks_data();
    void pathInsideFolderFollowsLinks();
    void safeShareNames_data();
    void safeShareNames();
    void roots();
};

// An invalid variant stands for no override: roots() runs after many of these resets and still
// expects the built-in paths.
void TestMountPoint::cleanup()
{
    for (const char *path : {"mediaspaces/mount-root", "mediaspaces/mount-table", "mediaspaces/local-mount-root"})
        setSetting(path, QVariant());
}

void TestMountPoint::defaults()
{
    const MountPoint mount;
    QVERIFY(!mount.isValid());
    // The key is a label, an at sign and the space name. With no type the label falls back to
    // unknown, and with no name nothing follows the sign.
    QCOMPARE(mount.mountPointKey(), QString("unknown@"));
    QCOMPARE(mount.user(), QString());
    QVERIFY(mount.addresses().isEmpty());
    // A mount point that was never given a record has id -1, whereas a record with id 0 counts as
    // not yet saved; see jsonForm().
    QCOMPARE(mount.mediaSpaceID(), -1);
    for (Wrapper wrapper : {MXFOpAtom, MXFOp1a, QuickTime})
        QCOMPARE(mount.defaultDirectory(wrapper), QString());
    MessageCapture capture;
    QCOMPARE_GOLDEN(mount.toJSON(0), "records/mediaspaces/golden/mountpoint-default.json");
}

void TestMountPoint::plainSmbShare()
{
    SMBCredentials smb;
    smb.username = QStringLiteral("editor");
    smb.share = QStringLiteral("media");
    // This constructor takes no record, so it has to settle the type itself: SMB, with no folder
    // structure and a null UUID.
    const MountPoint mount(QStringLiteral("Share"), smb);
    QCOMPARE(mount.spaceType(), SpaceTypeSmb);
    QCOMPARE(mount.spaceStructureType(), MediaSpaceData::StructureNone);
    QVERIFY(mount.isValid());
    QVERIFY(mount.isThirdParty());
    QVERIFY(mount.isMountable());
    QVERIFY(mount.mediaSpaceUUID().isNull());
    QCOMPARE(mount.credentials().smb.share, QString("media"));
    QCOMPARE(mount.mountPointKey(), QString("editor@Share"));
    // Without a structure there is no folder to propose, yet a directory is not rejected for
    // failing to match a pattern. An empty default therefore does not mean that directories are
    // invalid.
    for (Wrapper wrapper : {MXFOpAtom, MXFOp1a}) {
        QCOMPARE(mount.defaultDirectory(wrapper), QString());
        QVERIFY(mount.isValidDirectory(QStringLiteral("anything/at all"), wrapper));
    }
}

void TestMountPoint::fromMediaSpace()
{
    MediaSpaceData space = smbSpace();
    space.setVendor(VendorSynology);
    space.setSupportsZDW(true);
    space.setIsInMaintenanceMode(true);
    const MountPoint mount(space);
    QCOMPARE(mount.mediaSpaceName(), QString("Projects"));
    QCOMPARE(mount.mediaSpaceID(), 42);
    QCOMPARE(mount.mediaSpaceUUID(), space.mediaSpaceUUID());
    QCOMPARE(mount.spaceStructureType(), MediaSpaceData::StructureUnmanaged);
    QVERIFY(mount.isReadOnly() && mount.supportsZDW() && mount.isInMaintenanceMode());
    QCOMPARE(mount.toJSON(0).toMap().value("vendor").toString(), QString("synology"));
    // The static form works out the key straight from the record, without building a mount point.
    // For SMB the label is the user name, giving editor@Projects.
    QCOMPARE(MountPoint::mountPointKey(space), QString("editor@Projects"));

    // Copies are independent.
    MountPoint copy = mount;
    copy.setReadOnly(false);
    QVERIFY(mount.isReadOnly());
    // Self-assignment must leave the value intact; an assignment that released its own data before
    // copying would lose the flag set above.
    copy = copy;
    QVERIFY(!copy.isReadOnly());
}

// Structures 1 and 4 use the numbered folder 1 for the wrappers listed, while 5 and 8 use a folder
// named after the computer with .1 added. A structure or wrapper without a rule gives an empty
// string.
void TestMountPoint::defaultDirectory_data()
{
    // Each row must stream its values in the order and with the types of these columns. String
    // literals are turned into QString by QTest.
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("computer");
    QTest::addColumn<Wrapper>("wrapper");
    QTest::addColumn<QString>("expected");

    const QString bay = QStringLiteral("Edit Bay's Mac 2");
    QTest::newRow("avidmxf") << 1 << "mac" << bay << QuickTime << "Avid MediaFiles/MXF/1";
    QTest::newRow("universal") << 4 << "mac" << bay << MXFOp1a << "Avid MediaFiles/MXF/1";
    // On mac the apostrophe is dropped and spaces become hyphens, so Edit Bay's Mac 2 turns into
    // Edit-Bays-Mac-2, and .1 is then appended.
    QTest::newRow("avidstyle mac op-atom") << 5 << "mac" << bay << MXFOpAtom << "Avid MediaFiles/MXF/Edit-Bays-Mac-2.1";
    // OP1a material goes below UME instead of MXF, and here the path has a further Creating folder
    // under the computer's own.
    QTest::newRow("avidisis mac op1a") << 8 << "mac" << bay << MXFOp1a
                                       << "Avid MediaFiles/UME/Edit-Bays-Mac-2.1/Creating";
    // On windows the name is put in upper case, but the apostrophe and the spaces stay.
    QTest::newRow("windows") << 5 << "windows" << bay << MXFOpAtom << "Avid MediaFiles/MXF/EDIT BAY'S MAC 2.1";
    QTest::newRow("other platform") << 5 << "linux" << bay << MXFOpAtom << "Avid MediaFiles/MXF/Edit Bay's Mac 2.1";
    // The platform is compared with letter case, so Mac is treated like an unlisted platform and
    // the computer name is used unchanged.
    QTest::newRow("platform letter case") << 5 << "Mac" << bay << MXFOpAtom << "Avid MediaFiles/MXF/Edit Bay's Mac 2.1";
    QTest::newRow("avidstyle quicktime") << 5 << "mac" << bay << QuickTime << "";
    QTest::newRow("managed") << 2 << "mac" << bay << MXFOpAtom << "";
    QTest::newRow("invalid") << 0 << "mac" << bay << MXFOpAtom << "";
}

void TestMountPoint::defaultDirectory()
{
    QFETCH(int, structure);
    QFETCH(QString, platform);
    QFETCH(QString, computer);
    QFETCH(Wrapper, wrapper);
    QFETCH(QString, expected);
    QCOMPARE(MountPoint::defaultDirectory(Structure(structure), platform, computer, wrapper), expected);
}

void TestMountPoint::defaultDirectoryOfEmptyComputerName()
{
    // An empty computer name is replaced by this machine's host name. The linux platform is passed
    // because it leaves the name as it is, so the expected path can be built from the raw host
    // name on whatever system runs the test.
    const QString host = SystemInfo::instance()->hostName();
    QCOMPARE(
        MountPoint::defaultDirectory(MediaSpaceData::StructureAvidStyle, QStringLiteral("linux"), QString(), MXFOpAtom),
        QStringLiteral("Avid MediaFiles/MXF/%1.1").arg(host));

    // The record and the mount point name this computer's folder the same way.
    MediaSpaceData space = smbSpace();
    space.setSpaceStructureType(MediaSpaceData::StructureAvidIsis);
    // The record, the mount point and the static function must agree, otherwise files written
    // through one would be looked for elsewhere through another. The prefix check below guards
    // against all three agreeing on an empty string.
    QCOMPARE(MountPoint(space).defaultDirectory(MXFOp1a), MountPoint::defaultDirectory(space, MXFOp1a));
    QCOMPARE(space.defaultDirectory(MXFOp1a), MountPoint::defaultDirectory(space, MXFOp1a));
    QVERIFY(space.defaultDirectory(MXFOp1a).startsWith("Avid MediaFiles/UME/"));
}

// Validation mirrors the default folders: numbered structures want a number below MXF,
// per-computer ones want a name such as Bay3.1. Other wrappers and structures accept a directory
// of any name, as long as no path component is a parent step.
void TestMountPoint::validDirectory_data()
{
    QTest::addColumn<int>("structure");
    QTest::addColumn<Wrapper>("wrapper");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("valid");

    QTest::newRow("numbered") << 1 << MXFOpAtom << "Avid MediaFiles/MXF/1" << true;
    // One slash at either end is tolerated and the number may have several digits. Two leading
    // slashes are refused in a later row.
    QTest::newRow("numbered with slashes") << 1 << MXFOpAtom << "/Avid MediaFiles/MXF/12/" << true;
    QTest::newRow("per-computer on avidmxf") << 1 << MXFOpAtom << "Avid MediaFiles/MXF/Bay3.1" << false;
    QTest::newRow("no number") << 4 << MXFOpAtom << "Avid MediaFiles/MXF" << false;
    QTest::newRow("two leading slashes") << 1 << MXFOpAtom << "//Avid MediaFiles/MXF/1" << false;
    QTest::newRow("per-computer") << 5 << MXFOpAtom << "Avid MediaFiles/MXF/Bay3.1" << true;
    // A bare number is not a computer folder, so the directory that is valid for structure 1 is
    // invalid for structure 8.
    QTest::newRow("numbered on avidstyle") << 8 << MXFOpAtom << "Avid MediaFiles/MXF/1" << false;
    QTest::newRow("ume") << 5 << MXFOp1a << "Avid MediaFiles/UME/x" << true;
    QTest::newRow("ume letter case") << 1 << MXFOp1a << "avid mediafiles/UME/x" << false;
    QTest::newRow("other wrapper") << 1 << QuickTime << "anywhere" << true;
    QTest::newRow("other structure") << 2 << MXFOpAtom << "anywhere" << true;
    QTest::newRow("parent on avidmxf") << 1 << MXFOpAtom << "Avid MediaFiles/MXF/1/../../../etc" << false;
    QTest::newRow("parent in per-computer") << 5 << MXFOpAtom << "Avid MediaFiles/MXF/../../x.1" << false;
    // The parent check applies even where no pattern does: the structure and wrapper of this row
    // would otherwise take any directory.
    QTest::newRow("parent on managed") << 2 << QuickTime << "../outside" << false;
    // Only a whole component of two dots counts as a parent step. In Bay..3.1 the dots are part of
    // a name, so a plain search for two dots would wrongly refuse it.
    QTest::newRow("dots in a name") << 5 << MXFOpAtom << "Avid MediaFiles/MXF/Bay..3.1" << true;
}

void TestMountPoint::validDirectory()
{
    QFETCH(int, structure);
    QFETCH(Wrapper, wrapper);
    QFETCH(QString, directory);
    QFETCH(bool, valid);
    // The same row goes through the free function, the record and the mount point, so the three
    // cannot drift apart.
    QCOMPARE(Util::_isValidDirectory(directory, Structure(structure), wrapper), valid);

    MediaSpaceData space = smbSpace();
    space.setSpaceStructureType(Structure(structure));
    QCOMPARE(space.isValidDirectory(directory, wrapper), valid);
    QCOMPARE(MountPoint(space).isValidDirectory(directory, wrapper), valid);
}

void TestMountPoint::jsonForm()
{
    const MountPoint mount(smbSpace());
    QCOMPARE_GOLDEN(mount.toJSON(0), "records/mediaspaces/golden/mountpoint-smb.json");
    // Masking is a flag of the call and not a state of the object: the first toJSON(0) gives the
    // full credentials and this call replaces the password by six asterisks.
    const QVariantMap masked = mount.toJSON(SystemData::MaskPasswords).toMap();
    QCOMPARE(masked.value("credentials").toMap().value("smb_pass").toString(), QString("******"));

    MediaSpaceData unsaved = smbSpace();
    // Id 0 means the space has no database row yet, so the key is left out instead of being
    // written as 0. A reader then keeps whatever id it already had.
    unsaved.setMediaSpaceID(0);
    QVERIFY(!MountPoint(unsaved).toJSON(0).toMap().contains("media_space_database_id"));
}

void TestMountPoint::jsonReading()
{
    MountPoint mount;
    // The golden file is both the input here and the expected output below, so reading followed by
    // writing must lose nothing.
    QVERIFY(mount.fromJSON(fixture("mountpoint-smb")));
    QCOMPARE_GOLDEN(mount.toJSON(0), "records/mediaspaces/golden/mountpoint-smb.json");

    // Absent database id and vendor stay; a null vendor is none.
    MediaSpaceData space = smbSpace();
    space.setVendor(VendorQnap);
    // The target starts with id 42 and a vendor, so that values kept from before the read can be
    // told from values reset by it.
    MountPoint read(space);
    QVariantMap json = fixture("mountpoint-smb").toMap();
    json.remove("media_space_database_id");
    // A malformed UUID does not count as absent: the old UUID is replaced by a null one.
    json.insert("media_space_id", "not a uuid");
    read.fromJSON(json);
    QCOMPARE(read.mediaSpaceID(), 42);
    QVERIFY(read.mediaSpaceUUID().isNull());
    QCOMPARE(read.toJSON(0).toMap().value("vendor").toString(), QString("qnap"));
    json.insert("vendor", SystemData::nullValue());
    read.fromJSON(json);
    QVERIFY(!read.toJSON(0).toMap().contains("vendor"));

    MessageCapture capture;
    MountPoint empty(space);
    // A string variant converts to an empty map, and reading it still returns true. Name and type
    // are reset because their keys are missing, while the database id survives, so the return
    // value does not tell that anything useful was read.
    QVERIFY(empty.fromJSON(QStringLiteral("no map")));
    QVERIFY(capture.mentions("Unknown media space structure type:"));
    QCOMPARE(empty.spaceType(), SpaceTypeUnknown);
    QCOMPARE(empty.mediaSpaceName(), QString());
    QCOMPARE(empty.mediaSpaceID(), 42);
}

// Equality depends on name, type and credentials. The database id, UUID, read-only flag and
// structure take no part, as the first pair shows by differing in all four.
void TestMountPoint::equality()
{
    MediaSpaceData space = smbSpace();
    const MountPoint a(space);
    space.setMediaSpaceID(7);
    space.setMediaSpaceUUID(QUuid::createUuid());
    space.setReadOnly(false);
    space.setSpaceStructureType(MediaSpaceData::StructureAcl);
    const MountPoint b(space);
    QVERIFY(a == b);
    // Each comparison is made in both directions, since an operator that picks the credentials to
    // compare from its left side's type could give different answers.
    QVERIFY(b == a);

    space.setName(QStringLiteral("Other"));
    QVERIFY(a != MountPoint(space));

    // The same name and the same SMB record under another type: unequal from both sides.
    space.setName(QStringLiteral("Projects"));
    space.setType(SpaceTypeZrt);
    const MountPoint zrt(space);
    QVERIFY(a != zrt);
    QVERIFY(zrt != a);

    SMBCredentials changed = space.smbCredentials();
    // A changed password alone makes two mount points unequal, although their keys are still the
    // same.
    changed.password = QStringLiteral("other");
    space.setType(SpaceTypeSmb);
    space.setSMBCredentials(changed);
    QVERIFY(a != MountPoint(space));
    QVERIFY(MountPoint(space) != a);

    // Type 9: a key label but no user; equivalent whatever the user.
    MediaSpaceData first = smbSpace();
    first.setType(SpaceTypeZrt);
    MediaSpaceData second = first;
    SMBCredentials otherUser = second.smbCredentials();
    otherUser.username = QStringLiteral("someone");
    second.setSMBCredentials(otherUser);
    // The keys here are editor@Projects and someone@Projects, yet user() is empty for this type,
    // so the differing SMB user names do not count. For plain SMB, as in the last check, user()
    // returns the name and the two are not equivalent.
    QVERIFY(MountPoint::equivalent(MountPoint(first), MountPoint(second)));
    QVERIFY(!MountPoint::equivalent(MountPoint(smbSpace()), MountPoint(second)));
    MediaSpaceData smbOther = smbSpace();
    smbOther.setSMBCredentials(otherUser);
    QVERIFY(!MountPoint::equivalent(MountPoint(smbSpace()), MountPoint(smbOther)));
}

// The label is the first part of the key, and user is what user() reports. They can differ:
// several types build the label from a user name but report no user, and others use a fixed word
// such as nfs or unknown as label.
void TestMountPoint::keys_data()
{
    QTest::addColumn<MediaSpaceType>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("user");

    QTest::newRow("velmorant") << SpaceTypeVelmorant << "own"
                               << "own";
    QTest::newRow("smb") << SpaceTypeSmb << "smbuser"
                         << "smbuser";
    QTest::newRow("nfs") << SpaceTypeNfs << "nfs"
                         << "";
    QTest::newRow("isis") << SpaceTypeIsis << "isisuser"
                          << "isisuser";
    QTest::newRow("local") << SpaceTypeLocal << "unknown"
                           << "";
    QTest::newRow("s3") << SpaceTypeS3 << "awss3"
                        << "";
    QTest::newRow("glacier") << SpaceTypeGlacier << "unknown"
                             << "";
    // This type takes its label from the SMB user name while reporting no user, which is the
    // combination equality() relies on.
    QTest::newRow("zrt") << SpaceTypeZrt << "smbuser"
                         << "";
    QTest::newRow("storagedna") << SpaceTypeStorageDna << "sdna"
                                << "";
    QTest::newRow("generic s3") << SpaceTypeGenericS3 << "generics3"
                                << "";
    QTest::newRow("object matrix") << SpaceTypeObjectMatrix << "omuser"
                                   << "omuser";
    QTest::newRow("xendata") << SpaceTypeXenData << "xenuser"
                             << "";
    QTest::newRow("blackpearl") << SpaceTypeBlackPearl << "blackpearl"
                                << "";
    QTest::newRow("archiware") << SpaceTypeArchiware << "awuser"
                               << "";
    QTest::newRow("azure") << SpaceTypeAzureSmb << "azuser"
                           << "azuser";
    QTest::newRow("backblaze") << SpaceTypeBackBlaze << "backblaze"
                               << "";
    // No record is given this name in keys(), so both values are a fixed word for the type.
    QTest::newRow("generic san") << SpaceTypeGenericSan << "genericsan"
                                 << "genericsan";
    QTest::newRow("harmonic") << SpaceTypeHarmonic << "hmuser"
                              << "";
    QTest::newRow("storiqone") << SpaceTypeStorIqOne << "unknown"
                               << "";
}

void TestMountPoint::keys()
{
    QFETCH(MediaSpaceType, type);
    QFETCH(QString, label);
    QFETCH(QString, user);

    MediaSpaceData space;
    space.setName(QStringLiteral("Space"));
    space.setType(type);
    // This is a reference into the record, so the names below must be set before the mount point
    // is built from it. Each record gets a different user name, which makes a type that reads the
    // wrong one fail its row.
    AllCredentials &c = space.credentials();
    c.velmorant.username = QStringLiteral("own");
    c.smb.username = QStringLiteral("smbuser");
    c.isis.username = QStringLiteral("isisuser");
    c.objectMatrix.username = QStringLiteral("omuser");
    c.xenData.username = QStringLiteral("xenuser");
    c.archiware.username = QStringLiteral("awuser");
    c.azureSmb.username = QStringLiteral("azuser");
    c.harmonic.username = QStringLiteral("hmuser");
    const MountPoint mount(space);
    QCOMPARE(mount.key(), qMakePair(label, QString("Space")));
    // The key can be had from the mount point, from the free function or from the static one; all
    // must give the same text because it is used to identify the mount.
    QCOMPARE(Util::_key(QStringLiteral("Space"), type, c), qMakePair(label, QString("Space")));
    QCOMPARE(mount.mountPointKey(), label + "@Space");
    QCOMPARE(MountPoint::mountPointKey(space), label + "@Space");
    QCOMPARE(mount.user(), user);
}

void TestMountPoint::addresses()
{
    MediaSpaceData space;
    space.setType(SpaceTypeSmb);
    // An SMB space without a host gives a list of one null address, not an empty list. Callers
    // cannot take a non-empty list as proof of a usable address.
    QCOMPARE(MountPoint(space).addresses(), QList<QHostAddress> {QHostAddress()});
    space.setType(SpaceTypeNfs);
    space.credentials().nfs.host = QHostAddress(QStringLiteral("10.0.0.9"));
    QCOMPARE(MountPoint(space).addresses(), QList<QHostAddress> {QHostAddress("10.0.0.9")});
    space.setType(SpaceTypeIsis);
    QVERIFY(MountPoint(space).addresses().isEmpty());

    space.setType(SpaceTypeVelmorant);
    // With no servers listed, this single address is the answer. Once servers are set it is no
    // longer returned: their interface addresses take its place, in server order and then
    // interface order.
    space.credentials().velmorant.zrtAddress = QHostAddress(QStringLiteral("10.0.0.1"));
    QCOMPARE(MountPoint(space).addresses(), QList<QHostAddress> {QHostAddress("10.0.0.1")});
    Util::ServerInfo first;
    first.setInterfaces(
        {Util::NetworkInterface(QHostAddress("10.0.1.1")), Util::NetworkInterface(QHostAddress("10.0.1.2"))});
    const Util::ServerInfo second(QHostAddress("10.0.2.1"));
    space.credentials().velmorant.servers = {first, second};
    QCOMPARE(MountPoint(space).addresses(),
        (QList<QHostAddress> {QHostAddress("10.0.1.1"), QHostAddress("10.0.1.2"), QHostAddress("10.0.2.1")}));
}

// Pins the exact bytes, because data already written by one program has to be readable by another.
// The expected bytes are built by hand from the format instead of by the operator under test.
void TestMountPoint::streamForm()
{
    const MountPoint mount(smbSpace());
    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        out << mount;
    }
    // The marker, then the JSON map as one variant, passwords in clear.
    const QVariantMap map {{"media_space_id", "12345678-90ab-cdef-1234-567890abcdef"}, {"media_space_database_id", 42},
        {"media_space_name", "Projects"}, {"space_type", "smb"}, {"space_structure_type", "unmanaged"},
        {"supports_zdw", false}, {"read_only", true}, {"maintenance_mode", false},
        {"credentials", smbSpace().smbCredentials().toJSON(0)}};
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << qint32(14) << QVariant(map);
    }
    // QDataStream writes strings as big-endian UTF-16, so a zero byte stands between the
    // characters. The length 11 is given because the array would otherwise end at the first zero,
    // and each escape has three octal digits so that a following digit stays a character. This
    // confirms that the expected data holds the clear password.
    QVERIFY(expected.contains(QByteArray("s\0003\000c\000r\000e\000t", 11)));
    QCOMPARE(written, expected);

    MountPoint read;
    QDataStream in(written);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(read == mount);
    // The id is checked separately because the equality above ignores it.
    QCOMPARE(read.mediaSpaceID(), 42);
    QCOMPARE(read.credentials().smb.password, QString("s3cret"));

    // Registered for variants and queued signals.
    QCOMPARE(QMetaType::type("Util::MountPoint"), qMetaTypeId<MountPoint>());
    const QVariant back = streamedVariant(QVariant::fromValue(mount));
    QVERIFY(back.value<MountPoint>() == mount);
}

void TestMountPoint::streamFormWithOtherMarker()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The content after the marker is valid, so only the marker, 13 instead of 14, can be the
        // reason for refusing it.
        out << qint32(13) << fixture("mountpoint-smb");
    }
    MountPoint mount(smbSpace());
    // The stream holds a read-only value of true. Setting false first makes it visible if the
    // content was read in spite of the marker.
    mount.setReadOnly(false);
    MessageCapture capture;
    QDataStream in(bytes);
    in >> mount;
    QVERIFY(capture.debugs().contains("MountPoint >> unexpected format"));
    QVERIFY(!mount.isReadOnly());
    QCOMPARE(mount.mediaSpaceName(), QString("Projects"));
}

// The variant is walked before it is read: a count that the bytes cannot hold, or a key of an
// odd byte length, fails the stream and leaves the mount point as it was.
void TestMountPoint::streamFormRefusesBadVariants_data()
{
    QTest::addColumn<QByteArray>("variant");
    QTest::newRow("map of a huge count") << QByteArray::fromHex("0000000800"
                                                                "fffffff0");
    QTest::newRow("key of odd length") << QByteArray::fromHex("0000000800"
                                                              "00000001"
                                                              "00000003"
                                                              "004100"
                                                              "0000000200"
                                                              "00000007");
    QTest::newRow("picture") << QByteArray::fromHex("0000004600"
                                                    "00000000");
}

void TestMountPoint::streamFormRefusesBadVariants()
{
    QFETCH(QByteArray, variant);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The marker is the accepted one, so reading goes on to the variant and the failure has to
        // come from there.
        out << qint32(14);
    }
    MountPoint mount(smbSpace());
    MessageCapture capture;
    QDataStream in(bytes + variant);
    in >> mount;
    QVERIFY(in.status() != QDataStream::Ok);
    // Checking the status is not enough: a half-read value must not replace the name, type or
    // credentials the mount point had.
    QVERIFY(mount == MountPoint(smbSpace()));
}

void TestMountPoint::debugFormMasksPasswords()
{
    MediaSpaceData space = smbSpace();
    // After the change of type the record still carries the SMB password next to the new one, so
    // the output must show neither, whichever credentials belong to the type.
    space.setType(SpaceTypeVelmorant);
    space.credentials().velmorant.password = QStringLiteral("v-secret");
    for (const MountPoint &mount : {MountPoint(smbSpace()), MountPoint(space)}) {
        QString text;
        // The temporary QDebug flushes into the string when it is destroyed at the end of this
        // statement, so the text is complete on the next line.
        QDebug(&text) << mount;
        QVERIFY2(text.startsWith("MountPoint:\n"), qPrintable(text));
        QVERIFY(text.contains("******"));
        QVERIFY2(!text.contains("s3cret") && !text.contains("v-secret"), qPrintable(text));
    }
}

void TestMountPoint::shareUnderMountRoot()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("media/sub"));
    // This folder bears the name of the media space, not of its share. The lookup must still
    // choose media, which shows that it goes by the share name.
    QVERIFY(QDir(root.path()).mkpath("Projects"));
    setSetting("mediaspaces/mount-root", root.path());
    // This table file does not exist, so a match can only come from the folders below the mount
    // root.
    setSetting("mediaspaces/mount-table", root.filePath("no-table"));

    MessageCapture capture;
    MountPoint mount(smbSpace());
    // The folder starts with a recognisable path to show that success overwrites it; further down
    // the same start value shows that failure leaves it alone.
    QDir folder(QStringLiteral("/untouched"));
    QVERIFY(mount.isLocallyMounted(&folder));
    QCOMPARE(folder.absolutePath(), QDir(root.filePath("media")).absolutePath());
    QVERIFY(mount.isLocallyMounted());
    QCOMPARE(mount.absoluteFilePath("sub/clip.mxf"), root.filePath("media/sub/clip.mxf"));
    QCOMPARE(mount.relativeFilePath(root.filePath("media/sub/clip.mxf")), QString("sub/clip.mxf"));
    QCOMPARE(MountPoint::mountedDrives(),
        (QMap<QString, QString> {{"media", root.filePath("media")}, {"Projects", root.filePath("Projects")}}));

    // Letter case counts, and a type without a share is never mounted.
    MediaSpaceData other = smbSpace();
    SMBCredentials upper = other.smbCredentials();
    upper.share = QStringLiteral("MEDIA");
    other.setSMBCredentials(upper);
    QDir kept(QStringLiteral("/untouched"));
    QVERIFY(!MountPoint(other).isLocallyMounted(&kept));
    QCOMPARE(kept.path(), QString("/untouched"));
    // When the share is not mounted, both conversions give an empty string, so callers have to
    // test for that before using the path.
    QCOMPARE(MountPoint(other).absoluteFilePath("x"), QString());
    QCOMPARE(MountPoint(other).relativeFilePath("x"), QString());
    // The NFS share has the name of an existing folder, so the refusal comes from the type and not
    // from a missing match.
    other.setType(SpaceTypeNfs);
    other.credentials().nfs.share = QStringLiteral("media");
    QVERIFY(!MountPoint(other).isLocallyMounted());
}

// The source column must name the share as a whole path component after the host. The record is
// SMB in each row, so the file system type in the table need not match the type of the space.
void TestMountPoint::shareInMountTable_data()
{
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("found");

    QTest::newRow("cifs") << "cifs"
                          << "//nas/media" << true;
    QTest::newRow("cifs sub-folder") << "cifs"
                                     << "//nas/media/sub" << true;
    QTest::newRow("smb3") << "smb3"
                          << "//10.0.0.2/media" << true;
    QTest::newRow("nfs") << "nfs"
                         << "nas:/export/media" << true;
    QTest::newRow("nfs4") << "nfs4"
                          << "nas:/media" << true;
    QTest::newRow("other share") << "cifs"
                                 << "//nas/mediax" << false;
    // Here media is the host and other is the share, so a search for the name anywhere in the
    // source would match wrongly.
    QTest::newRow("share as host") << "cifs"
                                   << "//media/other" << false;
    // The source ends in the right name, but a local file system is not a network share.
    QTest::newRow("local file system") << "ext4"
                                       << "/dev/media" << false;
}

void TestMountPoint::shareInMountTable()
{
    QFETCH(QString, fsType);
    QFETCH(QString, source);
    QFETCH(bool, found);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("mounts/net share"));
    QVERIFY(QDir(root.path()).mkpath("empty-root"));
    // The mount table writes a space in a path as a backslash and 040. The folder on disk has a
    // real space, so the lookup must undo the escape before the path can be used.
    const QString escaped = root.filePath("mounts/net\\040share");
    // The lines follow the mountinfo layout: the mount point is the fifth field, and the file
    // system type and source follow the lone hyphen. The first line is an ordinary local mount
    // that has to be passed over.
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "105 22 0:52 / "
        + escaped.toUtf8() + " rw,relatime shared:60 - " + fsType.toUtf8() + " " + source.toUtf8() + " rw,vers=3.0\n";
    QVERIFY(writeFile(root.filePath("mountinfo"), table));
    // The mount root exists but is empty, so only the table can supply the share.
    setSetting("mediaspaces/mount-root", root.filePath("empty-root"));
    setSetting("mediaspaces/mount-table", root.filePath("mountinfo"));

    const MountPoint mount(smbSpace());
    QDir folder;
    QCOMPARE(mount.isLocallyMounted(&folder), found);
    if (found) {
        QCOMPARE(folder.absolutePath(), root.filePath("mounts/net share"));
        QCOMPARE(mount.absoluteFilePath("a.mov"), root.filePath("mounts/net share/a.mov"));
    }
}

void TestMountPoint::pathsStayInsideTheMount()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("media"));
    setSetting("mediaspaces/mount-root", root.path());
    setSetting("mediaspaces/mount-table", root.filePath("no-table"));
    const MountPoint mount(smbSpace());

    MessageCapture capture;
    // The sibling media2 begins with the same letters as the mount folder. A text prefix test
    // without a separator would take root/media2/x for a path inside root/media.
    QCOMPARE(mount.absoluteFilePath("../media2/x"), QString());
    QCOMPARE(mount.absoluteFilePath("a/../../x"), QString());
    QCOMPARE(mount.absoluteFilePath("/etc/passwd"), QString());
    // An absolute path is accepted as it is when it already lies in the mount; the one before it
    // is refused because it lies elsewhere, not because it is absolute.
    QCOMPARE(mount.absoluteFilePath(root.filePath("media/in.mov")), root.filePath("media/in.mov"));
    // A parent step is allowed as long as the result stays inside, and the returned path has it
    // removed. An empty path, as in the next check, means the mount folder itself.
    QCOMPARE(mount.absoluteFilePath("a/../b.mov"), root.filePath("media/b.mov"));
    QCOMPARE(mount.absoluteFilePath(""), root.filePath("media"));
    QVERIFY(!capture.mentions("s3cret"));
}

// Paths are compared once the links on the way are followed: a link inside the folder may lead
// out of it.
void TestMountPoint::pathInsideFolderFollowsLinks_data()
{
    QTest::addColumn<QString>("folder"); // below the temporary folder
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    QTest::newRow("plain file") << "media"
                                << "sub/a.mov" << true;
    // Missing folders are no reason to refuse, since a path is often needed before the file is
    // created.
    QTest::newRow("not there yet") << "media"
                                   << "new/deeper/a.mov" << true;
    QTest::newRow("link leading out") << "media"
                                      << "out/a.mov" << false;
    // The part that does not exist comes after the link, so the link must be followed before the
    // missing rest is judged. Looking only at the full path would find nothing to resolve.
    QTest::newRow("link leading out, nothing behind it yet") << "media"
                                                             << "out/new/a.mov" << false;
    QTest::newRow("link to the folder above") << "media"
                                              << "up" << false;
    QTest::newRow("link to a folder inside") << "media"
                                             << "in/a.mov" << true;
    QTest::newRow("link to the folder itself") << "media"
                                               << "self/sub/a.mov" << true;
    // A link whose target is missing is refused, unlike a plain missing folder, because it is not
    // known to end inside.
    QTest::newRow("link leading nowhere") << "media"
                                          << "broken/a.mov" << false;
    // The folder has to be resolved as well as the path. Otherwise the file would resolve to a
    // place below media and seem to lie outside linked-media.
    QTest::newRow("folder that is itself a link") << "linked-media"
                                                  << "sub/a.mov" << true;
    QTest::newRow("text leaving the folder") << "media"
                                             << "../elsewhere/a.mov" << false;
}

void TestMountPoint::pathInsideFolderFollowsLinks()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(bool, inside);
    QTemporaryDir root;
    QDir base(root.path());
    QVERIFY(base.mkpath("media/sub") && base.mkpath("elsewhere"));
    QVERIFY(writeFile(root.filePath("media/sub/a.mov"), "x"));
    // The target behind the outward link really exists, so that row is refused for its location
    // and not for a missing file.
    QVERIFY(writeFile(root.filePath("elsewhere/a.mov"), "x"));
    QVERIFY(QFile::link(root.filePath("elsewhere"), root.filePath("media/out")));
    QVERIFY(QFile::link(root.path(), root.filePath("media/up")));
    QVERIFY(QFile::link(root.filePath("media/sub"), root.filePath("media/in")));
    QVERIFY(QFile::link(root.filePath("media"), root.filePath("media/self")));
    QVERIFY(QFile::link(root.filePath("nowhere"), root.filePath("media/broken")));
    QVERIFY(QFile::link(root.filePath("media"), root.filePath("linked-media")));
    const QString resolved = MountPoint::pathInsideFolder(root.filePath(folder), path);
    // The result is the cleaned path as asked for, not the place the links lead to: in/a.mov comes
    // back as media/in/a.mov and not as media/sub/a.mov.
    QCOMPARE(resolved, inside ? QDir::cleanPath(root.filePath(folder) + '/' + path) : QString());
}

// A share name has to be one path component with visible text. Blank names, the two dot names and
// names with a slash are refused, while a space inside a name is fine.
void TestMountPoint::safeShareNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("name") << "media" << true;
    QTest::newRow("with a space") << "media share" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " " << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent inside") << "a/../b" << false;
    QTest::newRow("slash") << "a/b" << false;
}

void TestMountPoint::safeShareNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(MountPoint::isSafeShareName(name), safe);
    // A refused name names no mounted folder, even when the mount root holds one like it.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("media share"));
    setSetting("mediaspaces/mount-root", root.path());
    setSetting("mediaspaces/mount-table", root.filePath("no-table"));
    MessageCapture capture;
    const QString mounted = MountPoint::mountedShareFolder({name});
    // Only media share has a folder here. The name media is accepted but finds nothing, and the
    // dot names would find the root or its parent, which do exist, if they were not refused first.
    QCOMPARE(mounted.isEmpty(), name != QLatin1String("media share"));
}

void TestMountPoint::roots()
{
    MessageCapture capture;
    // With no override in place, these are the built-in paths. The table is that of the running
    // process, so it shows the mounts this process can see.
    QCOMPARE(MountPoint::localMountRootDirectory(), QString("/mnt/qorm"));
    QCOMPARE(MountPoint::mountRootDirectory(), QString("/mnt"));
    QCOMPARE(MountPoint::mountTablePath(), QString("/proc/self/mountinfo"));
    setSetting("mediaspaces/local-mount-root", "/srv/spaces");
    QCOMPARE(MountPoint::localMountRootDirectory(), QString("/srv/spaces"));
    QVERIFY(!capture.mentions("not tested"));
}

// Runs the tests with a core application and no GUI, so no display is needed. The moc output is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMountPoint)
#include "tst_mountpoint.moc"
