// The media browser's asset page in a real window over a media space of 50 clips whose stored
// thumbnails are SVG documents from the files stand-in, a few of them ones the drawing child
// refuses. The window keeps answering while they are read and drawn (the GUI thread never sleeps
// on a fetch or a child, and a click selects at once while the reads are held), no more children
// run than allowed, and every plain picture comes into its cell, in its own colour, drawn at the
// size the cell shows it; the refused ones keep the placeholder. (Lines that spin at a record's
// size cost little at a cell's, so the refused ones hold more elements than are drawn.)
#include "BrowserRows.h"
#include "CountedSvgChildren.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "HostileSvg.h"
#include "RealWindows.h"
#include "ReleaseGate.h"
#include "StandInServices.h"

#include "model/users/User.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetView.h"
#include "util/images/SvgChild.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QAbstractButton>
#include <QListView>
#include <QPixmap>
#include <QScopeGuard>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace BrowserRows;

namespace {

const int clipCount = 50;
// Rows whose picture is refused: two that take children first, one among the rest.
const QList<int> refusedRows {0, 1, 25};

// Refused by the drawing child whatever the size it is drawn at.
QByteArray refusedPicture()
{
    return HostileSvg::blueUnder(QByteArray("<g/>").repeated(100000));
}

QString clipName(int row)
{
    return QStringLiteral("clip %1").arg(row, 2, 10, QLatin1Char('0'));
}

QString pictureName(int row)
{
    return QStringLiteral("thumb-%1.svg").arg(row);
}

QColor colourOf(int row)
{
    return QColor::fromHsv(row * 360 / clipCount, 200, 230);
}

AssetEntry *clipEntry(int row)
{
    ClipRecord record;
    record.clipId = 100 + row;
    record.assetId = 1000 + row;
    record.name = clipName(row);
    record.file.fileId = 100 + row;
    Qorm::ClipPtr clip = makeClip(record);
    clip->assetData().setThumbnailID(pictureName(row));
    return entryOf(clip);
}

QListView *iconView(AssetBrowser &browser)
{
    return browser.view()->findChild<QListView *>(QStringLiteral("listView"));
}

// The full picture the view's cell is given, as it is now (asking does not start a fetch twice).
QPixmap cellPicture(QListView *view, int row)
{
    return qvariant_cast<QPixmap>(view->model()->data(view->model()->index(row, 0), Qt::DecorationRole));
}

QModelIndex rowNamed(QListView *view, const QString &name)
{
    return view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0);
}

} // namespace

class TestSvgThumbnailsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fiftyPictures();

private:
    QTemporaryDir m_settings;
    TestMetadata::StandInServices m_standIns;
};

void TestSvgThumbnailsWindow::initTestCase()
{
    QVERIFY(m_settings.isValid());
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    FixtureResources::install();
    QVERIFY(m_standIns.start());
    User::current().setUserName(QStringLiteral("editor"));
    QVERIFY2(QFileInfo(SvgChild::program()).isExecutable(), qPrintable(SvgChild::program()));
}

void TestSvgThumbnailsWindow::cleanupTestCase()
{
    m_standIns.stop();
}

