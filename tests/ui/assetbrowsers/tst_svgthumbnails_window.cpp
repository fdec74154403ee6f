// The media browser's asset page in a real window over a media space of 50 clips whose stored
// thumbnails are SVG documents from the files stand-in, a few of them ones that spin until the
// drawing child's CPU limit. The window keeps answering while they are drawn (the GUI thread never
// sleeps on a fetch or a child, and a click selects at once), no more children run than allowed,
// and every plain picture comes into its cell, in its own colour; the spinning ones are refused
// and keep the placeholder.
#include "BrowserRows.h"
#include "CountedSvgChildren.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "HostileSvg.h"
#include "RealWindows.h"
#include "StandInServices.h"

#include "model/users/User.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetView.h"
#include "util/images/SvgChild.h"
#include "util/settings/Settings.h"

#include <QAbstractButton>
#include <QListView>
#include <QPixmap>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace BrowserRows;

namespace {

const int clipCount = 50;
// Rows whose picture spins: two that take children first, one among the rest.
const QList<int> spinningRows {0, 1, 25};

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
    std::unique_ptr<SpinningSvgRefused> m_spinningRefused;
};

void TestSvgThumbnailsWindow::initTestCase()
{
    QVERIFY(m_settings.isValid());
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    FixtureResources::install();
    QVERIFY(m_standIns.start());
    User::current().setUserName(QStringLiteral("editor"));
    QVERIFY2(QFileInfo(SvgChild::program()).isExecutable(), qPrintable(SvgChild::program()));
    m_spinningRefused = std::make_unique<SpinningSvgRefused>();
}

void TestSvgThumbnailsWindow::cleanupTestCase()
{
    m_spinningRefused.reset();
    m_standIns.stop();
}

void TestSvgThumbnailsWindow::fiftyPictures()
{
    for (int row = 0; row < clipCount; ++row) {
        m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, pictureName(row),
            spinningRows.contains(row) ? HostileSvg::spinning() : HostileSvg::plain(colourOf(row)));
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
    // The child's time for a spinning picture is far longer than the bound on the GUI thread's sleep.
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

    // While the spinning pictures hold children, the window answers a click on a cell at once.
    QTRY_VERIFY2_WITH_TIMEOUT(SvgChild::running() > 0, qPrintable(probe.report()), 60000);
    const QModelIndex clicked = rowNamed(view, clipName(30));
    RealWindows::click(view->viewport(), view->visualRect(clicked).center());
    QTRY_COMPARE(view->currentIndex(), clicked);

    // Every plain picture comes, in its own colour; each spinning one is refused and keeps the
    // cell's placeholder (no picture).
    const auto plainCome = [view] {
        for (int row = 0; row < clipCount; ++row) {
            if (!spinningRows.contains(row) && cellPicture(view, rowNamed(view, clipName(row)).row()).isNull())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(plainCome(), 180000);
    QTRY_VERIFY_WITH_TIMEOUT(SvgChild::running() == 0, 60000);
    for (int row = 0; row < clipCount; ++row) {
        const QPixmap picture = cellPicture(view, rowNamed(view, clipName(row)).row());
        if (spinningRows.contains(row)) {
            QVERIFY2(picture.isNull(), qPrintable(clipName(row)));
            continue;
        }
        QCOMPARE(picture.size(), QSize(64, 36));
        QCOMPARE(picture.toImage().pixel(32, 18), QColor(colourOf(row).name()).rgb());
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
