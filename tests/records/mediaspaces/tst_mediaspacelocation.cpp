/*
 * Pins how a media space location, made of a space name, an owning user and a path inside that
 * user's folder, is parsed from server paths, top level paths and user views, and how it is turned
 * back into them. Most tests are data driven: a _data slot declares columns and rows, and the slot
 * of the same name runs once per row and fetches each column by name and type, so the two must
 * change together. Where a warning matters, a MessageCapture is opened before the call and queried
 * afterwards. The closing tests fix ordering, hashing, stream bytes, debug text and conversion
 * from a location record.
 */
#include "records/mediaspaces/MediaSpaceLocation.h"

#include "records/assets/LocationData.h"

#include "MessageCapture.h"

#include <QDataStream>
#include <QTest>

using namespace Qorm;
using Structure = MediaSpaceData::MediaSpaceStructureType;

namespace {

// name, user, path; "-" in a column stands for a null text.
struct Triple
{
    QString space;
    QString user;
    QString path;
};

// A failing QCOMPARE returns from this helper only, so the calling test is marked as failed but
// runs on. QString treats null and empty as equal, so an expected "" also matches a null text;
// isEmptyLocation is the stricter check for refused input.
void compareLocation(const MediaSpaceLocation &location, const QString &space, const QString &user, const QString &path)
{
    QCOMPARE(location.mediaSpaceName(), space);
    QCOMPARE(location.usernameForDatabase(), user);
    QCOMPARE(location.userFullPath(), path);
}

// Refused input shows as a null space name and a null path. The user is tested with isEmpty
// instead, because the record keeps a missing owner as an empty, non-null text.
bool isEmptyLocation(const MediaSpaceLocation &location)
{
    return location.mediaSpaceName().isNull() && location.usernameForDatabase().isEmpty()
        && location.userFullPath().isNull();
}

} // namespace

// Qt Test finds the tests through the meta object, so a new test has to be declared as a private
// slot here or it is not run.
class TestMediaSpaceLocation : public QObject
{
    Q_OBJECT

private slots:
    void record();
    void recordJson();
    void emptyLocation();
    void fromStorageLocalPath_data();
    void fromStorageLocalPath();
    void kebPaths();
    void topLevelPathFromStorageLocalPath_data();
    void topLevelPathFromStorageLocalPath();
    void fromSpaceNameAndTopLevelPath_data();
    void fromSpaceNameAndTopLevelPath();
    void fromSpaceTypeAndTopLevelPath_data();
    void fromSpaceTypeAndTopLevelPath();
    void userView_data();
    void userView();
    void toTopLevelPath_data();
    void toTopLevelPath();
    void pathsNeverLeaveTheSpace_data();
    void pathsNeverLeaveTheSpace();
    void parts();
    void ordering();
    void hashAndEquality();
    void streamForm();
    void debugForm();
    void fromLocationRecord();
};

// The user name is the odd one out: it is empty but never null after construction, while an unset
// space name or path stays null and makes the record invalid.
void TestMediaSpaceLocation::record()
{
    const MediaSpaceLocationData empty;
    QVERIFY(empty.mediaSpaceName.isNull());
    QVERIFY(!empty.userName.isNull() && empty.userName.isEmpty());
    QVERIFY(empty.userPath.isNull());
    QVERIFY(!empty.isValid());

    // The constructor turns a null user into an empty one, and a record without an owner still
    // counts as valid.
    const MediaSpaceLocationData nullUser(QStringLiteral("S"), QString(), QStringLiteral("a.mov"));
    QVERIFY(!nullUser.userName.isNull());
    QVERIFY(nullUser.isValid());
    // A null path makes the record invalid even though space and user are set.
    QVERIFY(!MediaSpaceLocationData(QStringLiteral("S"), QStringLiteral("u"), QString()).isValid());
}