void TestSvgThumbnailsWindow::fiftyPictures()
{
    for (int row = 0; row < clipCount; ++row) {
        m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, pictureName(row),
            refusedRows.contains(row) ? refusedPicture() : HostileSvg::plain(colourOf(row)));
    }

    AssetBrowser browser;
    browser.setStoreMakers(
        [](const Qorm::MediaSpaceData &, QObject *parent) -> AssetDataStore * {
            auto *store = new TestStore(parent);
            for (int row = 0; row < clipCount; ++row)
                store->add(clipEntry(row));
            return store;
        },
        nullptr);
    browser.resize(1100, 800);
    QVERIFY(RealWindows::showActive(&browser));
    // The thumbnails, at their smallest, so that every cell of the listing is in sight.
    auto *icons = browser.findChild<QAbstractButton *>(QStringLiteral("showIconsButton"));
    QVERIFY(icons);
    RealWindows::click(icons);
    QTRY_COMPARE(browser.view()->viewMode(), MediaMetaDataModel::IconViewMode);
    auto *slider = browser.findChild<QSlider *>(QStringLiteral("thumbnailSlider"));
    QVERIFY(slider);
    slider->setValue(slider->minimum());

    SvgChild::resetMostRunning();
    // The pictures' reads are held until the click has been answered.
    ReleaseGate gate;
    gate.hold();
    Thread::setPictureReadHookForTesting([&gate] { gate.pass(); });
    const auto letGo = qScopeGuard([&gate] {
        gate.release();
        Thread::picturePool()->waitForDone();
        Thread::setPictureReadHookForTesting(nullptr);
    });
    // A drawing child's time, which the GUI thread never waits on, is the measure of its sleep.
    GuiGapProbe probe(1000);
    Qorm::MediaSpaceData space;
    space.setMediaSpaceID(1);
    space.setMediaSpaceUUID(QUuid::createUuid());
    space.setName(QStringLiteral("Space A"));
    browser.setMediaSpace(space);

    QListView *view = iconView(browser);
    QVERIFY(view);
    QTRY_VERIFY(view->isVisible() && view->model() && view->model()->rowCount() == clipCount);
    for (int row = 0; row < clipCount; ++row) {
        const QModelIndex index = rowNamed(view, clipName(row));
        QVERIFY2(index.isValid(), qPrintable(clipName(row)));
        QVERIFY2(view->viewport()->rect().contains(view->visualRect(index)), qPrintable(clipName(row)));
    }

    // While the pictures are being read, the window answers a click on a cell at once.
    QTRY_VERIFY2(gate.waiting() > 0, qPrintable(probe.report()));
    const QModelIndex clicked = rowNamed(view, clipName(30));
    RealWindows::click(view->viewport(), view->visualRect(clicked).center());
    QTRY_COMPARE(view->currentIndex(), clicked);
    gate.release();

    // Every plain picture comes, in its own colour, drawn at the size its cell shows it; each
    // refused one keeps the cell's placeholder (no picture).
    const auto plainCome = [view] {
        for (int row = 0; row < clipCount; ++row) {
            if (!refusedRows.contains(row) && cellPicture(view, rowNamed(view, clipName(row)).row()).isNull())
                return false;
        }
        return true;
    };
    auto *sorted = qobject_cast<QSortFilterProxyModel *>(view->model());
    QVERIFY(sorted);
    auto *rows = qobject_cast<MediaMetaDataModel *>(sorted->sourceModel());
    QVERIFY(rows);
    const QSize drawn = QSize(64, 36).scaled(rows->pictureSize(), Qt::KeepAspectRatio);
    QVERIFY2(drawn.width() < 64, qPrintable(QStringLiteral("%1 x %2").arg(drawn.width()).arg(drawn.height())));
    QTRY_VERIFY_WITH_TIMEOUT(plainCome(), 180000);
    QTRY_VERIFY_WITH_TIMEOUT(SvgChild::running() == 0, 60000);
    for (int row = 0; row < clipCount; ++row) {
        const QPixmap picture = cellPicture(view, rowNamed(view, clipName(row)).row());
        if (refusedRows.contains(row)) {
            QVERIFY2(picture.isNull(), qPrintable(clipName(row)));
            continue;
        }
        QCOMPARE(picture.size(), drawn);
        QCOMPARE(picture.toImage().pixel(drawn.width() / 2, drawn.height() / 2), QColor(colourOf(row).name()).rgb());
    }
    QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    QVERIFY2(SvgChild::mostRunning() >= 1 && SvgChild::mostRunning() <= SvgChild::mostAtOnce(),
        qPrintable(QStringLiteral("%1 children at once, %2 allowed")
                       .arg(SvgChild::mostRunning())
                       .arg(SvgChild::mostAtOnce())));
    browser.grab().save(QStringLiteral(SCREENSHOT_DIR "/svg-thumbnails.png"));
}

QTEST_MAIN(TestSvgThumbnailsWindow)
#include "tst_svgthumbnails_window.moc"
