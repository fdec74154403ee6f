/*
 * Checks that adding to an unused VideoEncoding or AncEncoding catalogue keeps the built-in
 * entries, and that adding an id already present replaces its entry. Both functions change the
 * same process-wide catalogues, and Qt Test runs them in declaration order. The second therefore
 * counts on the entry that the first one added.
 */
#include "media/encodings/AncEncoding.h"
#include "media/encodings/VideoEncoding.h"

#include <QtTest>

using Media::FrameFormat;
using Media::FrameGeometry;
using Media::VideoEncoding;

// Runs in a process of its own: the adds below are the first use of the catalogues.
class TestCatalogueAdd : public QObject
{
    Q_OBJECT

private slots:
    void addBeforeAnyLookup();
    void addReplacesById();
};

void TestCatalogueAdd::addBeforeAnyLookup()
{
    const VideoEncoding extra(Media::VideoEncodingId::VideoEncodingId(5000), VideoEncoding::TypeUnknown, "extra",
        "Extra", FrameGeometry::simple(64, 64), FrameFormat::PackingRGB, {}, {}, {});
    VideoEncoding::add(extra);
    // 255 built-in entries plus this one; an add that bypassed the built-in fill would leave far
    // fewer.
    QCOMPARE(VideoEncoding::getAllVideoEncoding().size(), 256);
    QCOMPARE(VideoEncoding::fromIntId(5000).internalName(), QStringLiteral("extra"));
    QCOMPARE(VideoEncoding::fromIntId(100).internalName(), QStringLiteral("dv25 ntsc"));
    QCOMPARE(VideoEncoding::fromInternalName("extra").intId(), 5000);

    Media::AncEncoding::add(Media::AncEncoding(Media::AncEncodingId::AncEncodingId(999), 12, "extra"));
    QCOMPARE(Media::AncEncoding::fromIntId(999).bits(), 12);
    QCOMPARE(Media::AncEncoding::fromIntId(201).internalName(), QStringLiteral("matroxAnc16bit"));
    QCOMPARE(Media::AncEncoding::fromInternalName("mxfData").intId(), 300);
}

void TestCatalogueAdd::addReplacesById()
{
    // The copy keeps id 100, so adding it overwrites that entry and the size stays at 256.
    VideoEncoding changed = VideoEncoding::dv25Ntsc();
    changed.setUserName("replaced");
    VideoEncoding::add(changed);
    QCOMPARE(VideoEncoding::fromIntId(100).userName(), QStringLiteral("replaced"));
    QCOMPARE(VideoEncoding::getAllVideoEncoding().size(), 256);
}

QTEST_GUILESS_MAIN(TestCatalogueAdd)
#include "tst_catalogueadd.moc"