void TestMediaSpaceLocation::recordJson()
{
    const MediaSpaceLocationData data(QStringLiteral("S"), QStringLiteral("ana"), QStringLiteral("a/b.mov"));
    // Level 0 leaves the user out and level 1 adds it, so a reader of level 0 cannot tell whose
    // folder the path belongs to.
    QCOMPARE(data.toJSON(0).toMap(), (QVariantMap {{"mediaspace_name", "S"}, {"user_path", "a/b.mov"}}));
    QCOMPARE(data.toJSON(1).toMap(),
        (QVariantMap {{"mediaspace_name", "S"}, {"user_path", "a/b.mov"}, {"user_name", "ana"}}));

    // All three fields start as "old" to show what fromJSON touches: the absent mediaspace_name
    // keeps its value, user_path is replaced, and user_name, present but null, overwrites the user
    // with a null text.
    MediaSpaceLocationData read(QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old"));
    read.fromJSON(QVariantMap {{"user_path", "new.mov"}, {"user_name", QVariant()}});
    QCOMPARE(read.mediaSpaceName, QString("old"));
    QCOMPARE(read.userPath, QString("new.mov"));
    QVERIFY(read.userName.isNull());
    // A null user is left out of the level 1 map altogether instead of being written as a null
    // value.
    QVERIFY(!read.toJSON(1).toMap().contains("user_name"));
    // The location made from it has an empty owner again.
    QVERIFY(!MediaSpaceLocation(read).usernameForDatabase().isNull());
}

void TestMediaSpaceLocation::emptyLocation()
{
    const MediaSpaceLocation empty;
    QVERIFY(isEmptyLocation(empty));
    // The owner has two readings: username() reports an empty one as absent, while
    // usernameForDatabase() gives a plain text.
    QVERIFY(empty.username().isAbsent());
}

void TestMediaSpaceLocation::fromStorageLocalPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("space");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("userPath");

    // The space folder carries the suffix _1, which is cut off to get the name, and Content/ is
    // dropped because it belongs to the structure and not to the user path.
    QTest::newRow("managed") << "/RAIDS/VOL1/managed/News_1/Content/clips/a.mov"
                             << "News"
                             << ""
                             << "clips/a.mov";
    // The user folder is named user, space name, number: editor_News_1 in space News gives the
    // user editor, and the path starts after that folder.
    QTest::newRow("avidmxf user folder") << "/RAIDS/VOL1/avidmxf/News_1/editor_News_1/Avid MediaFiles/MXF/1/a.mxf"
                                         << "News"
                                         << "editor"
                                         << "Avid MediaFiles/MXF/1/a.mxf";
    QTest::newRow("zrt unmanaged") << "/zrt/v/unmanaged/Promo/Content/x.mov"
                                   << "Promo"
                                   << ""
                                   << "x.mov";
    // The structure part is matched without regard to case. The root is not, as kebPaths shows
    // with /raids.
    QTest::newRow("structure in capitals") << "/RAIDS/V/MANAGED/News_1/Content/a.mov"
                                           << "News"
                                           << ""
                                           << "a.mov";
    // Only the last _1 is a suffix: Cut_1_1 gives Cut_1, not Cut.
    QTest::newRow("name holding _1") << "/RAIDS/V/managed/Cut_1_1/Content/a.mov"
                                     << "Cut_1"
                                     << ""
                                     << "a.mov";
    // This structure has neither a Content folder nor user folders, so everything below the space
    // folder is the path, and no owner can be found.
    QTest::newRow("none structure") << "/RAIDS/V/none/Raw_1/any/where.mov"
                                    << "Raw"
                                    << ""
                                    << "any/where.mov";
}

void TestMediaSpaceLocation::fromStorageLocalPath()
{
    QFETCH(QString, path);
    QFETCH(QString, space);
    QFETCH(QString, user);
    QFETCH(QString, userPath);
    compareLocation(MediaSpaceLocation::fromStorageLocalPath(path), space, user, userPath);
}

