/*
 * Checks a file location's JSON form, its binary stream form, the paths it derives, and how
 * locations are chosen, grouped and compared. fullLocation() and inSpace() build the samples, and
 * streamed() turns one into bytes. The stream tests cut, splice or hand-build such bytes, read
 * them into a record and check both the stream's status and the record, which must stay as it was
 * when the bytes are refused. Writer and reader have to set the same stream version, because Qt's
 * encoding of some types depends on it. MessageCapture collects the warnings, which several tests
 * compare as part of the behaviour.
 */
#include "records/assets/LocationData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "util/json/JSON.h"

#include <QDataStream>
#include <QDateTime>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace Qorm;

namespace {

const QUuid newsUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000bb}"));
const QUuid sportsUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000cc}"));
const QString mxfPath = QStringLiteral("Avid MediaFiles/MXF/1/clip.mxf");

// Fills every field, so that a field lost on the way through JSON or a stream shows up. The lock
// time is in local time, so its UTC value depends on the zone the test runs in.
LocationData fullLocation()
{
    LocationData location(5, 9, QStringLiteral("News"), newsUuid, QStringLiteral("anna"), mxfPath, true,
        QDateTime(QDate(2021, 3, 4), QTime(6, 6, 7), Qt::LocalTime), QStringLiteral("opaque-7"));
    location.setCallerPath(QStringLiteral("/mnt/news/x.mxf"));
    return location;
}

// Only the fields that selecting, grouping and ordering look at are given. The location's own ID
// is ten times the file ID, so file 3 gets 30; user name, lock time and token stay empty.
LocationData inSpace(int fileId, const QString &space, const QUuid &uuid, const QString &path = QString())
{
    return LocationData(fileId, fileId * 10, space, uuid, QString(), path, false, QDateTime(), QVariant());
}

QByteArray streamed(const LocationData &location)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The version has to be set before the first write, since it applies only to what is written
    // after it.
    out.setVersion(QDataStream::Qt_5_15);
    out << location;
    return bytes;
}

} // namespace

class TestLocationData : public QObject
{
    Q_OBJECT

private slots:
    void newLocationFullForm();
    void fullForm();
    void lockInTheDirtyOnlyForm();
    void readingRules();

    void userFullPath_data();
    void userFullPath();
    void pathParts();

    void selectingAndSplitting();
    void equalityAndOrder();
    void uncPaths();

    void dataStreamForm();
    void dataStreamRoundTrip();
    void truncatedDataStreamLeavesTarget_data();
    void truncatedDataStreamLeavesTarget();
    void refusedTokens_data();
    void refusedTokens();
    void unknownTimeZoneIsCorrupt();
    void lockTimeFields_data();
    void lockTimeFields();
};

void TestLocationData::newLocationFullForm()
{
    const LocationData location;
    QVERIFY(!location.isValid());
    QVERIFY(!location.isLocked());
    QCOMPARE_GOLDEN(location.toJSON(0), "records/assets/golden/location-new.json");
}

void TestLocationData::fullForm()
{
    // The sample's lock time is local, so the zone is pinned before the JSON is made. In this
    // POSIX notation the minus sign means east of Greenwich: 06:06:07 local is 05:06:07 UTC.
    const PinnedTimeZone oneHourEast("ZUR-1");
    QCOMPARE_GOLDEN(fullLocation().toJSON(0), "records/assets/golden/location-full.json");

    LocationData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(fullLocation().toJSON(0)))));
    QCOMPARE(read.mediaSpaceUUID(), newsUuid);
    QCOMPARE(read.userFullPath(), mxfPath);
    QCOMPARE(read.callerPath(), QStringLiteral("/mnt/news/x.mxf"));
    QCOMPARE(read.token(), QVariant(QStringLiteral("opaque-7")));
    QVERIFY(read.isArchiveLocation());
    // The lock time lies in 2021 and still counts, so being locked depends on having a lock time
    // and not on comparing it with the clock.
    QVERIFY(read.isLocked());
}

