/*
 * Reads a fake player through a const PreviewInterface pointer, first before anything is set and
 * then after its public fields change, so both getters must follow the object's present state.
 */
#include "playback/FakePreview.h"

#include <QPointer>
#include <QtTest>

class TestPreviewInterface : public QObject
{
    Q_OBJECT

private slots:
    // Callers see the player only through the interface; the parent owns it.
    void answersThroughTheInterface()
    {
        QObject owner;
        QPointer<FakePreview> fake = new FakePreview(&owner);
        const PreviewInterface *preview = fake;
        QVERIFY(preview->getImage().isNull());
        QVERIFY(preview->currentTime().isNull());

        fake->image = QImage(4, 2, QImage::Format_RGB32);
        fake->time = Media::Timecode(23, 59, 59, 24, Media::FrameRate(25, 1, false));
        QCOMPARE(preview->getImage().size(), QSize(4, 2));
        QCOMPARE(preview->currentTime(), fake->time);
        // metaObject() is virtual, so getting the base name from a FakePreview means the fake
        // declares no Q_OBJECT of its own.
        QCOMPARE(preview->metaObject()->className(), "PreviewInterface");
    }
};

QTEST_GUILESS_MAIN(TestPreviewInterface)
#include "tst_previewinterface.moc"