void TestMediaSpaceLocation::kebPaths()
{
    // Each path breaks one condition: another root, the root in small letters, too few parts to
    // hold a space folder, and an unknown structure name.
    const QStringList empties {"/Volumes/VOL1/managed/News_1/Content/a.mov", "/raids/VOL1/managed/News_1/Content/a",
        "/RAIDS/VOL1/managed/a.mov", "/RAIDS/VOL1/unknownkind/News_1/Content/a.mov"};
    for (const QString &path : empties) {
        // The capture is not queried here; only the empty result counts, and QVERIFY2 names the
        // path that failed.
        MessageCapture capture;
        QVERIFY2(isEmptyLocation(MediaSpaceLocation::fromStorageLocalPath(path)), qPrintable(path));
    }

    // Six parts are too short for a full Keb path, so both parsers give an empty location. They
    // differ in the message: only the general parser points to fromKebLocalPath.
    const QString six = QStringLiteral("/RAIDS/V/Keb/a/b/c");
    {
        MessageCapture capture;
        QVERIFY(isEmptyLocation(MediaSpaceLocation::fromStorageLocalPath(six)));
        QVERIFY(capture.contains("Looks like an Keb path = use fromKebLocalPath instead"));
    }
    {
        MessageCapture capture;
        QVERIFY(isEmptyLocation(MediaSpaceLocation::fromKebLocalPath(six)));
        QVERIFY(!capture.mentions("Looks like"));
    }

    const QString keb = QStringLiteral("/RAIDS/V/Keb/disk/1/store/News/editor_News_1/Avid MediaFiles/MXF/1/a.mxf");
    // The check for no warnings stands before the second parse, so it covers fromKebLocalPath
    // alone. The general parser must still reach the same location for a full Keb path.
    MessageCapture capture;
    compareLocation(MediaSpaceLocation::fromKebLocalPath(keb), "News", "editor", "Avid MediaFiles/MXF/1/a.mxf");
    QVERIFY(capture.warnings().isEmpty());
    compareLocation(MediaSpaceLocation::fromStorageLocalPath(keb), "News", "editor", "Avid MediaFiles/MXF/1/a.mxf");
}

void TestMediaSpaceLocation::topLevelPathFromStorageLocalPath_data()
{
    QTest::addColumn<QString>("space");
    QTest::addColumn<QString>("path");
    // QCOMPARE cannot tell a null text from an empty one, so a marker in the column selects an
    // isNull check instead.
    QTest::addColumn<QString>("expected"); // "-" for null
    QTest::addColumn<bool>("warns");

    QTest::newRow("with _1") << "News"
                             << "/R/v/m/News_1/Content/a"
                             << "Content/a" << false;
    QTest::newRow("without _1") << "News"
                                << "/R/v/m/News/Content/a"
                                << "Content/a" << false;
    // A space name that is the very first part does not count as the space folder, so nothing is
    // found: the result is null and a warning is logged.
    QTest::newRow("at the start only") << "News"
                                       << "/News/Content/a"
                                       << "-" << true;
    // The leading News_1 is passed over for the same reason, and the search goes on to the plain
    // News further in, which leaves Content/a.
    QTest::newRow("_1 form at the start") << "News"
                                          << "/News_1/x/News/Content/a"
                                          << "Content/a" << false;
    QTest::newRow("absent") << "News"
                            << "/R/v/m/Other/a"
                            << "-" << true;
}

void TestMediaSpaceLocation::topLevelPathFromStorageLocalPath()
{
    QFETCH(QString, space);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(bool, warns);
    MessageCapture capture;
    const QString result = MediaSpaceLocation::topLevelPathFromStorageLocalPath(space, path);
    if (expected == "-")
        QVERIFY(result.isNull());
    else
        QCOMPARE(result, expected);
    // Asked before the next parse, which runs on the same path, so that its messages cannot
    // influence the result.
    QCOMPARE(capture.mentions("MediaSpaceLocation: unexpected storage local path"), warns);

    // The same path once more through the full parser: a top level path of Content/a becomes the
    // user path a, and a null one gives an empty location.
    const MediaSpaceLocation location
        = MediaSpaceLocation::fromSpaceTypeAndStorageLocalPath(MediaSpaceData::StructureManaged, space, path);
    if (expected == "-")
        QVERIFY(isEmptyLocation(location));
    else
        compareLocation(location, space, "", "a");
}

