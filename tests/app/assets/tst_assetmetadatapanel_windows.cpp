// The asset metadata panel in a real window (run under Xvfb): a user switches the duration to
// timecode with a click, double-clicks the comment, types a new one and ends it with Return.
#include "AssetPanelTestSupport.h"
#include "LocalServices.h"
#include "TestMetadataService.h"

#include "../../ui/assetmetadata/AssetMetaDataTestSupport.h"

#include "services/metadata/QormAPI.h"
#include "ui/sessions/AdminServer.h"
#include "ui/widgets/EditTableView.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QStyleFactory>
#include <QtTest>

using namespace MetaDataTest;
using AssetMetaData::Model;

class TestAssetMetaDataPanelWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void toggleAndComment();

private:
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestAssetMetaDataPanelWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    TestMetadata::routeServicesToLocalHost();
    PanelTest::clearToggles();
    Admin::Server::instance()->setOptionalFeatures({});
}

void TestAssetMetaDataPanelWindows::cleanupTestCase()
{
    PanelTest::clearToggles();
    QormAPI::setClientForTesting(nullptr);
}

void TestAssetMetaDataPanelWindows::toggleAndComment()
{
    Qorm::ClipPtr clip = makeClip();
    AssetMetaData::Panel panel;
    panel.resize(900, 500);
    panel.setAsset(AssetEntry(clip));
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));

    // A click on the duration switches it to timecode, and the choice is kept.
    QTableView *timecode = panel.ui()->timecodeTableView();
    const QModelIndex duration = PanelTest::cellOf(timecode, Model::FieldDuration);
    QCOMPARE(duration.data().toString(), QString("10s"));
    QTest::mouseClick(timecode->viewport(), Qt::LeftButton, Qt::NoModifier, timecode->visualRect(duration).center());
    QTRY_COMPARE(duration.data().toString(), QString("00:00:10:01"));
    QVERIFY(PanelTest::storedToggle("meta-data/duration-as-timecode"));

    // A double-click opens the comment's editor; Return writes it.
    auto *other = qobject_cast<EditTableView *>(panel.ui()->otherTableView());
    const QModelIndex comment = PanelTest::cellOf(other, Model::FieldComment);
    // As the window system delivers it: a click, then the double-click event.
    const QPoint centre = other->visualRect(comment).center();
    QTest::mouseClick(other->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(other->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_VERIFY(other->editing());
    auto *editor = other->findChild<WrappingTextEdit *>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    editor->selectAll();
    QTest::keyClicks(editor, "cut at the bridge");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!other->editing());
    QCOMPARE(clip->comments(), QString("cut at the bridge"));
    QCOMPARE(comment.data().toString(), QString("cut at the bridge"));
}

QTEST_MAIN(TestAssetMetaDataPanelWindows)
#include "tst_assetmetadatapanel_windows.moc"