void TestLocationData::lockInTheDirtyOnlyForm()
{
    LocationData location = fullLocation();
    QVariantMap map = location.toJSON(SystemData::DirtyOnly).toMap();
    // The lock time is written here only when marked, and building the record through the
    // constructor does not mark it. The other nine keys are there regardless.
    QVERIFY(!map.contains(QStringLiteral("locked_until")));
    QCOMPARE(map.size(), 9);

    // An empty lock time unlocks and is marked, so that the update sends null.
    QVERIFY(location.fromJSON(JSON::JSONToVariant(QByteArray(R"({"locked_until": ""})"))));
    QVERIFY(!location.isLocked());
    QVERIFY(location.isDirty(LocationLockedUntil));
    map = location.toJSON(SystemData::DirtyOnly).toMap();
    QVERIFY(map.contains(QStringLiteral("locked_until")));
    // The key must be present with a null value. Leaving it out would not tell an unlocked record
    // from one whose lock was never touched.
    QVERIFY(SystemData::isNullValue(map.value(QStringLiteral("locked_until"))));
}

void TestLocationData::readingRules()
{
    LocationData location = fullLocation();
    // An empty map still reads successfully and resets nearly everything. The file ID becomes 0,
    // not the -1 of a new record, so the location goes on counting as valid.
    QVERIFY(location.fromJSON(QVariantMap()));
    QCOMPARE(location.fileID(), 0);
    QCOMPARE(location.mediaSpaceLocationID(), 0);
    QVERIFY(location.isValid());
    QVERIFY(location.mediaSpaceName().isEmpty());
    QVERIFY(location.mediaSpaceUUID().isNull());
    QVERIFY(location.userName().isEmpty());
    QVERIFY(location.userFullPath().isEmpty());
    QVERIFY(location.callerPath().isEmpty());
    QVERIFY(!location.isArchiveLocation());
    QVERIFY(location.token().isNull());
    QVERIFY(location.isLocked()); // kept when the key is absent
    QVERIFY(!location.isDirty());

    // Neither bad value fails the reading. The unreadable UUID becomes null, and the unreadable
    // lock time unlocks, in contrast to an absent key, which keeps the lock.
    QVERIFY(location.fromJSON(
        JSON::JSONToVariant(QByteArray(R"({"media_space_uuid": "not a uuid", "locked_until": "nonsense"})"))));
    QVERIFY(location.mediaSpaceUUID().isNull());
    QVERIFY(!location.isLocked());
}

void TestLocationData::userFullPath_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    // When someone else asks, the owner's name and an underscore are put in after the "Avid
    // MediaFiles/MXF/" prefix: anna's folder 1 becomes anna_1 for ben.
    QTest::newRow("other user") << "anna" << mxfPath << "ben"
                                << "Avid MediaFiles/MXF/anna_1/clip.mxf" << false;
    QTest::newRow("own user") << "anna" << mxfPath << "anna" << mxfPath << false;
    QTest::newRow("no user") << "" << mxfPath << "ben" << mxfPath << false;
    // The prefix counts only at the very start of the path; further in, it is left alone and
    // nothing is reported.
    QTest::newRow("not at the start") << "anna"
                                      << "x/Avid MediaFiles/MXF/1/c.mxf"
                                      << "ben"
                                      << "x/Avid MediaFiles/MXF/1/c.mxf" << false;
    // Once the path starts with the prefix, later occurrences are rewritten too, so the second one
    // turns c.mxf into anna_c.mxf.
    QTest::newRow("every occurrence") << "anna"
                                      << "Avid MediaFiles/MXF/1/Avid MediaFiles/MXF/c.mxf"
                                      << "ben"
                                      << "Avid MediaFiles/MXF/anna_1/Avid MediaFiles/MXF/anna_c.mxf" << false;
    // A server's user name never climbs out of or splits the media folder.
    QTest::newRow("slash in user") << "../../etc" << mxfPath << "ben" << mxfPath << true;
    QTest::newRow("dots in user") << "a..b" << mxfPath << "ben" << mxfPath << true;
    QTest::newRow("backslash in user") << "a\\b" << mxfPath << "ben" << mxfPath << true;
    // The owner's name matters only where it would be inserted. This path lacks the prefix, so the
    // slash in the name changes nothing and gives no warning.
    QTest::newRow("slash in other path") << "a/b"
                                         << "clip.mxf"
                                         << "ben"
                                         << "clip.mxf" << false;
}