// No structure is given here, so the form of the path alone decides: Content/ first, a user
// folder, or neither.
void TestMediaSpaceLocation::fromSpaceNameAndTopLevelPath_data()
{
    QTest::addColumn<QString>("topLevel");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("warns");

    QTest::newRow("content") << "Content/a/b.mov"
                             << ""
                             << "a/b.mov" << false;
    // The number after the space name need not be 1; ana_S_3 still belongs to ana.
    QTest::newRow("user folder") << "ana_S_3/a.mov"
                                 << "ana"
                                 << "a.mov" << false;
    // The last folder that ends in the space name and a number is the split point, so the user
    // becomes x_S_1/y and holds a slash.
    QTest::newRow("last split") << "x_S_1/y_S_2/a.mov"
                                << "x_S_1/y"
                                << "a.mov" << false;
    // With nothing after the slash the folder is not split into user and path. The text stays
    // whole as the path and a warning is logged.
    QTest::newRow("no rest") << "ana_S_1/"
                             << ""
                             << "ana_S_1/" << true;
    QTest::newRow("other") << "loose/a.mov"
                           << ""
                           << "loose/a.mov" << true;
}

void TestMediaSpaceLocation::fromSpaceNameAndTopLevelPath()
{
    QFETCH(QString, topLevel);
    QFETCH(QString, user);
    QFETCH(QString, path);
    QFETCH(bool, warns);
    MessageCapture capture;
    // An unexpected form still yields a location with the space set and the whole text as its
    // path. Only the warning tells it apart, so callers cannot rely on an empty result here.
    compareLocation(MediaSpaceLocation::fromSpaceNameAndTopLevelPath("S", topLevel), "S", user, path);
    QCOMPARE(capture.mentions("MediaSpaceLocation: unexpected structure of top level path"), warns);
}

void TestMediaSpaceLocation::fromSpaceTypeAndTopLevelPath_data()
{
    // The column holds the enum's number and the test casts it back, so renumbering the enum
    // changes what these rows mean.
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("topLevel");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("warns");

    // Structure 7 has no fixed top folder, so even Content/ stays part of the path, and there is
    // nothing to warn about.
    QTest::newRow("none takes anything") << 7 << "Content/a"
                                         << ""
                                         << "Content/a" << false;
    QTest::newRow("avidisis") << 8 << "ana_S_1/a"
                              << ""
                              << "ana_S_1/a" << false;
    QTest::newRow("avidmxf user folder") << 1 << "ana_S_1/a"
                                         << "ana"
                                         << "a" << false;
    QTest::newRow("avidmxf content") << 1 << "Content/a"
                                     << ""
                                     << "a" << false;
    // Structure 4 knows user folders as structure 1 does, again with any number after the space
    // name.
    QTest::newRow("universal") << 4 << "ana_S_9/x/y"
                               << "ana"
                               << "x/y" << false;
    QTest::newRow("managed content") << 2 << "Content/a"
                                     << ""
                                     << "a" << false;
    // Structure 2 has only Content. A user folder is therefore not taken apart: no user is set,
    // the path stays whole and a warning is logged.
    QTest::newRow("managed user folder") << 2 << "ana_S_1/a"
                                         << ""
                                         << "ana_S_1/a" << true;
    // Content/ with nothing behind it names no file, so it is treated as an unexpected form and
    // not as an empty path.
    QTest::newRow("bare content") << 2 << "Content/"
                                  << ""
                                  << "Content/" << true;
    QTest::newRow("acl") << 6 << "Content/a"
                         << ""
                         << "a" << false;
    // Structures 0 and 10 have no top level form here, so the path is passed on unchanged, with a
    // warning.
    QTest::newRow("invalid") << 0 << "Content/a"
                             << ""
                             << "Content/a" << true;
    QTest::newRow("finalcut") << 10 << "Content/a"
                              << ""
                              << "Content/a" << true;
}

