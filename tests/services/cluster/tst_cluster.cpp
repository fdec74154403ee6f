/*
 * Tests how a machine learns its cluster identity (UUID and name) and the cluster secret, and how
 * both are written to and removed from disk. Values come from environment variables or from
 * cluster.conf and cluster.secret in the configuration folder, and the secret is of use only
 * together with a valid identity. Valid readings are cached for the process, so the order of
 * writing, reading and clearing caches matters in every case. Each case therefore starts with an
 * empty temporary folder, cleared caches and unset variables. Failures are told apart by the exact
 * warning text as well as by the invalid record returned.
 */
#include "MessageCapture.h"

#include "services/cluster/Cluster.h"
#include "util/http/Credentials.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Cluster::ClusterData;
using Cluster::ClusterSecret;

namespace {

// These variables take precedence over the files, so a value inherited from the shell would change
// the results; init() and cleanup() unset all three.
const char uuidVar[] = "VELMORANT_CLUSTER_UUID";
const char nameVar[] = "VELMORANT_CLUSTER_NAME";
const char secretVar[] = "VELMORANT_CLUSTER_SECRET";

// The 36-character form with hyphens and without braces, as expected in JSON, in cluster.conf and
// in the user name of the credentials.
QString stripped(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with init() and cleanup() around
// each case and each data row; a slot ending in _data fills the table for the slot of the same
// name.
class TestCluster : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dataRecord();
    void dataJSON();
    void dataDebugForm();
    void secretRecord();

    void defaultFolder();
    void environmentWins();
    void environmentAloneReadsNoFile();
    void environmentUuidWithBraces();
    void fileWithoutName();
    void fileWithoutUuid();
    void noFile();
    void unreadableConf();
    void identityIsCached();

    void secretFromEnvironment();
    void secretNeedsIdentity();
    void secretFile_data();
    void secretFile();
    void secretFileMissing();
    void secretFileEmpty();
    void secretFileStartsWithZero();
    void secretFileUnreadable();

    void credentialsFromSecret();
    void credentialsWithoutSecret();

    void writeAndRead();
    void writtenText();
    void writtenNames_data();
    void writtenNames();
    void writeKeepsSecretPrivate();
    void writeFailsWithoutConf();
    void writeFailsWithoutSecret();
    void writeRejectsUnstorableSecret();
    void writeLeavesCaches();
    void removeFiles();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void writeBytes(const QString &name, const QByteArray &bytes) const;
    void setIdentityEnvironment(const QUuid &uuid, const QString &name) const;

    // Held by pointer so that every case can get a new folder; resetting it deletes the old one
    // with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCluster::init()
{
    // A folder of its own per case, so that no cached reading of an older file is seen.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The folder is set before the caches are cleared, so the first reading in a case can come
    // from nowhere but the new folder or the environment.
    Cluster::setConfigurationFolder(m_dir->path());
    Cluster::clearCaches();
    qunsetenv(uuidVar);
    qunsetenv(nameVar);
    qunsetenv(secretVar);
}

// Qt Test calls this after a failed case as well, so variables and cached values do not leak into
// the next one.
void TestCluster::cleanup()
{
    // An empty folder name brings back the built-in default, as defaultFolder() checks.
    Cluster::setConfigurationFolder(QString());
    Cluster::clearCaches();
    qunsetenv(uuidVar);
    qunsetenv(nameVar);
    qunsetenv(secretVar);
    m_dir.reset();
}

// Writes the bytes unchanged, zero bytes included, and closes the file on return, so the caller
// can read it at once. A failed check leaves this helper only; the calling case goes on, already
// marked as failed.
void TestCluster::writeBytes(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// With both variables set the identity needs no cluster.conf, so the secret cases can fail or pass
// because of the secret alone.
void TestCluster::setIdentityEnvironment(const QUuid &uuid, const QString &name) const
{
    qputenv(uuidVar, stripped(uuid).toLatin1());
    qputenv(nameVar, name.toUtf8());
}

void TestCluster::dataRecord()
{
    const ClusterData empty;
    QVERIFY(!empty.isValid());
    QVERIFY(empty.uuid().isNull());
    QVERIFY(empty.name().isEmpty());

    const QUuid uuid = QUuid::createUuid();
    const ClusterData a(uuid, QStringLiteral("north"));
    const ClusterData b(uuid, QStringLiteral("south"));
    QVERIFY(a.isValid());
    // Validity rests on the UUID; a name is optional.
    QVERIFY(ClusterData(uuid, QString()).isValid());
    // Equality ignores the name: "north" and "south" with one UUID are the same cluster, and two
    // records with null UUIDs are equal whatever they are called.
    QVERIFY(a == b);
    QVERIFY(!(a != b));
    QVERIFY(a != ClusterData(QUuid::createUuid(), QStringLiteral("north")));
    QVERIFY(empty == ClusterData(QUuid(), QStringLiteral("x")));
}

void TestCluster::dataJSON()
{
    const QUuid uuid = QUuid::createUuid();
    const ClusterData cluster(uuid, QStringLiteral("north"));
    const QVariantMap map = cluster.toJSON().toMap();
    // The whole map is compared, so an additional key would fail as well.
    QCOMPARE(map, (QVariantMap {{"uuid", stripped(uuid)}, {"name", "north"}}));

    ClusterData read;
    QVERIFY(read.fromJSON(map));
    QCOMPARE(read.uuid(), uuid);
    QCOMPARE(read.name(), QStringLiteral("north"));

    // A null UUID is written as zeros, not left out.
    QCOMPARE(ClusterData().toJSON().toMap().value("uuid"), QVariant("00000000-0000-0000-0000-000000000000"));

    // Without a name: still valid; both fields are replaced.
    QVERIFY(read.fromJSON(QVariantMap {{"uuid", QStringLiteral("{%1}").arg(stripped(uuid))}}));
    QVERIFY(read.name().isEmpty());
    // A failed read still overwrites the record: the UUID from the step before is gone and the
    // name is the new one. A caller must not count on the old content after false.
    QVERIFY(!read.fromJSON(QVariantMap {{"name", "only"}}));
    QVERIFY(read.uuid().isNull());
    QCOMPARE(read.name(), QStringLiteral("only"));

    const ClusterSecret secret(uuid, QStringLiteral("s3cret"));
    const QVariantMap secretMap = secret.toJSON().toMap();
    QCOMPARE(secretMap, (QVariantMap {{"uuid", stripped(uuid)}, {"secret", "s3cret"}}));
    ClusterSecret readSecret;
    QVERIFY(readSecret.fromJSON(secretMap));
    QVERIFY(readSecret == secret);
    // The same rule for the secret record: without a secret the read returns false, yet the UUID
    // is taken over and the old secret is cleared.
    QVERIFY(!readSecret.fromJSON(QVariantMap {{"uuid", stripped(uuid)}}));
    QCOMPARE(readSecret.uuid(), uuid);
    QVERIFY(readSecret.secret().isEmpty());
}

void TestCluster::dataDebugForm()
{
    const QUuid uuid = QUuid::createUuid();
    // The capture has to exist before the message is sent in order to collect it.
    MessageCapture capture;
    qDebug() << ClusterData(uuid, QStringLiteral("north"));
    // The name appears without quotes. The warning checked in fileWithoutUuid() contains this same
    // form.
    QCOMPARE(capture.debugs(), QStringList {QStringLiteral("Cluster: %1 north").arg(stripped(uuid))});
}

// Unlike the identity, this record needs both parts to be valid, and its comparison takes the
// secret into account.
void TestCluster::secretRecord()
{
    const QUuid uuid = QUuid::createUuid();
    QVERIFY(!ClusterSecret().isValid());
    QVERIFY(!ClusterSecret(uuid, QString()).isValid());
    QVERIFY(!ClusterSecret(QUuid(), QStringLiteral("s")).isValid());
    QVERIFY(ClusterSecret(uuid, QStringLiteral("s")).isValid());
    QVERIFY(ClusterSecret(uuid, QStringLiteral("s")) != ClusterSecret(uuid, QStringLiteral("t")));
    QVERIFY(ClusterSecret(uuid, QStringLiteral("s")) == ClusterSecret(uuid, QStringLiteral("s")));
}

void TestCluster::defaultFolder()
{
    Cluster::setConfigurationFolder(QString());
    QCOMPARE(Cluster::configurationFolder(), QStringLiteral("/opt/velmorant/"));
    Cluster::setConfigurationFolder(QStringLiteral("/tmp/elsewhere"));
    // A missing slash at the end is added, so file names can be appended directly.
    QCOMPARE(Cluster::configurationFolder(), QStringLiteral("/tmp/elsewhere/"));
}

// UUID and name are settled separately: a value set in the environment wins, and the file fills in
// the other one.
void TestCluster::environmentWins()
{
    const QUuid fileUuid = QUuid::createUuid();
    writeBytes("cluster.conf", "[cluster]\nuuid=" + stripped(fileUuid).toLatin1() + "\nname=from-file\n");

    const QUuid envUuid = QUuid::createUuid();
    qputenv(uuidVar, stripped(envUuid).toLatin1());
    const ClusterData cluster = Cluster::localCluster();
    QCOMPARE(cluster.uuid(), envUuid);
    QCOMPARE(cluster.name(), QStringLiteral("from-file"));

    // A name alone from the environment: the UUID comes from the file.
    Cluster::clearCaches();
    // The first reading was valid and so was cached; without clearing the caches, the changed
    // variables would have no effect on the second one.
    qunsetenv(uuidVar);
    qputenv(nameVar, "from-env");
    const ClusterData mixed = Cluster::localCluster();
    QCOMPARE(mixed.uuid(), fileUuid);
    QCOMPARE(mixed.name(), QStringLiteral("from-env"));
}

void TestCluster::environmentAloneReadsNoFile()
{
    const QUuid uuid = QUuid::createUuid();
    setIdentityEnvironment(uuid, QStringLiteral("env"));
    MessageCapture capture;
    const ClusterData cluster = Cluster::localCluster();
    QCOMPARE(cluster.uuid(), uuid);
    QCOMPARE(cluster.name(), QStringLiteral("env"));
    // There is no cluster.conf here, and looking for it would give the warning seen in noFile();
    // silence shows that the file was not needed.
    QVERIFY(capture.warnings().isEmpty());
}

void TestCluster::environmentUuidWithBraces()
{
    const QUuid uuid = QUuid::createUuid();
    // QUuid::toString() adds braces by default, giving 38 characters; this form must be accepted
    // next to the stripped one.
    qputenv(uuidVar, uuid.toString().toLatin1());
    qputenv(nameVar, "braced");
    QCOMPARE(Cluster::localCluster().uuid(), uuid);
}

void TestCluster::fileWithoutName()
{
    const QUuid uuid = QUuid::createUuid();
    writeBytes("cluster.conf", "[cluster]\nuuid=" + stripped(uuid).toLatin1() + "\n");
    const ClusterData cluster = Cluster::localCluster();
    QVERIFY(cluster.isValid());
    QCOMPARE(cluster.uuid(), uuid);
    QVERIFY(cluster.name().isEmpty());
}

void TestCluster::fileWithoutUuid()
{
    // Text that is no UUID parses to the null UUID. The name is still read, which is why the
    // warning shows zeros followed by "broken".
    writeBytes("cluster.conf", "[cluster]\nuuid=not-a-uuid\nname=broken\n");
    MessageCapture capture;
    QVERIFY(!Cluster::localCluster().isValid());
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("Cluster::localCluster - configuration is not valid Cluster: "
                                    "00000000-0000-0000-0000-000000000000 broken")});

    // Not cached: the next call reads the file again.
    QFile::remove(path("cluster.conf"));
    const QUuid uuid = QUuid::createUuid();
    writeBytes("cluster.conf", "[cluster]\nuuid=" + stripped(uuid).toLatin1() + "\nname=fixed\n");
    QCOMPARE(Cluster::localCluster().uuid(), uuid);
}

void TestCluster::noFile()
{
    // A UUID from the environment without a name still needs the file.
    qputenv(uuidVar, stripped(QUuid::createUuid()).toLatin1());
    MessageCapture capture;
    // The UUID in the environment is good, but the missing file makes the whole result invalid.
    QVERIFY(!Cluster::localCluster().isValid());
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("Cluster::localCluster - local machine is not part of a cluster")});
}