void TestLocationData::userFullPath()
{
    QFETCH(QString, owner);
    QFETCH(QString, path);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QFETCH(bool, warns);

    MessageCapture capture;
    const LocationData location(1, 1, QStringLiteral("News"), newsUuid, owner, path, false, QDateTime(), QVariant());
    QCOMPARE(location.userFullPath(user), expected);
    // Without an argument the stored path comes back as it is, even for an owner's name that would
    // be refused above.
    QCOMPARE(location.userFullPath(), path);
    QCOMPARE(!capture.warnings().isEmpty(), warns);
}

void TestLocationData::pathParts()
{
    const LocationData location(
        1, 1, QStringLiteral("News"), newsUuid, QStringLiteral("anna"), mxfPath, false, QDateTime(), QVariant());
    // The folder keeps its trailing slash, so a file name can be appended directly. The next check
    // shows that the rewriting for another user applies to the folder as well.
    QCOMPARE(location.userDirPath(), QStringLiteral("Avid MediaFiles/MXF/1/"));
    QCOMPARE(location.userDirPath(QStringLiteral("ben")), QStringLiteral("Avid MediaFiles/MXF/anna_1/"));
    QCOMPARE(location.baseName(), QStringLiteral("clip.mxf"));
    QCOMPARE(location.completeBaseName(), QStringLiteral("clip"));

    const LocationData bare(
        1, 1, QString(), QUuid(), QString(), QStringLiteral("clip.v2.mxf"), false, QDateTime(), QVariant());
    // A path without a slash has no folder part, which gives an empty text rather than "." or "/".
    QVERIFY(bare.userDirPath().isEmpty());
    QCOMPARE(bare.baseName(), QStringLiteral("clip.v2.mxf"));
    // Only the last suffix is dropped: clip.v2.mxf gives clip.v2, not clip.
    QCOMPARE(bare.completeBaseName(), QStringLiteral("clip.v2"));
    // The constructor was given a null user name, yet the stored one is not null. The difference
    // shows in a stream, where Qt encodes null and empty texts differently.
    QVERIFY(!bare.userName().isNull());
}

void TestLocationData::selectingAndSplitting()
{
    const QList<LocationData> locations {inSpace(1, QStringLiteral("A"), newsUuid, QStringLiteral("a1")),
        inSpace(2, QStringLiteral("B"), sportsUuid), inSpace(3, QStringLiteral("A"), newsUuid, QStringLiteral("a2"))};
    QString name;
    QUuid uuid;
    // Name and UUID are passed in and out. With an empty name the first location decides: both are
    // filled from it, and it is returned itself, so a1 wins over a2 in the same space.
    LocationData chosen = LocationData::selectLocation(name, uuid, locations);
    QCOMPARE(name, QStringLiteral("A"));
    QCOMPARE(uuid, newsUuid);
    QCOMPARE(chosen.userFullPath(), QStringLiteral("a1"));

    name = QStringLiteral("B");
    uuid = QUuid();
    // With a name given, the search goes by that name alone. The null UUID does not hinder the
    // match and is not filled in from the location found.
    QCOMPARE(LocationData::selectLocation(name, uuid, locations).fileID(), 2);
    QVERIFY(uuid.isNull());

    MessageCapture capture;
    name = QStringLiteral("C");
    // A name that matches nothing returns an invalid location and one warning, and the caller's
    // name stays as it was instead of falling back to the first space.
    chosen = LocationData::selectLocation(name, uuid, locations);
    QVERIFY(!chosen.isValid());
    QCOMPARE(name, QStringLiteral("C"));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("no locations for file in media space: \"C\"")});
    name.clear();
    // An empty list has no first location to take a name from, so the name stays empty and the
    // result is invalid.
    QVERIFY(!LocationData::selectLocation(name, uuid, {}).isValid());
    QVERIFY(name.isEmpty());

    // File 7 appears twice with file 3 in between, and a default location closes the list. This
    // shows grouping of entries that are not neighbours as well as the handling of an entry
    // without a file.
    const QList<LocationData> mixed {inSpace(7, QStringLiteral("A"), newsUuid, QStringLiteral("first")),
        inSpace(3, QStringLiteral("A"), newsUuid), inSpace(7, QStringLiteral("B"), sportsUuid, QStringLiteral("third")),
        LocationData()};
    const QMap<int, QList<LocationData>> files = LocationData::splitIntoIndividualFiles(mixed);
    // QMap sorts its keys, so the files come in ascending order and not in that of the list. The
    // default location is not dropped but grouped under its file ID -1.
    QCOMPARE(files.keys(), (QList<int> {-1, 3, 7}));
    QCOMPARE(files.value(7).size(), 2);
    // Within one file the locations keep the order they had in the list.
    QCOMPARE(files.value(7).at(0).userFullPath(), QStringLiteral("first"));
    QCOMPARE(files.value(7).at(1).userFullPath(), QStringLiteral("third"));
}

