// The media directory model over a temporary tree and a hand-written mount table: names and
// pictures of volume roots (local, remote, device), folders with and without subfolders, the
// highlighted folder, the empty further columns and the device check.
#include "FixtureResources.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "interchange/devices/UnknownStructure.h"
#include "ui/shared/MediaDirModel.h"
#include "ui/style/VelmorantStyle.h"
#include "util/network/Network.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A card whose structure names itself (its format stays unknown).
class NamedStructure : public UnknownStructure
{
public:
    // The root goes to the base; the name is kept here, solely for deviceInfo().
    NamedStructure(const QDir &root, const QString &name)
        : UnknownStructure(root)
        , m_name(name)
    {
    }
    DeviceInfo deviceInfo() const override
    {
        DeviceInfo info;
        info.name = m_name;
        return info;
    }

private:
    QString m_name;
};

// Identifies a picture by its middle pixel, which the tests compare with the colour the fixture
// gives for a resource path. For 16 by 16 pixels that is the pixel at (8, 8). A decoration without
// a pixmap yields an invalid colour.
QColor centreColour(const QVariant &decoration)
{
    const QImage image = qvariant_cast<QPixmap>(decoration).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor resourceColour(const char *path)
{
    return FixtureResources::colour(QLatin1String(path));
}

} // namespace

// All tests share one model, one mount table and one registered card. A highlight therefore
// outlasts the test that set it, until setData() moves or clears it.
class TestMediaDirModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void furtherColumnsShowNothing();
    void volumeNames_data();
    void volumeNames();
    void volumePictures_data();
    void volumePictures();
    void folderPictures();
    void checkForDevice();
    void remoteDrives_data();
    void remoteDrives();

private:
    QModelIndex loaded(const QString &path);

    QTemporaryDir m_tree;
    QString m_table;
    MediaDirModel *m_model = nullptr;
    Device *m_card = nullptr;
};

void TestMediaDirModel::initTestCase()
{
    FixtureResources::install();
    // The application takes ownership of the style.
    QApplication::setStyle(new VelmorantStyle);
    QVERIFY(m_tree.isValid());
    const QString root = m_tree.path();
    // Media, Local and Card become mount points in the table below, while Plain stays an ordinary
    // folder. Its two children, Sub and Leaf, are the two rows folderPictures() waits for.
    for (const char *folder : {"Media/Day 1/A", "Local/Empty", "Card/CLIP", "Plain/Sub", "Plain/Leaf"})
        QVERIFY(QDir(root).mkpath(QLatin1String(folder)));
    // Mount points as the kernel writes them, a blank as \040.
    m_table = m_tree.filePath(QStringLiteral("mountinfo"));
    QFile table(m_table);
    QVERIFY(table.open(QIODevice::WriteOnly));
    const QByteArray escaped = QFile::encodeName(root).replace(' ', "\\040");
    // The system root catches every path that no deeper mount covers, such as Plain. This line and
    // the next carry a shared tag before the lone hyphen, the last two do not, so the file system
    // type sits at no fixed field position.
    table.write("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
    // The cifs type makes this the one remote volume. The share is spelled "media" and the folder
    // "Media", which tells apart the two possible sources of a display name.
    table.write("40 22 0:50 / " + escaped + "/Media rw,relatime shared:30 - cifs //nas/media rw,vers=3.0\n");
    table.write("41 22 8:17 / " + escaped + "/Local rw,relatime - ext4 /dev/sdb1 rw\n");
    table.write("42 22 8:33 / " + escaped + "/Card rw,relatime - exfat /dev/sdc1 rw\n");
    // Closing flushes the buffered lines to disk before anyone is given the path.
    table.close();
    // Set ahead of the model, so that its lookups see these mounts and not those of the machine.
    Network::setMountTablePath(m_table);

    m_card = new Device(QDir(m_tree.filePath(QStringLiteral("Card"))),
        StructurePtr(new NamedStructure(QDir(m_tree.filePath(QStringLiteral("Card"))), QStringLiteral("XDCAM"))));
    DevicesMonitor::instance()->addDevice(m_card);

    m_model = new MediaDirModel(this);
    m_model->setRootPath(root);
    // With files filtered out, a row count is a count of subfolders.
    QVERIFY(m_model->filter().testFlag(QDir::AllDirs));
    QVERIFY(m_model->filter().testFlag(QDir::NoDotAndDotDot));
    QVERIFY(!m_model->filter().testFlag(QDir::Files));
}

void TestMediaDirModel::cleanupTestCase()
{
    // The monitor is shared by the whole process, so the card registered at the start is taken out
    // again.
    DevicesMonitor::instance()->removeDevice(m_card);
    Network::setMountTablePath(QString());
}

// Returns the index of a folder below the tree, or an invalid one if it does not turn up in time,
// which callers check. A valid index does not promise that the children are in, since a row count
// of 0 passes too; a test that depends on them has to wait for them itself.
QModelIndex TestMediaDirModel::loaded(const QString &relative)
{
    const QString path = m_tree.filePath(relative);
    const QModelIndex index = m_model->index(path);
    const QString parent = QFileInfo(path).absolutePath();
    // The base gathers a folder's entries in the background; children of the folder too, so that
    // hasChildren answers.
    m_model->fetchMore(m_model->index(parent));
    m_model->fetchMore(index);
    if (!QTest::qWaitFor(
            [&] { return m_model->index(path).isValid() && m_model->rowCount(m_model->index(path)) >= 0; }))
        return QModelIndex();
    // Looked up afresh, as rows may have shifted while entries came in.
    return m_model->index(path);
}

void TestMediaDirModel::furtherColumnsShowNothing()
{
    const QModelIndex index = loaded(QStringLiteral("Plain"));
    QVERIFY(index.isValid());
    // The further columns still exist in the model, so it is data() that has to leave them blank,
    // for every role asked here.
    QVERIFY(m_model->columnCount(index.parent()) > 1);
    const QModelIndex second = index.sibling(index.row(), 1);
    for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::ToolTipRole), int(Qt::EditRole)})
        QVERIFY(!m_model->data(second, role).isValid());
    QVERIFY(!m_model->data(QModelIndex(), Qt::DisplayRole).isValid());
}

