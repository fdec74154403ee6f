#include "util/resourcefiles/ResourceLocation.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ResourceLocation;

namespace {

const QString uuidName = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef.png");

// Every file and folder below the path, relative to it.
QStringList entriesBelow(const QString &path)
{
    QStringList entries;
    QDirIterator it(
        path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(path).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

} // namespace

class TestResourceLocation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typeNames_data();
    void typeNames();
    void unknownTypes();
    void names();
    void paths_data();
    void paths();
    void tooShortNames();
    void roots();
    void writeReadRemove();
    void existingFiles();
    void missingFiles();
    void permissions();
    void linksAreNotFollowed_data();
    void linksAreNotFollowed();
    void refusedNames_data();
    void refusedNames();
    void refusedExtension();
    void ensureSubdir();
    void shortWrite_data();
    void shortWrite();
    void localStore();

private:
    std::unique_ptr<QTemporaryDir> m_base;
    QString m_root;
};

void TestResourceLocation::init()
{
    // The root sits one level down, so that a file that escaped it would show beside it.
    m_base.reset(new QTemporaryDir);
    QVERIFY(m_base->isValid());
    m_root = m_base->filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(writeFile(m_base->filePath(QStringLiteral("outside.png")), "keep"));
}

void TestResourceLocation::cleanup()
{
    QCOMPARE(readFile(m_base->filePath(QStringLiteral("outside.png"))), QByteArray("keep"));
    QCOMPARE(entriesBelow(m_base->path()).filter(QRegularExpression(QStringLiteral("^(?!files)"))),
        QStringList {QStringLiteral("outside.png")});
    m_base.reset();
}

void TestResourceLocation::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("proxy") << 1 << "proxy";
    QTest::newRow("images") << 2 << "images";
    QTest::newRow("aaf") << 3 << "aaf";
    QTest::newRow("shared") << 4 << "shared";
    QTest::newRow("asset") << 5 << "asset";
    QTest::newRow("transcript") << 6 << "transcript";
}

void TestResourceLocation::typeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    MessageCapture capture;
    QCOMPARE(nameForType(ResourceType(type)), name);
    QCOMPARE(resourceTypeToString(ResourceType(type)), name);
    QCOMPARE(int(resourceTypeFromString(name)), type);
    QVERIFY(capture.all().isEmpty());
}

void TestResourceLocation::unknownTypes()
{
    MessageCapture capture;
    QCOMPARE(nameForType(ResourceTypeUnknown), QStringLiteral("unknown"));
    QCOMPARE(nameForType(ResourceType(9)), QStringLiteral("unknown"));
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("unknown ResourceType 0"), QStringLiteral("unknown ResourceType 9")}));
    capture.clear();
    QCOMPARE(int(resourceTypeFromString(QStringLiteral("Proxy"))), 0);
    QCOMPARE(int(resourceTypeFromString(QStringLiteral("unknown"))), 0);
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("unknown ResourceType")), 2);
}

void TestResourceLocation::names()
{
    const QRegularExpression base(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QVERIFY(base.match(resourceBasename()).hasMatch());
    QVERIFY(resourceBasename() != resourceBasename());
    QCOMPARE(resourceBasenameFromUuid(QUuid(QStringLiteral("{12345678-90AB-CDEF-1234-567890ABCDEF}"))),
        QStringLiteral("12345678-90ab-cdef-1234-567890abcdef"));
    const QString proxy = resourceFilename(ResourceTypeProxy);
    QVERIFY(proxy.endsWith(QStringLiteral(".mp4")));
    QVERIFY(base.match(proxy.chopped(4)).hasMatch());
    QVERIFY(resourceFilename(ResourceTypeImages).endsWith(QStringLiteral(".png")));
    QVERIFY(resourceFilename(ResourceTypeAAF).endsWith(QStringLiteral(".aaf")));
    QVERIFY(resourceFilename(QStringLiteral("txt")).endsWith(QStringLiteral(".txt")));
    MessageCapture capture;
    QCOMPARE(resourceFilename(ResourceTypeShared), QString());
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("default filename not supported for type \"shared\"")});
}

void TestResourceLocation::paths_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shortDir");
    QTest::newRow("uuid name") << 2 << uuidName << "images/images-ef/" + uuidName << "images-ef";
    QTest::newRow("braced") << 2 << "{12345678-90ab-cdef-1234-567890abcdef}.png"
                            << "images/images-ef/{12345678-90ab-cdef-1234-567890abcdef}.png"
                            << "images-ef";
    QTest::newRow("suffixed uuid") << 1 << "12345678-90ab-cdef-1234-567890abcdef-small.png"
                                   << "proxy/proxy-ef/12345678-90ab-cdef-1234-567890abcdef-small.png"
                                   << "proxy-ef";
    QTest::newRow("no extension") << 4 << "ab"
                                  << "shared/shared-ab/ab"
                                  << "shared-ab";
    QTest::newRow("two dots") << 3 << "take.1.aaf"
                              << "aaf/aaf-.1/take.1.aaf"
                              << "aaf-.1";
}