void TestLocationData::equalityAndOrder()
{
    LocationData a = fullLocation();
    // Both IDs, the UUID, the archive flag, the lock time, the caller path and the token all
    // differ from a. The two are still equal, because space name, user name and path agree.
    LocationData b(1, 2, QStringLiteral("News"), QUuid(), QStringLiteral("anna"), mxfPath, false, QDateTime(), 3);
    QVERIFY(a == b);
    b = LocationData(1, 2, QStringLiteral("News"), QUuid(), QStringLiteral("ben"), mxfPath, false, QDateTime(), 3);
    QVERIFY(a != b);
    // With space and path the same, the user names decide, anna before ben. The check that follows
    // holds the order to being strict, as sorting and map keys need.
    QVERIFY(a < b);
    QVERIFY(!(b < a));
    // Here the file ID and location ID are the same on both sides, and the space name alone gives
    // the order.
    QVERIFY(inSpace(1, QStringLiteral("A"), QUuid()) < inSpace(1, QStringLiteral("B"), QUuid()));
}

void TestLocationData::uncPaths()
{
    UNC::UNCPath path(QStringLiteral("10.0.0.5"), QStringLiteral("media"), QStringLiteral("a/b.mxf"));
    QCOMPARE(path.uncPath(), QStringLiteral("//10.0.0.5/media/a/b.mxf"));
    QCOMPARE(path.smbPath(), QStringLiteral("smb://10.0.0.5/media/a/b.mxf"));
    QCOMPARE(path.macPath(), QStringLiteral("/Volumes/media/a/b.mxf"));
    // The JSON holds the three parts and also the three paths put together from them.
    QCOMPARE_JSON(path.toJSON(),
        QJsonValue(QJsonObject {{QStringLiteral("server-ip"), QStringLiteral("10.0.0.5")},
            {QStringLiteral("share-name"), QStringLiteral("media")},
            {QStringLiteral("path-in-share"), QStringLiteral("a/b.mxf")},
            {QStringLiteral("unc-path"), QStringLiteral("//10.0.0.5/media/a/b.mxf")},
            {QStringLiteral("smb-path"), QStringLiteral("smb://10.0.0.5/media/a/b.mxf")},
            {QStringLiteral("mac-path"), QStringLiteral("/Volumes/media/a/b.mxf")}}));
    // Only the share name is given. Server and path in the share are kept, and the full path is
    // put together again with the new share, so reading here merges instead of resetting.
    QVERIFY(path.fromJSON(QVariantMap {{QStringLiteral("share-name"), QStringLiteral("other")}}));
    QCOMPARE(path.uncPath(), QStringLiteral("//10.0.0.5/other/a/b.mxf"));
}

void TestLocationData::dataStreamForm()
{
    const LocationData location = fullLocation();
    // The fields in their order, each in Qt's own encoding of its type: the whole user path and
    // the token as a variant.
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        // The order of these values is the stream format: moving, adding or dropping one makes
        // bytes written earlier unreadable. The archive flag stands between the IDs and the space
        // name.
        out << qint32(5) << qint32(9) << true << QStringLiteral("News") << newsUuid << QStringLiteral("anna") << mxfPath
            << QStringLiteral("/mnt/news/x.mxf") << QDateTime(QDate(2021, 3, 4), QTime(6, 6, 7), Qt::LocalTime)
            << QVariant(QStringLiteral("opaque-7"));
    }
    QCOMPARE(streamed(location), expected);
    // The fixed head, byte for byte: both IDs, the flag, the name and the UUID.
    QCOMPARE(streamed(location).left(37).toHex(),
        QByteArray("00000005"
                   "00000009"
                   "01"
                   "00000008"
                   "004e006500770073"
                   "000000000000000000000000000000bb"));
}