void TestCluster::unreadableConf()
{
    // A folder in place of the file: the INI reader cannot read it.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("cluster.conf")));
    MessageCapture capture;
    QVERIFY(!Cluster::localCluster().isValid());
    // Not the text of noFile(): an existing but unreadable file is reported apart from a missing
    // one. A folder also blocks root, which permission bits would not.
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("Cluster::localCluster - failed to read ") + path("cluster.conf")});
}

void TestCluster::identityIsCached()
{
    const QUuid uuid = QUuid::createUuid();
    writeBytes("cluster.conf", "[cluster]\nuuid=" + stripped(uuid).toLatin1() + "\nname=cached\n");
    QCOMPARE(Cluster::localCluster().uuid(), uuid);
    QVERIFY(QFile::remove(path("cluster.conf")));
    MessageCapture capture;
    // With the file gone, the same UUID can come only from the cache, and no warning shows that
    // the file was not looked for.
    QCOMPARE(Cluster::localCluster().uuid(), uuid);
    QVERIFY(capture.warnings().isEmpty());
}

void TestCluster::secretFromEnvironment()
{
    const QUuid uuid = QUuid::createUuid();
    setIdentityEnvironment(uuid, QStringLiteral("env"));
    qputenv(secretVar, "from environment");
    // Both sources are present and differ, so the result tells which one was used.
    writeBytes("cluster.secret", "from file");
    const ClusterSecret secret = Cluster::clusterSecret();
    QCOMPARE(secret.uuid(), uuid);
    QCOMPARE(secret.secret(), QStringLiteral("from environment"));
    // Reports by its return value whether a valid secret is available; secretNeedsIdentity() has
    // the opposite case.
    QVERIFY(Cluster::initClusterSecret());
}