void TestMediaSpaceLocation::fromSpaceTypeAndTopLevelPath()
{
    QFETCH(int, structure);
    QFETCH(QString, topLevel);
    QFETCH(QString, user);
    QFETCH(QString, path);
    QFETCH(bool, warns);
    MessageCapture capture;
    compareLocation(
        MediaSpaceLocation::fromSpaceTypeAndTopLevelPath(Structure(structure), "S", topLevel), "S", user, path);
    QCOMPARE(capture.mentions("MediaSpaceLocation: unexpected type of top level path"), warns);
}

void TestMediaSpaceLocation::userView_data()
{
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");

    // In a view of another user's files the owner's name stands before the folder number. Parsing
    // editor_1 moves editor into the user and leaves 1 in the path.
    QTest::newRow("other's folder") << 1 << "Avid MediaFiles/MXF/editor_1/a.mxf"
                                    << "editor"
                                    << "Avid MediaFiles/MXF/1/a.mxf";
    // The split is at the last underscore before the number, so ed_it_2 gives ed_it and 2. The
    // slash at the end is kept although nothing follows it.
    QTest::newRow("empty rest") << 1 << "Avid MediaFiles/MXF/ed_it_2/"
                                << "ed_it"
                                << "Avid MediaFiles/MXF/2/";
    // The last match wins again, so the user takes in a slash: a_1/b and the folder 2.
    QTest::newRow("last split") << 1 << "Avid MediaFiles/MXF/a_1/b_2/c.mxf"
                                << "a_1/b"
                                << "Avid MediaFiles/MXF/2/c.mxf";
    // A bare number carries no owner, so the file belongs to the viewer whose name was passed in.
    QTest::newRow("own folder") << 1 << "Avid MediaFiles/MXF/1/a.mxf"
                                << "viewer"
                                << "Avid MediaFiles/MXF/1/a.mxf";
    // Structure 5 does not have this naming: editor_1 stays an ordinary folder name and the viewer
    // is the owner.
    QTest::newRow("other structure") << 5 << "Avid MediaFiles/MXF/editor_1/a.mxf"
                                     << "viewer"
                                     << "Avid MediaFiles/MXF/editor_1/a.mxf";
}

void TestMediaSpaceLocation::userView()
{
    QFETCH(int, structure);
    QFETCH(QString, view);
    QFETCH(QString, user);
    QFETCH(QString, path);
    const MediaSpaceLocation location
        = MediaSpaceLocation::fromSpaceTypeAndUserViewOfPath(Structure(structure), "S", "viewer", view);
    compareLocation(location, "S", user, path);
}

void TestMediaSpaceLocation::toTopLevelPath_data()
{
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");

    // The user has no place in the Content form, so ana is lost on the way out.
    QTest::newRow("managed") << 2 << "ana"
                             << "Content/a/b.mov";
    QTest::newRow("acl") << 6 << ""
                         << "Content/a/b.mov";
    QTest::newRow("avidmxf") << 1 << "ana"
                             << "ana_S_1/a/b.mov";
    // An empty user is not refused: the folder name just begins with the underscore.
    QTest::newRow("universal without user") << 4 << ""
                                            << "_S_1/a/b.mov";
    // Structures 7 and 0 add no folder in front, so the user is lost here as well.
    QTest::newRow("none") << 7 << "ana"
                          << "a/b.mov";
    QTest::newRow("invalid") << 0 << "ana"
                             << "a/b.mov";
}

void TestMediaSpaceLocation::toTopLevelPath()
{
    QFETCH(int, structure);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    const MediaSpaceLocation location("S", user, "a/b.mov");
    QCOMPARE(location.toTopLevelPath(Structure(structure)), expected);
    // And back, for the structures that have a form.
    if (structure >= 1 && structure <= 6 && !user.isEmpty() == (structure == 1 || structure == 4)) {
        MessageCapture capture;
        QCOMPARE(MediaSpaceLocation::fromSpaceTypeAndTopLevelPath(Structure(structure), "S", expected), location);
    }
}