void TestLocationData::dataStreamRoundTrip()
{
    LocationData location = fullLocation();
    // The length 7 is given explicitly because the first byte is zero; taken as a plain C string
    // the token would be empty.
    location.setToken(QByteArray("\x00\x01token", 7));
    QDataStream in(streamed(location));
    in.setVersion(QDataStream::Qt_5_15);
    LocationData read;
    // This mark is there to be removed: reading a stream replaces the whole record and leaves it
    // unmarked.
    read.markDirty(LocationLockedUntil);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(read.fileID(), 5);
    QCOMPARE(read.mediaSpaceLocationID(), 9);
    QCOMPARE(read.mediaSpaceUUID(), newsUuid);
    QCOMPARE(read.userFullPath(), mxfPath);
    QCOMPARE(read.callerPath(), QStringLiteral("/mnt/news/x.mxf"));
    // QDateTime compares points in time, so this holds although one side is local time and the
    // other UTC.
    QCOMPARE(read.lockedUntil(), location.lockedUntil());
    QCOMPARE(read.token(), location.token());
    QVERIFY(read.isArchiveLocation());
    QVERIFY(!read.isDirty());
    // The lock time comes back in UTC, and from then on the bytes stay the same.
    QCOMPARE(read.lockedUntil().timeSpec(), Qt::UTC);
    LocationData again;
    QDataStream second(streamed(read));
    second.setVersion(QDataStream::Qt_5_15);
    second >> again;
    // The comparison starts from the record once read, not from the original, whose lock time was
    // written as local time and so gave other bytes.
    QCOMPARE(streamed(again), streamed(read));
}

// Both cuts fall inside a field. The token is the last one, so three bytes less cut into its text.
// The 40 bytes are the 37 up to the end of the UUID and three of the four that hold the user
// name's length.
void TestLocationData::truncatedDataStreamLeavesTarget_data()
{
    QTest::addColumn<int>("kept"); // bytes of the stream
    QTest::addColumn<bool>("warns");
    // The token's walk fails, and says so.
    QTest::newRow("inside the token") << streamed(fullLocation()).size() - 3 << true;
    // The stream has failed before the token: the token is not looked at.
    QTest::newRow("inside the user name") << 40 << false;
}

void TestLocationData::truncatedDataStreamLeavesTarget()
{
    QFETCH(int, kept);
    QFETCH(bool, warns);
    const QByteArray bytes = streamed(fullLocation());
    QDataStream in(bytes.left(kept));
    in.setVersion(QDataStream::Qt_5_15);
    // The target starts with a path of its own, so that a partly read record would show as a
    // change to it.
    LocationData read = inSpace(1, QStringLiteral("A"), newsUuid, QStringLiteral("kept"));
    MessageCapture capture;
    in >> read;
    QVERIFY(in.status() != QDataStream::Ok);
    QCOMPARE(read.userFullPath(), QStringLiteral("kept"));
    // A token that breaks off gives exactly one warning; a stream that failed earlier gives none
    // from the token's reading.
    QCOMPARE(capture.warnings().size(), warns ? 1 : 0);
    QCOMPARE(capture.mentions(QStringLiteral("failed to parse qvariant datastream")), warns);
}