void TestCluster::secretNeedsIdentity()
{
    qputenv(secretVar, "orphan");
    MessageCapture capture;
    QVERIFY(!Cluster::clusterSecret().isValid());
    QVERIFY(!Cluster::initClusterSecret());
    // Searched for, not compared as a whole list: two calls are made here, and the lookup of the
    // identity can add warnings of its own.
    QVERIFY(capture.warnings().contains(QStringLiteral("Cluster::clusterSecret - configuration is not valid")));
}

void TestCluster::secretFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("secret");
    QTest::newRow("plain") << QByteArray("abc123") << "abc123";
    // Nothing is trimmed, so a line end left by an editor becomes part of the secret.
    QTest::newRow("line end kept") << QByteArray("abc123\n") << "abc123\n";
    QTest::newRow("blanks kept") << QByteArray(" abc ") << " abc ";
    // The length is given because the constructor would otherwise stop at the zero byte. All 7
    // bytes reach the file, and the secret read from it is the 3 before the zero.
    QTest::newRow("zero byte ends it") << QByteArray("abc\0def", 7) << "abc";
    // The single byte 0xe9 is one character in Latin-1 but is not valid UTF-8 on its own, so this
    // row fixes the encoding of the file.
    QTest::newRow("latin-1") << QByteArray("caf\xe9") << QString::fromLatin1("caf\xe9");
}