void TestResourceLocation::paths()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, shortDir);
    const ResourceType t = ResourceType(type);
    QCOMPARE(pathForFilename(t, name), path);
    QCOMPARE(dirForFilename(t, name), path.section(QLatin1Char('/'), 0, 1));
    QCOMPARE(shortDirForFilename(t, name), shortDir);
    QCOMPARE(shortPathForFilename(t, name), shortDir + QLatin1Char('/') + name);
    QCOMPARE(fullFilePath(QDir(m_root), t, name), m_root + QLatin1Char('/') + path);
}

void TestResourceLocation::tooShortNames()
{
    MessageCapture capture;
    QCOMPARE(pathForFilename(ResourceTypeImages, QStringLiteral("a.png")), QStringLiteral("/a.png"));
    QCOMPARE(dirForFilename(ResourceTypeImages, QStringLiteral("{a}.png")), QString());
    QCOMPARE(
        capture.warnings(), repeated(2, QStringLiteral("ResourceLocation: name too short to extract directory name")));
    // No name, no path: not "/".
    QCOMPARE(pathForFilename(ResourceTypeImages, QString()), QString());
    QCOMPARE(shortPathForFilename(ResourceTypeProxy, QString()), QString());
    QCOMPARE(capture.warnings().size(), 2);
    // Taken as it is, the name's own last two characters.
    QCOMPARE(dirSuffixFromFilename(uuidName), QStringLiteral("ng"));
    QCOMPARE(dirSuffixFromFilename(QStringLiteral("12345678-90ab-cdef-1234-567890abcdef-x")), QStringLiteral("ef"));
    QCOMPARE(ProxyLocation::pathForProxyFilename(uuidName), QStringLiteral("proxy-ef/") + uuidName);
    QCOMPARE(ProxyLocation::dirForProxyFilename(uuidName), QStringLiteral("proxy-ef"));
}

void TestResourceLocation::roots()
{
    QCOMPARE(rootDir().path(), QStringLiteral("/opt/velmorant/files"));
    QCOMPARE(rootDirForType(ResourceTypeTranscript).path(), QStringLiteral("/var/qorm/files/transcript"));
    QCOMPARE(LocalFilesStore().root().path(), QStringLiteral("/opt/velmorant/files"));
}

void TestResourceLocation::writeReadRemove()
{
    const QDir root(m_root);
    const QString name = writeFile(root, ResourceTypeImages, QStringLiteral("png"), "picture", false);
    QVERIFY(!name.isEmpty());
    QVERIFY(exists(root, ResourceTypeImages, name));
    QCOMPARE(size(root, ResourceTypeImages, name), qint64(7));
    QCOMPARE(readFile(root, ResourceTypeImages, name), QByteArray("picture"));
    QCOMPARE(::readFile(m_root + QLatin1Char('/') + pathForFilename(ResourceTypeImages, name)), QByteArray("picture"));
    QVERIFY(removeFile(root, ResourceTypeImages, name));
    QVERIFY(!exists(root, ResourceTypeImages, name));
    QVERIFY(writeFileWithFilename(root, ResourceTypeShared, QStringLiteral("ab"), QByteArray(), false));
    QCOMPARE(entriesBelow(m_root),
        (QStringList {QStringLiteral("images"), QStringLiteral("images/images-") + name.mid(34, 2),
            QStringLiteral("shared"), QStringLiteral("shared/shared-ab"), QStringLiteral("shared/shared-ab/ab")}));
}

void TestResourceLocation::existingFiles()
{
    const QDir root(m_root);
    QVERIFY(writeFileWithFilename(root, ResourceTypeImages, uuidName, "first", false));
    MessageCapture capture;
    QVERIFY(!writeFileWithFilename(root, ResourceTypeImages, uuidName, "second", false));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith(QStringLiteral("ResourceLocation: output file already exists")));
    QCOMPARE(readFile(root, ResourceTypeImages, uuidName), QByteArray("first"));
    QVERIFY(writeFileWithFilename(root, ResourceTypeImages, uuidName, " and more", true));
    QCOMPARE(readFile(root, ResourceTypeImages, uuidName), QByteArray("first and more"));
    // Appending to a file that is not there makes it.
    QVERIFY(writeFileWithFilename(root, ResourceTypeAAF, uuidName, "new", true));
    QCOMPARE(readFile(root, ResourceTypeAAF, uuidName), QByteArray("new"));
}