void TestLocationData::refusedTokens_data()
{
    // Each row is the token's variant as it would lie in the stream, and says whether the whole
    // record may be read with it. The accepted ones are a text, a list and a map, the last two
    // with values nested inside.
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("text") << QByteArray::fromHex("0000000a00"
                                                 "00000004"
                                                 "00410042")
                          << true;
    QTest::newRow("list of numbers") << QByteArray::fromHex("0000000900"
                                                            "00000002"
                                                            "0000000200"
                                                            "00000007"
                                                            "0000000100"
                                                            "01")
                                     << true;
    QTest::newRow("map") << QByteArray::fromHex("0000000800"
                                                "00000001"
                                                "00000002"
                                                "0041"
                                                "0000000c00"
                                                "00000001"
                                                "7a")
                         << true;
    // Four bytes that claim four billion elements.
    QTest::newRow("list of a huge count") << QByteArray::fromHex("0000000900"
                                                                 "fffffff0"
                                                                 "0000000000")
                                          << false;
    // Qt has a variant type of its own for lists of texts, apart from the general list, so its
    // element count needs a row of its own.
    QTest::newRow("string list of a huge count") << QByteArray::fromHex("0000000b00"
                                                                        "7ffffff0")
                                                 << false;
    // Types no location token holds: a picture, a user type.
    QTest::newRow("image") << QByteArray::fromHex("0000004600"
                                                  "00000000")
                           << false;
    QTest::newRow("user type") << QByteArray::fromHex("0000040000"
                                                      "00000004"
                                                      "666f6f00")
                               << false;
    // The text's stated length runs past the end of the bytes.
    QTest::newRow("cut short") << QByteArray::fromHex("0000000a00"
                                                      "00000008"
                                                      "0041")
                               << false;
    // Qt refuses a text of an odd byte length without reading past its length, so whatever
    // follows would be read as the next value.
    QTest::newRow("text of odd length") << QByteArray::fromHex("0000000a00"
                                                               "00000003"
                                                               "004100")
                                        << false;
    QTest::newRow("map key of odd length, then a list count") << QByteArray::fromHex("0000000800"
                                                                                     "00000001"
                                                                                     "00000001"
                                                                                     "00"
                                                                                     "0000000900"
                                                                                     "10000000")
                                                              << false;
    // The rule on odd lengths holds for texts inside a list too, not only for one that is itself
    // the token.
    QTest::newRow("string list element of odd length") << QByteArray::fromHex("0000000b00"
                                                                              "00000001"
                                                                              "00000005"
                                                                              "0041004200")
                                                       << false;
}

void TestLocationData::refusedTokens()
{
    QFETCH(QByteArray, token);
    QFETCH(bool, accepted);

    // The token is the last field: the full location's bytes up to it, then the token's.
    LocationData plain = fullLocation();
    // An empty variant takes five bytes in this version, four for the type and one for the null
    // flag. Chopping them off leaves the record up to exactly where the token begins.
    plain.setToken(QVariant());
    const QByteArray head = streamed(plain).chopped(5);
    QDataStream in(head + token);
    in.setVersion(QDataStream::Qt_5_15);
    LocationData read = inSpace(1, QStringLiteral("A"), newsUuid, QStringLiteral("kept"));
    MessageCapture capture;
    in >> read;
    QCOMPARE(in.status() == QDataStream::Ok, accepted);
    // The fields before the token are well formed in every row, yet a refused token keeps them all
    // out of the target.
    QCOMPARE(read.userFullPath(), accepted ? mxfPath : QStringLiteral("kept"));
}

void TestLocationData::unknownTimeZoneIsCorrupt()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    // The lock time is written as its separate parts, date, time of day, time kind and zone name,
    // since a QDateTime made with an unknown zone would be invalid and could not carry the name.
    out << qint32(5) << qint32(9) << false << QString() << QUuid() << QString() << QString() << QString()
        << QDate(2021, 3, 4) << QTime(5, 6, 7) << qint8(Qt::TimeZone) << QStringLiteral("No/Such_Zone") << QVariant();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    LocationData read;
    MessageCapture capture;
    in >> read;
    // The status tells bytes that make no sense from bytes that have run out, and the target still
    // has the -1 of a new record.
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QCOMPARE(read.fileID(), -1);
}