void TestCluster::secretFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, secret);
    const QUuid uuid = QUuid::createUuid();
    setIdentityEnvironment(uuid, QStringLiteral("env"));
    writeBytes("cluster.secret", bytes);

    const ClusterSecret read = Cluster::clusterSecret();
    QVERIFY(read.isValid());
    // The file holds the secret alone; the UUID in the record is that of the local identity.
    QCOMPARE(read.uuid(), uuid);
    QCOMPARE(read.secret(), secret);

    // Cached: the file is not read again.
    QVERIFY(QFile::remove(path("cluster.secret")));
    QCOMPARE(Cluster::clusterSecret().secret(), secret);
}

void TestCluster::secretFileMissing()
{
    setIdentityEnvironment(QUuid::createUuid(), QStringLiteral("env"));
    MessageCapture capture;
    QVERIFY(!Cluster::clusterSecret().isValid());
    QCOMPARE(capture.warnings(),
        QStringList {
            QStringLiteral("Cluster::clusterSecret - secrets file does not exist at ") + path("cluster.secret")});
}

// An existing file of zero bytes is a failed read, with a warning different from the one for a
// missing file.
void TestCluster::secretFileEmpty()
{
    setIdentityEnvironment(QUuid::createUuid(), QStringLiteral("env"));
    writeBytes("cluster.secret", QByteArray());
    MessageCapture capture;
    QVERIFY(!Cluster::clusterSecret().isValid());
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("Cluster::clusterSecret - failed to read secret file - is setuid enabled?")});
}