void TestMediaDirModel::volumeNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name"); // "%1" stands for the tree's path

    // For a tree at /tmp/x this reads "Media(/tmp/x/Media)" with no blank before the bracket; the
    // device row has one, "XDCAM (/tmp/x/Card)".
    QTest::newRow("remote root: display name and path") << "Media"
                                                        << "Media(%1/Media)";
    QTest::newRow("local root: its path") << "Local"
                                          << "%1/Local";
    QTest::newRow("device root: the device's name first") << "Card"
                                                          << "XDCAM (%1/Card)";
    QTest::newRow("no root: the folder name") << "Plain"
                                              << "Plain";
}

void TestMediaDirModel::volumeNames()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const QModelIndex index = loaded(folder);
    QVERIFY(index.isValid());
    QCOMPARE(m_model->data(index, Qt::DisplayRole).toString(), name.arg(m_tree.path()));
    // The helper works from the path alone and gives a display name to the remote root only. For
    // Card and Plain it returns the full path; the device's name and the bare folder name come
    // from data().
    QCOMPARE(volumeNameFromInfo(QFileInfo(m_tree.filePath(folder))),
        folder == QLatin1String("Media") ? name.arg(m_tree.path()) : m_tree.filePath(folder));
}

void TestMediaDirModel::volumePictures_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QString>("picture"); // empty: the base's icon

    QTest::newRow("remote") << "Media" << false << ":/dir/server";
    QTest::newRow("remote, highlighted") << "Media" << true << ":/dir/server_selected";
    // A device keeps the same picture whether highlighted or not, unlike a remote volume.
    QTest::newRow("device") << "Card" << false << ":/icons/device";
    QTest::newRow("device, highlighted") << "Card" << true << ":/icons/device";
    QTest::newRow("local root") << "Local" << false << QString();
}

void TestMediaDirModel::volumePictures()
{
    QFETCH(QString, folder);
    QFETCH(bool, highlighted);
    QFETCH(QString, picture);

    const QModelIndex index = loaded(folder);
    QVERIFY(index.isValid());
    // An invalid index clears the highlight an earlier row left behind.
    m_model->setData(highlighted ? index : QModelIndex(), QVariant(), MediaDirModel::HighlightRole);
    const QVariant decoration = m_model->data(index, Qt::DecorationRole);
    if (picture.isEmpty()) {
        // The variant's type tells the two sources apart: the base supplies a QIcon, the model's
        // own pictures arrive as QPixmap.
        QCOMPARE(decoration.userType(), qMetaTypeId<QIcon>());
        return;
    }
    QCOMPARE(centreColour(decoration), FixtureResources::colour(picture));
}