void TestResourceLocation::missingFiles()
{
    const QDir root(m_root);
    MessageCapture capture;
    QVERIFY(removeFile(root, ResourceTypeImages, uuidName));
    QCOMPARE(size(root, ResourceTypeImages, uuidName), qint64(0));
    QVERIFY(!exists(root, ResourceTypeImages, uuidName));
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(readFile(root, ResourceTypeImages, uuidName), QByteArray());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith(QStringLiteral("ResourceLocation::readFile - file does not exist:")));
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("ResourceLocation::removeFile - file does not exist:")), 1);
}

void TestResourceLocation::permissions()
{
    QVERIFY(writeFileWithFilename(QDir(m_root), ResourceTypeImages, uuidName, "x", false));
    // Folders the store makes are its owner's only, however the umask is set.
    for (const QString &folder : {QStringLiteral("/images"), QStringLiteral("/images/images-ef")}) {
        const QFileDevice::Permissions made = QFileInfo(m_root + folder).permissions();
        for (QFileDevice::Permission bit : {QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup,
                 QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther})
            QVERIFY2(!made.testFlag(bit), qPrintable(folder));
    }
    const QFileDevice::Permissions file
        = QFileInfo(m_root + QStringLiteral("/images/images-ef/") + uuidName).permissions();
    QVERIFY(file.testFlag(QFileDevice::ReadGroup));
    QVERIFY(file.testFlag(QFileDevice::WriteGroup));
    QVERIFY(!file.testFlag(QFileDevice::ExeGroup));
}

// A link planted inside the store, in a folder's place or in the file's, is never followed:
// no read, write, append or size reaches what it points to, and removing the file removes the
// link only.
void TestResourceLocation::linksAreNotFollowed_data()
{
    QTest::addColumn<QString>("link"); // below the root
    QTest::addColumn<QString>("target"); // below the folder that holds the root
    QTest::newRow("type folder") << "images"
                                 << ".";
    QTest::newRow("shard folder") << "images/images-ef"
                                  << ".";
    QTest::newRow("the file") << "images/images-ef/" + uuidName << "outside.png";
    QTest::newRow("the file, leading nowhere") << "images/images-ef/" + uuidName << "new.png";
}

void TestResourceLocation::linksAreNotFollowed()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    const QString linkPath = m_root + QLatin1Char('/') + link;
    QVERIFY(QDir().mkpath(QFileInfo(linkPath).path()));
    QVERIFY(QFile::link(QDir(m_base->path()).absoluteFilePath(target), linkPath));
    const QDir root(m_root);
    MessageCapture capture;
    QVERIFY(!writeFileWithFilename(root, ResourceTypeImages, uuidName, "written", false));
    QVERIFY(!writeFileWithFilename(root, ResourceTypeImages, uuidName, "appended", true));
    QCOMPARE(readFile(root, ResourceTypeImages, uuidName), QByteArray());
    QVERIFY(!exists(root, ResourceTypeImages, uuidName));
    QCOMPARE(size(root, ResourceTypeImages, uuidName), qint64(0));
    const bool folderLink = !link.endsWith(uuidName);
    if (folderLink) {
        QDir sub(m_root);
        QVERIFY(!ResourceLocation::ensureSubdir(sub, QStringLiteral("images/images-ef/deeper")));
        QCOMPARE(sub.path(), m_root);
    }
    QVERIFY(removeFile(root, ResourceTypeImages, uuidName));
    // Only the link itself may have gone; what it points to is as it was (cleanup() checks
    // that nothing appeared beside the root).
    QCOMPARE(QFileInfo(linkPath).isSymLink(), folderLink);
    QCOMPARE(::readFile(m_base->filePath(QStringLiteral("outside.png"))), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(m_base->filePath(QStringLiteral("new.png"))));
    QVERIFY(!QFileInfo::exists(m_base->filePath(QStringLiteral("images-ef"))));
    QVERIFY(!capture.warnings().isEmpty());
    if (QFileInfo(linkPath).isSymLink())
        QVERIFY(QFile::remove(linkPath));
}

void TestResourceLocation::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("parent") << "../outside.png";
    QTest::newRow("deep parent") << "../../../../../../tmp/x.png";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("sub-folder") << "a/b.png";
    QTest::newRow("backslash") << "..\\outside.png";
    QTest::newRow("NUL") << QStringLiteral("ab") + QChar(0) + QStringLiteral(".png");
}

void TestResourceLocation::refusedNames()
{
    QFETCH(QString, name);
    QVERIFY(!isValidResourceName(name));
    const QDir root(m_root);
    MessageCapture capture;
    QVERIFY(!writeFileWithFilename(root, ResourceTypeImages, name, "x", false));
    QVERIFY(!writeFileWithFilename(root, ResourceTypeImages, name, "x", true));
    QCOMPARE(readFile(root, ResourceTypeImages, name), QByteArray());
    QVERIFY(!exists(root, ResourceTypeImages, name));
    QCOMPARE(size(root, ResourceTypeImages, name), qint64(0));
    QVERIFY(!removeFile(root, ResourceTypeImages, name));
    LocalFilesStore store(root);
    QVERIFY(!store.writeFileWithFilename(ResourceTypeShared, name, "x", true));
    QVERIFY(!store.removeFile(ResourceTypeShared, name));
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("ResourceLocation: refusing resource name")), 8);
    // Nothing was made, inside the root or outside it.
    QCOMPARE(entriesBelow(m_root), QStringList());
}