void TestCluster::secretFileStartsWithZero()
{
    const QUuid uuid = QUuid::createUuid();
    setIdentityEnvironment(uuid, QStringLiteral("env"));
    // Five bytes are read, but the text ends at the leading zero, so the secret is empty. That
    // makes the record invalid although it still carries the UUID, and the warning is not the one
    // for an empty file.
    writeBytes("cluster.secret", QByteArray("\0rest", 5));
    MessageCapture capture;
    const ClusterSecret read = Cluster::clusterSecret();
    QVERIFY(!read.isValid());
    QCOMPARE(read.uuid(), uuid);
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Cluster::clusterSecret - read secret was invalid")});

    // An invalid record is read again next time.
    writeBytes("cluster.secret", "now");
    QCOMPARE(Cluster::clusterSecret().secret(), QStringLiteral("now"));
}

void TestCluster::secretFileUnreadable()
{
    // The secret is read with the process's own rights: a file it may not read gives the
    // warning and no secret. Root reads anything, so a child gives up root first.
    const QUuid uuid = QUuid::createUuid();
    setIdentityEnvironment(uuid, QStringLiteral("env"));
    writeBytes("cluster.secret", "top secret");
    QVERIFY(QFile::setPermissions(path("cluster.secret"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // QTemporaryDir makes its folder accessible to the owner alone. The child must be able to
    // enter it after giving up root, or the file would seem to be missing instead of unreadable.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);

    const QString expected = QStringLiteral("Cluster::clusterSecret - failed to open secret file - is setuid enabled? "
                                            "(Run role assistant or setup script)");
    // Returns a bool and uses no test macros, because in the child a failed macro would not reach
    // the parent's results; there the answer travels as the exit code.
    auto check = [&expected]() {
        MessageCapture capture;
        const ClusterSecret read = Cluster::clusterSecret();
        return !read.isValid() && read.secret().isEmpty() && capture.warnings() == QStringList {expected};
    };

    // An ordinary user is shut out by taking all permissions from the file, even as its owner, so
    // no child is needed.
    if (::geteuid() != 0) {
        QVERIFY(QFile::setPermissions(path("cluster.secret"), QFileDevice::Permissions()));
        QVERIFY(check());
        return;
    }

    // The child inherits the variables, the configuration folder and caches that are still empty,
    // so its check starts from the same state.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const gid_t nobodyGroup = 65534;
        const uid_t nobody = 65534;
        // The order matters: groups go first, since after setuid() the process no longer has the
        // right to change them. Exit code 2 means that root could not be given up, 1 that the
        // check failed. _exit() skips destructors and exit handlers, so the child does not delete
        // the folder the parent still uses.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this is checked before the code is read.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestCluster::credentialsFromSecret()
{
    const QUuid uuid = QUuid::createUuid();
    // The UUID becomes the user name, in lower case and without braces, and the secret becomes the
    // password.
    const Credentials made = Cluster::makeCredentials(ClusterSecret(uuid, QStringLiteral("pw")));
    QCOMPARE(made.userName(), stripped(uuid));
    QCOMPARE(made.userName().size(), 36);
    QCOMPARE(made.userName(), made.userName().toLower());
    QCOMPARE(made.password(), QStringLiteral("pw"));

    setIdentityEnvironment(uuid, QStringLiteral("env"));
    qputenv(secretVar, "pw2");
    // The same mapping, now with the secret looked up through the environment.
    const Credentials local = Cluster::credentials();
    QCOMPARE(local.userName(), stripped(uuid));
    QCOMPARE(local.password(), QStringLiteral("pw2"));
}

void TestCluster::credentialsWithoutSecret()
{
    MessageCapture capture;
    // Without identity and secret a credentials object is still returned, with the null UUID as
    // user name; the empty password is what shows that nothing was found.
    const Credentials none = Cluster::credentials();
    QCOMPARE(none.userName(), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    QVERIFY(none.password().isEmpty());
}

void TestCluster::writeAndRead()
{
    const QUuid uuid = QUuid::createUuid();
    // Nothing has been read yet in this case, so the readings below come from the files and not
    // from a cache. The line end in the secret has to survive the round trip.
    QVERIFY(Cluster::writeClusterFiles(
        ClusterData(uuid, QStringLiteral("studio")), ClusterSecret(uuid, QStringLiteral("shh\n"))));
    const ClusterData cluster = Cluster::localCluster();
    QCOMPARE(cluster.uuid(), uuid);
    QCOMPARE(cluster.name(), QStringLiteral("studio"));
    const ClusterSecret secret = Cluster::clusterSecret();
    QCOMPARE(secret.secret(), QStringLiteral("shh\n"));
    QCOMPARE(secret.uuid(), uuid);
}

void TestCluster::writtenText()
{
    const QUuid uuid = QUuid::createUuid();
    // The secret record's own UUID is not written.
    QVERIFY(Cluster::writeClusterFiles(
        ClusterData(uuid, QStringLiteral("Studio A")), ClusterSecret(QUuid::createUuid(), QStringLiteral("s"))));
    QFile conf(path("cluster.conf"));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    // The exact bytes are fixed: UUID before name, and a name with an inner blank stays without
    // quotes.
    QCOMPARE(conf.readAll(), "[cluster]\nuuid=" + stripped(uuid).toLatin1() + "\nname=Studio A\n");
    QFile secret(path("cluster.secret"));
    QVERIFY(secret.open(QIODevice::ReadOnly));
    // No line end is added, since secretFile() shows that it would be read back as part of the
    // secret.
    QCOMPARE(secret.readAll(), QByteArray("s"));
}

void TestCluster::writtenNames_data()
{
    QTest::addColumn<QString>("name");
    // Written as it is, this name would add a second uuid line to the file; it must come back as
    // one name with a line break in it.
    QTest::newRow("line break adding a key") << QStringLiteral("evil\nuuid=00000000-0000-0000-0000-000000000001");
    QTest::newRow("carriage return") << QStringLiteral("a\r[other]\rname=x");
    QTest::newRow("new group") << QStringLiteral("x\n[cluster]\nname=y");
    // Characters with a meaning in INI files: a semicolon starts a comment, and an unquoted comma
    // makes QSettings return a list in place of a string.
    QTest::newRow("comment") << QStringLiteral("a;b");
    QTest::newRow("comma") << QStringLiteral("a,b");
    QTest::newRow("equals") << QStringLiteral("a=b");
    QTest::newRow("quotes") << QStringLiteral("\"quoted\"");
    // Five characters: a, backslash, n, b, backslash. The middle must not turn into a line break,
    // and the last one must not swallow what follows the name.
    QTest::newRow("backslash") << QStringLiteral("a\\nb\\");
    // Blanks at the ends are lost by an INI reader unless the value is quoted.
    QTest::newRow("blanks") << QStringLiteral("  padded  ");
    // QSettings marks typed values with a leading @ and doubles it for plain text, so "@@" must
    // not shrink to "@".
    QTest::newRow("at sign") << QStringLiteral("@Variant(x)");
    QTest::newRow("at at") << QStringLiteral("@@");
    QTest::newRow("tab and controls") << QStringLiteral("a\tb\x01\x1f\x7f");
    // The literal is split because "\01" would be one octal escape. The name has 4 characters: a,
    // zero, 1, b. In the file, too, the digit must not merge with an escape before it.
    QTest::newRow("zero then digit") << QString::fromLatin1("a\0"
                                                            "1b",
        4);
    // Split for the same reason: an "a" directly after \xe9 would count as a further hex digit.
    QTest::newRow("latin-1") << QString::fromLatin1("Caf\xe9 \xe9"
                                                    "a");
    // The last symbol but two lies outside the 16-bit range, so QString holds it as two units, and
    // both have to survive.
    QTest::newRow("beyond latin-1") << QString::fromUtf8("東京 \xf0\x9f\x8e\xac 1");
    QTest::newRow("empty") << QString();
}

void TestCluster::writtenNames()
{
    QFETCH(QString, name);
    const QUuid uuid = QUuid::createUuid();
    QVERIFY(Cluster::writeClusterFiles(ClusterData(uuid, name), ClusterSecret(uuid, QStringLiteral("s"))));

    // The file stays three lines: the name cannot add keys or groups.
    QFile file(path("cluster.conf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // One line each for the group, the UUID and the name; a raw line break in the name would raise
    // the count.
    QCOMPARE(text.count('\n'), 3);
    QVERIFY(!text.contains('\r'));

    const ClusterData read = Cluster::localCluster();
    QCOMPARE(read.uuid(), uuid);
    QCOMPARE(read.name(), name);

    // A plain QSettings reader must find the same two keys, so the file stays ordinary INI text
    // and no group such as "other" has appeared.
    QSettings conf(path("cluster.conf"), QSettings::IniFormat);
    QCOMPARE(conf.allKeys(), (QStringList {"cluster/name", "cluster/uuid"}));
}

void TestCluster::writeKeepsSecretPrivate()
{
    // An old secret file readable by others is made private when it is rewritten.
    writeBytes("cluster.secret", "old");
    QVERIFY(::chmod(QFile::encodeName(path("cluster.secret")).constData(), 0644) == 0);
    const QUuid uuid = QUuid::createUuid();
    QVERIFY(Cluster::writeClusterFiles(ClusterData(uuid, QStringLiteral("n")), ClusterSecret(uuid, "new")));
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path("cluster.secret")).constData(), &info), 0);
    // The mask drops the file type bits. An old mode of 0644 must become 0600, so it is not enough
    // to set the mode when the file is first created.
    QCOMPARE(int(info.st_mode & 0777), 0600);
}

void TestCluster::writeFailsWithoutConf()
{
    // A folder of that name keeps the conf file from being written; a secret must not be left
    // behind without its identity.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("cluster.conf")));
    const QUuid uuid = QUuid::createUuid();
    QVERIFY(!Cluster::writeClusterFiles(ClusterData(uuid, QStringLiteral("n")), ClusterSecret(uuid, "s")));
    QVERIFY(!QFile::exists(path("cluster.secret")));
}

void TestCluster::writeFailsWithoutSecret()
{
    // The secret file cannot be created: nothing is written, and an old conf stays.
    writeBytes("cluster.conf", "[cluster]\nuuid=x\n");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("cluster.secret")));
    const QUuid uuid = QUuid::createUuid();
    QVERIFY(!Cluster::writeClusterFiles(ClusterData(uuid, QStringLiteral("n")), ClusterSecret(uuid, "s")));
    QFile conf(path("cluster.conf"));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    QCOMPARE(conf.readAll(), QByteArray("[cluster]\nuuid=x\n"));
}

// The secret file is Latin-1 and is read up to the first zero byte. The euro sign has no place in
// Latin-1, and "a", zero, "b" would come back as "a", so both are refused before either file
// exists, with one warning per call.
void TestCluster::writeRejectsUnstorableSecret()
{
    const QUuid uuid = QUuid::createUuid();
    MessageCapture capture;
    QVERIFY(!Cluster::writeClusterFiles(
        ClusterData(uuid, QStringLiteral("n")), ClusterSecret(uuid, QString::fromUtf8("pass\xe2\x82\xac"))));
    QVERIFY(!Cluster::writeClusterFiles(
        ClusterData(uuid, QStringLiteral("n")), ClusterSecret(uuid, QString::fromLatin1("a\0b", 3))));
    QVERIFY(!QFile::exists(path("cluster.secret")));
    QVERIFY(!QFile::exists(path("cluster.conf")));
    QCOMPARE(capture.warnings().size(), 2);
}

// Writing and removing files leaves cached values alone: a process that has read its identity
// keeps it until Cluster::clearCaches() is called, even when the files hold another cluster or are
// gone.
void TestCluster::writeLeavesCaches()
{
    const QUuid first = QUuid::createUuid();
    QVERIFY(Cluster::writeClusterFiles(ClusterData(first, QStringLiteral("one")), ClusterSecret(first, "1")));
    QCOMPARE(Cluster::localCluster().uuid(), first);
    QCOMPARE(Cluster::clusterSecret().secret(), QStringLiteral("1"));

    const QUuid second = QUuid::createUuid();
    QVERIFY(Cluster::writeClusterFiles(ClusterData(second, QStringLiteral("two")), ClusterSecret(second, "2")));
    QCOMPARE(Cluster::localCluster().uuid(), first);
    QCOMPARE(Cluster::clusterSecret().secret(), QStringLiteral("1"));
    QVERIFY(Cluster::removeClusterFiles());
    QCOMPARE(Cluster::localCluster().uuid(), first);
}

void TestCluster::removeFiles()
{
    // Removing files that do not exist counts as success, so the call can be repeated.
    QVERIFY(Cluster::removeClusterFiles());
    const QUuid uuid = QUuid::createUuid();
    QVERIFY(Cluster::writeClusterFiles(ClusterData(uuid, QStringLiteral("n")), ClusterSecret(uuid, "s")));
    QVERIFY(QFile::exists(path("cluster.conf")));
    QVERIFY(Cluster::removeClusterFiles());
    QVERIFY(!QFile::exists(path("cluster.conf")));
    QVERIFY(!QFile::exists(path("cluster.secret")));
}

// Nothing here needs a GUI, so a core application is enough and no display is required.
QTEST_GUILESS_MAIN(TestCluster)
#include "tst_cluster.moc"