void TestMediaDirModel::folderPictures()
{
    const QModelIndex withSub = loaded(QStringLiteral("Plain"));
    const QModelIndex leaf = loaded(QStringLiteral("Plain/Leaf"));
    QVERIFY(withSub.isValid() && leaf.isValid());
    // Until a folder's entries are in, it is taken to have subfolders, as the tree's branch sign does.
    QTRY_COMPARE(m_model->rowCount(withSub), 2);
    // Waits, because Leaf shows the ordinary folder picture until its empty listing has arrived.
    QTRY_COMPARE(centreColour(m_model->data(leaf, Qt::DecorationRole)), resourceColour(":/dir/empty_folder"));
    QCOMPARE(centreColour(m_model->data(withSub, Qt::DecorationRole)), resourceColour(":/dir/folder"));

    QSignalSpy changes(m_model, &QAbstractItemModel::dataChanged);
    // The index alone says what to highlight, and the value is ignored. No dataChanged follows, so
    // a view has to repaint by itself.
    QVERIFY(m_model->setData(leaf, QStringLiteral("ignored"), MediaDirModel::HighlightRole));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(centreColour(m_model->data(leaf, Qt::DecorationRole)), resourceColour(":/dir/empty_folder_selected"));
    QCOMPARE(centreColour(m_model->data(withSub, Qt::DecorationRole)), resourceColour(":/dir/folder"));

    // There is one highlight at a time: moving it to Plain gives Leaf its normal picture back.
    QVERIFY(m_model->setData(withSub, QVariant(), MediaDirModel::HighlightRole));
    QCOMPARE(centreColour(m_model->data(withSub, Qt::DecorationRole)), resourceColour(":/dir/folder_selected"));
    QCOMPARE(centreColour(m_model->data(leaf, Qt::DecorationRole)), resourceColour(":/dir/empty_folder"));

    // An invalid index highlights nothing.
    QVERIFY(m_model->setData(QModelIndex(), QVariant(), MediaDirModel::HighlightRole));
    QCOMPARE(centreColour(m_model->data(withSub, Qt::DecorationRole)), resourceColour(":/dir/folder"));
}

void TestMediaDirModel::checkForDevice()
{
    const int devices = DevicesMonitor::instance()->devices().size();
    QVERIFY(!m_model->checkForDevice(loaded(QStringLiteral("Plain"))));
    QCOMPARE(DevicesMonitor::instance()->devices().size(), devices);
    QVERIFY(m_model->checkForDevice(loaded(QStringLiteral("Card"))));
    // The card was registered at the start, so finding it must not add a second entry. Comparing
    // with the earlier count holds whatever else the monitor lists.
    QCOMPARE(DevicesMonitor::instance()->devices().size(), devices);
}

void TestMediaDirModel::remoteDrives_data()
{
    QTest::addColumn<QString>("path"); // "%1" stands for the tree's path
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("volumeRoot");
    QTest::addColumn<QString>("displayName");

    QTest::newRow("share root") << "%1/Media" << true << true << "Media";
    QTest::newRow("inside a share") << "%1/Media/Day 1/A" << true << false << "Media";
    // Cleaned up, the path is "%1/Media/Day 1" and lies on the share; matched as written it would
    // seem to be below Local.
    QTest::newRow("dots resolved") << "%1/Local/../Media/Day 1" << true << false << "Media";
    QTest::newRow("local volume") << "%1/Local/Empty" << false << false << "%1/Local/Empty";
    // "%1/MediaX" begins with the text "%1/Media" but is not below it, so a mount point may match
    // only up to a path separator. The folder is never created; the answer comes from the path.
    QTest::newRow("name sharing a prefix") << "%1/MediaX" << false << false << "%1/MediaX";
    QTest::newRow("system root") << "/" << false << true << "/";
}

void TestMediaDirModel::remoteDrives()
{
    QFETCH(QString, path);
    QFETCH(bool, remote);
    QFETCH(bool, volumeRoot);
    QFETCH(QString, displayName);

    // The "/" row has no place marker, so arg() returns it unchanged and merely prints a warning.
    const QFileInfo info(path.arg(m_tree.path()));
    QCOMPARE(Network::isRemoteDrive(info), remote);
    QCOMPARE(Network::isVolumeRoot(info), volumeRoot);
    // A path on a local volume is its own display name, so those rows compare with the absolute
    // path.
    QCOMPARE(Network::getDisplayName(info),
        displayName.contains(QLatin1String("%1")) ? info.absoluteFilePath() : displayName);
}

// Styles and pixmaps need a full application object, not just an event loop.
QTEST_MAIN(TestMediaDirModel)
#include "tst_mediadirmodel.moc"