void TestLocationData::lockTimeFields_data()
{
    QTest::addColumn<QByteArray>("lockTime"); // the lock time's bytes as a stream holds them
    QTest::addColumn<QDateTime>("expected"); // in UTC
    QTest::addColumn<bool>("refused");

    // Lays the lock time out as Qt does: the Julian day in eight bytes, the milliseconds since
    // midnight in four and the time kind in one. Raw numbers are needed because a QDateTime could
    // not hold most of the refused values.
    const auto fields = [](qint64 day, quint32 msecs, qint8 timeKind, qint32 offset = 0) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << day << msecs << timeKind;
        // Only this kind is followed by an offset in seconds. Writing one for the others would
        // push four extra bytes in front of the token.
        if (timeKind == Qt::OffsetFromUTC)
            out << offset;
        return bytes;
    };
    const qint64 day = QDate(2021, 3, 4).toJulianDay();
    // 05:06 is 18,360 seconds, or 18,360,000 milliseconds after midnight.
    const quint32 msecs = (5 * 3600 + 6 * 60) * 1000;
    const QDateTime utc(QDate(2021, 3, 4), QTime(5, 6), Qt::UTC);
    QTest::newRow("UTC") << fields(day, msecs, Qt::UTC) << utc << false;
    // 05:06 at an offset of 3600 seconds east is 04:06 in UTC, hence the hour taken off the
    // expected time.
    QTest::newRow("an hour east") << fields(day, msecs, Qt::OffsetFromUTC, 3600) << utc.addSecs(-3600) << false;
    QTest::newRow("offset 0") << fields(day, msecs, Qt::OffsetFromUTC, 0) << utc << false;
    // These are the values Qt writes for a null date and a null time of day. They lie out of range
    // like the refused ones below, but must be accepted as no lock time.
    QTest::newRow("not locked") << fields(std::numeric_limits<qint64>::min(), 0xffffffff, Qt::LocalTime) << QDateTime()
                                << false;
    // An unknown time-kind byte read as an offset, written as one and read back as UTC: a different
    // record each time.
    QTest::newRow("time kind 0x12") << fields(day, msecs, 0x12) << QDateTime() << true;
    // Qt's time kinds run from 0 to 3, so 4 is the first value past the end; the row after it
    // tests the lower side, as the byte is signed.
    QTest::newRow("time kind 4") << fields(day, msecs, 4) << QDateTime() << true;
    QTest::newRow("time kind -1") << fields(day, msecs, -1) << QDateTime() << true;
    // The cast comes before the shift because shifting a plain int by 62 places is undefined.
    QTest::newRow("day out of range") << fields(qint64(1) << 62, msecs, Qt::UTC) << QDateTime() << true;
    // A day has 86,400,000 milliseconds; 90,000,000 would be 25 hours.
    QTest::newRow("time of day out of range") << fields(day, 90000000, Qt::UTC) << QDateTime() << true;
    QTest::newRow("offset of a day") << fields(day, msecs, Qt::OffsetFromUTC, 86400) << QDateTime() << true;
}

// The lock time's fields are checked before it is built; one that is read comes back in UTC and
// is written the same way again.
void TestLocationData::lockTimeFields()
{
    QFETCH(QByteArray, lockTime);
    QFETCH(QDateTime, expected);
    QFETCH(bool, refused);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        // The record is put together in three pieces: the fields before the lock time, its raw
        // bytes and the token.
        out << qint32(5) << qint32(9) << false << QString() << QUuid() << QString() << QString() << QString();
    }
    bytes += lockTime;
    {
        // Without Append the stream would start at position 0 and write the token over the fields
        // already there.
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_5_15);
        out << QVariant(QStringLiteral("opaque-7"));
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    LocationData read;
    MessageCapture capture;
    in >> read;
    if (refused) {
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(read.fileID(), -1);
        // The list is compared as a whole, so a refused lock time gives this one warning and the
        // token after it adds none.
        QCOMPARE(capture.warnings(), QStringList {"LocationData: stream holds a lock time that cannot be read"});
        return;
    }
    QCOMPARE(in.status(), QDataStream::Ok);
    // Having used up every byte, together with the token checked below, shows that the reader took
    // exactly the lock time's bytes, with or without an offset.
    QVERIFY(in.atEnd());
    QCOMPARE(read.lockedUntil(), expected);
    // Without a lock time there is no time kind to compare.
    if (expected.isValid())
        QCOMPARE(read.lockedUntil().timeSpec(), Qt::UTC);
    QCOMPARE(read.token(), QVariant(QStringLiteral("opaque-7")));
    LocationData again;
    QDataStream second(streamed(read));
    second.setVersion(QDataStream::Qt_5_15);
    second >> again;
    QCOMPARE(second.status(), QDataStream::Ok);
    QCOMPARE(streamed(again), streamed(read));
}

QTEST_GUILESS_MAIN(TestLocationData)
#include "tst_locationdata.moc"