// Path and user are both checked, since both take part in building a path.
void TestMediaSpaceLocation::pathsNeverLeaveTheSpace_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");

    QTest::newRow("parent in path") << "ana"
                                    << "a/../../etc/passwd";
    QTest::newRow("path is parent") << ""
                                    << "..";
    QTest::newRow("absolute path") << ""
                                   << "/etc/passwd";
    QTest::newRow("parent as user") << ".."
                                    << "a.mov";
    QTest::newRow("parent in user") << "ana/.."
                                    << "a.mov";
}

void TestMediaSpaceLocation::pathsNeverLeaveTheSpace()
{
    QFETCH(QString, user);
    QFETCH(QString, path);
    MessageCapture capture;
    // Each way of building a location must refuse the input: the constructor, the conversion from
    // a record and the named factory. All of them give the empty location, not a shortened path.
    QVERIFY(isEmptyLocation(MediaSpaceLocation("S", user, path)));
    QVERIFY(isEmptyLocation(MediaSpaceLocation(MediaSpaceLocationData("S", user, path))));
    QVERIFY(isEmptyLocation(MediaSpaceLocation::fromUsernameAndUserPath("S", user, path)));
    QVERIFY(capture.mentions("MediaSpaceLocation: path leaves the media space's folder:"));

    // The same through the parsers of server paths.
    if (user.isEmpty() && !path.startsWith('/')) {
        // Only the row with the path ".." and no user gets here. An absolute path would no longer
        // start with a slash once it follows Content/, and these prefixes have no place for a
        // user.
        QVERIFY(isEmptyLocation(MediaSpaceLocation::fromSpaceTypeAndTopLevelPath(
            MediaSpaceData::StructureManaged, "S", "Content/" + path)));
        QVERIFY(isEmptyLocation(MediaSpaceLocation::fromStorageLocalPath("/RAIDS/V/managed/S_1/Content/" + path)));
    }
    // Names that only hold dots stay allowed.
    QVERIFY(!isEmptyLocation(MediaSpaceLocation("S", "a..b", "x/..y/z...mov")));
}

void TestMediaSpaceLocation::parts()
{
    const MediaSpaceLocation location("S", "", "a/b/c.mov");
    // The folder keeps its slash at the end, so folder and base name joined give the full path
    // again: a/b/ and c.mov.
    QCOMPARE(location.userDirPath(), QString("a/b/"));
    QCOMPARE(location.baseName(), QString("c.mov"));
    QVERIFY(location.username().isAbsent());
    QCOMPARE(location.usernameForDatabase(), QString(""));

    const MediaSpaceLocation flat("S", "ana", "c.mov");
    // Without a folder the directory part is empty, not "./" or "/".
    QCOMPARE(flat.userDirPath(), QString());
    QCOMPARE(flat.baseName(), QString("c.mov"));
    QCOMPARE(flat.username().value(), QString("ana"));

    MessageCapture capture;
    // A path ending in a slash is a valid location, but it has no base name: all of it is the
    // directory part, and splitting it logs a warning.
    const MediaSpaceLocation folder("S", "ana", "a/b/");
    QCOMPARE(folder.userDirPath(), QString("a/b/"));
    QCOMPARE(folder.baseName(), QString());
    QVERIFY(capture.mentions("splitPath used on a directory"));

    // Another user sees the owner's folder; the owner and spaces without owners see the path.
    const MediaSpaceLocation owned("S", "editor", "Avid MediaFiles/MXF/1/a.mxf");
    QCOMPARE(owned.userFullPath("other"), QString("Avid MediaFiles/MXF/editor_1/a.mxf"));
    QCOMPARE(owned.userFullPath("editor"), QString("Avid MediaFiles/MXF/1/a.mxf"));
    // The view shown to another user must parse back to the same location when that user is passed
    // as the viewer; otherwise the owner would be lost.
    QCOMPARE(MediaSpaceLocation::fromSpaceTypeAndUserViewOfPath(
                 MediaSpaceData::StructureAvidMxf, "S", "other", owned.userFullPath("other")),
        owned);
    QCOMPARE(MediaSpaceLocation("S", "", "Avid MediaFiles/MXF/1/a.mxf").userFullPath("other"),
        QString("Avid MediaFiles/MXF/1/a.mxf"));
    // The owner's name goes only into the numbered folder below Avid MediaFiles/MXF. Elsewhere the
    // path reads the same for everyone, although it has an owner.
    QCOMPARE(MediaSpaceLocation("S", "editor", "quicktime/a.mov").userFullPath("other"), QString("quicktime/a.mov"));
}