void TestResourceLocation::refusedExtension()
{
    MessageCapture capture;
    QCOMPARE(
        writeFile(QDir(m_root), ResourceTypeImages, QStringLiteral("png/../../../outside.png"), "x", true), QString());
    QCOMPARE(entriesBelow(m_root), QStringList());
}

void TestResourceLocation::ensureSubdir()
{
    QDir dir(m_root);
    MessageCapture capture;
    QVERIFY(ResourceLocation::ensureSubdir(dir, QStringLiteral("a/b")));
    QCOMPARE(dir.path(), m_root + QStringLiteral("/a/b"));
    QVERIFY(
        capture.debugs().contains(QStringLiteral("ResourceLocation: subdir \"a/b\" does not exist, Creating it...")));
    QVERIFY2(
        capture.debugs().contains(QStringLiteral("...done")), qPrintable(capture.debugs().join(QLatin1Char('\n'))));
    // An existing folder is only entered.
    QDir again(m_root);
    capture.clear();
    QVERIFY(ProxyLocation::ensureProxySubdir(again, QStringLiteral("a")));
    QCOMPARE(again.path(), m_root + QStringLiteral("/a"));
    QVERIFY(capture.debugs().isEmpty());
    // A folder that leaves the one it is taken from is refused.
    for (const QString &sub :
        {QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/../../x"), QStringLiteral("/tmp")}) {
        QDir refused(m_root);
        QVERIFY2(!ResourceLocation::ensureSubdir(refused, sub), qPrintable(sub));
        QCOMPARE(refused.path(), m_root);
    }
    // A file where the folder should be.
    QVERIFY(writeFile(m_root + QStringLiteral("/plain"), "x"));
    QDir blocked(m_root);
    QVERIFY(!ResourceLocation::ensureSubdir(blocked, QStringLiteral("plain/sub")));
    QVERIFY(capture.warnings().contains(QStringLiteral("...failed")));
}

void TestResourceLocation::shortWrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("append");
    QTest::newRow("append to a file") << QByteArray(1000, 'o') << true;
    QTest::newRow("append to nothing") << QByteArray() << true;
    QTest::newRow("new file") << QByteArray() << false;
}

void TestResourceLocation::shortWrite()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, append);
    const QDir root(m_root);
    if (!before.isEmpty())
        QVERIFY(writeFileWithFilename(root, ResourceTypeImages, uuidName, before, false));

    QProcess writer;
    writer.start(QStringLiteral(SHORT_WRITER_PATH),
        {m_root, uuidName, QStringLiteral("4096"), QStringLiteral("10000"),
            append ? QStringLiteral("append") : QStringLiteral("new")});
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    const QByteArray messages = writer.readAllStandardError();
    QVERIFY2(writer.exitCode() == 1, messages.constData());
    QVERIFY2(messages.contains("ResourceLocation: failed to write all data"), messages.constData());

    // What was there stays, at its old length; a file the write made is gone.
    if (before.isEmpty()) {
        QVERIFY(!exists(root, ResourceTypeImages, uuidName));
    } else {
        QCOMPARE(readFile(root, ResourceTypeImages, uuidName), before);
    }
}

void TestResourceLocation::localStore()
{
    LocalFilesStore store;
    store.setRoot(QDir(m_root));
    FilesStoreInterface &files = store;
    const QString name = files.writeFile(ResourceTypeTranscript, QStringLiteral("json"), "{}", false);
    QVERIFY(!name.isEmpty());
    QVERIFY(files.writeFileWithFilename(ResourceTypeTranscript, name, "\n", true));
    QVERIFY(files.exists(ResourceTypeTranscript, name));
    QCOMPARE(files.size(ResourceTypeTranscript, name), qint64(3));
    QCOMPARE(files.readFile(ResourceTypeTranscript, name), QByteArray("{}\n"));
    QCOMPARE(files.fullFilePath(ResourceTypeTranscript, name),
        m_root + QStringLiteral("/transcript/transcript-") + name.mid(34, 2) + QLatin1Char('/') + name);
    QVERIFY(files.removeFile(ResourceTypeTranscript, name));
    QVERIFY(!files.exists(ResourceTypeTranscript, name));
}

QTEST_GUILESS_MAIN(TestResourceLocation)
#include "tst_resourcelocation.moc"
