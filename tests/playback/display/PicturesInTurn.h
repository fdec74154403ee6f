#pragma once

#include "playback/display/Player.h"

#include "TestPictures.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QSize>
#include <QTest>

#include <functional>
#include <thread>

// Each picture from the player thread is taken in turn with what that thread posts after it (the
// time of the picture); one pushed on the GUI thread meanwhile (by guiPush, which gives the size
// then shown, or none for a null image) wins over those on their way; a GUI thread far behind keeps at most twelve
// waiting. heldUntilTaken: the display hands out nothing before the GUI thread has taken a picture.
inline void checkPicturesComeInTurn(Player &player, bool heldUntilTaken, const std::function<QSize()> &guiPush)
{
    QObject gui;
    QList<QSize> seen;
    auto look = [&] {
        QMetaObject::invokeMethod(
            &gui, [&] { seen << player.getImage().size(); }, Qt::QueuedConnection);
    };
    const Media::OwnedPicture small = TestPictures::bars(QSize(160, 120));
    const Media::OwnedPicture large = TestPictures::bars(QSize(320, 240));
    std::thread inTurn([&] {
        player.push(small.picture());
        look();
        player.push(large.picture());
        look();
    });
    inTurn.join();
    if (heldUntilTaken)
        QVERIFY(player.getImage().isNull());
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen, (QList<QSize> {QSize(160, 120), QSize(320, 240)}));

    std::thread late([&] { player.push(small.picture()); });
    late.join();
    const QSize shown = guiPush();
    QCoreApplication::processEvents();
    if (shown.isValid())
        QCOMPARE(player.getImage().size(), shown);
    else
        QVERIFY(player.getImage().isNull());

    QList<Media::OwnedPicture> pictures;
    for (int i = 0; i < 20; ++i)
        pictures << TestPictures::bars(QSize(100 + 2 * i, 60));
    std::thread flood([&] {
        for (const Media::OwnedPicture &picture : qAsConst(pictures))
            player.push(picture.picture());
    });
    flood.join();
    QCoreApplication::processEvents();
    QCOMPARE(player.getImage().size(), QSize(100 + 2 * 11, 60));
    // Once taken, new ones come again.
    std::thread after([&] { player.push(large.picture()); });
    after.join();
    QTRY_COMPARE(player.getImage().size(), QSize(320, 240));
}