void TestMediaSpaceLocation::ordering()
{
    const MediaSpaceLocation a("A", "u", "p");
    const MediaSpaceLocation b("B", "u", "p");
    // The order is descending: a sort by this operator puts space B before space A. Equal names
    // are decided by the user and then by the path, both descending too.
    QVERIFY(b < a);
    QVERIFY(!(a < b));
    QVERIFY(MediaSpaceLocation("A", "v", "p") < MediaSpaceLocation("A", "u", "p"));
    QVERIFY(MediaSpaceLocation("A", "u", "q") < MediaSpaceLocation("A", "u", "p"));
    // Sorting and ordered containers need a strict order, in which nothing is less than itself.
    QVERIFY(!(a < a));
    // By code units: capitals before small letters.
    QVERIFY(MediaSpaceLocation("a", "", "p") < MediaSpaceLocation("Z", "", "p"));
}

void TestMediaSpaceLocation::hashAndEquality()
{
    const MediaSpaceLocation a("A", "u", "p");
    const MediaSpaceLocation b("B", "u", "p");
    // The space name is left out of the hash, so the same user and path in two spaces collide.
    // That is allowed, as equal locations still have equal hashes; equality has to compare the
    // name.
    QCOMPARE(a.hash(), b.hash());
    QCOMPARE(qHash(a), a.hash());
    QCOMPARE(a.hash(), qHash(QString("u"), 0) ^ qHash(QString("p"), 0));
    QVERIFY(a != b);
    QVERIFY(a == MediaSpaceLocation("A", "u", "p"));
    // Users are compared with regard to case.
    QVERIFY(a != MediaSpaceLocation("A", "U", "p"));
}

void TestMediaSpaceLocation::streamForm()
{
    const MediaSpaceLocation location("Space", "ana", "a/b.mov");
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << location;
    }
    // The streamed form is just the three texts in the order name, user, path, with no count or
    // version in front. Both streams use the default stream version, so the comparison does not
    // depend on the Qt in use.
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << QString("Space") << QString("ana") << QString("a/b.mov");
    }
    QCOMPARE(bytes, expected);
    MediaSpaceLocation read;
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(read, location);
}

void TestMediaSpaceLocation::debugForm()
{
    QString text;
    // The temporary QDebug is gone at the end of the statement, so the text is complete on the
    // next line. The space name is not printed, and the blank at the end is part of the expected
    // text.
    QDebug(&text) << MediaSpaceLocation("Space", "", "a.mov");
    QCOMPARE(text, QString("[not present] : \"a.mov\" "));
    // QDebug appends to the string, so the first output has to be removed before the second is
    // compared.
    text.clear();
    QDebug(&text) << MediaSpaceLocation("Space", "ana", "a.mov");
    QCOMPARE(text, QString("\"ana\" : \"a.mov\" "));
}

void TestMediaSpaceLocation::fromLocationRecord()
{
    // Only the space name, the user and the path are compared afterwards; the other arguments just
    // fill the constructor.
    const LocationData record(5, 6, "Space", QUuid(), "ana", "a/b.mov", false, QDateTime(), QVariant());
    compareLocation(MediaSpaceLocation::fromLocation(record), "Space", "ana", "a/b.mov");
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMediaSpaceLocation)
#include "tst_mediaspacelocation.moc"
