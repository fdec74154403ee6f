#pragma once

// A restore job and its item with their stream forms written by hand, for the tests of the
// records and of the archive interface that carries them.

#include "TestRpcServer.h"

#include "services/keb/RestoreRecords.h"

namespace KebGolden {

inline const QUuid itemId {QStringLiteral("{01020304-0506-0708-090a-0b0c0d0e0f10}")};

inline Keb::RestoreItem sampleItem()
{
    Keb::RestoreItem item;
    item.id = itemId;
    item.clipId = 5;
    item.backupId = 9;
    item.name = QStringLiteral("c");
    item.end = Media::Timecode(1, 2, 3, 4, Media::FrameRate(25, 1, false));
    item.state = JobStateConfiguring;
    return item;
}

// Password "pw" and user "bo": the password goes first.
inline Keb::RestoreJob sampleJob()
{
    Keb::RestoreJob job;
    job.id = 7;
    job.name = QStringLiteral("R1");
    job.password = QStringLiteral("pw");
    job.userName = QStringLiteral("bo");
    job.items = {sampleItem()};
    job.restoreTargetSpace = QStringLiteral("S");
    job.linkToSource = true;
    job.state = JobStateInProgress;
    job.errors = QStringList {QStringLiteral("e")};
    return job;
}

// The restore item above: id, clip 5, image and file unset, backup 9, "c", a null start, end
// 01:02:03:04 at 25/1, null opaque text, state 1, null opaque ids, opaque number unset, progress
// 0, no opaque texts.
inline const char itemHex[] = "0102030405060708090a0b0c0d0e0f10 00000005 ffffffff ffffffff 00000009 00000002 0063"
                              " 00000000 00000000 00000000 00000000 ffffffff ffffffff 00"
                              " 00000001 00000002 00000003 00000004 00000019 00000001 00"
                              " ffffffff 00000001 00000000000000000000000000000000 00000000000000000000000000000000"
                              " ffffffff 00000000 00000000";

// Job 7, opaque number unset, two null opaque texts, "R1", password "pw", user "bo", one item,
// target space "S", null location, a null time, link to source, state 8, errors ["e"].
inline QByteArray jobHex()
{
    return TestRpc::fromHex("00000007 ffffffff ffffffff ffffffff 00000004 00520031 00000004 00700077 00000004 0062006f"
                            " 00000001")
        + TestRpc::fromHex(itemHex)
        + TestRpc::fromHex("00000002 0053 ffffffff 8000000000000000 ffffffff 00 01 00000008 00000001 00000002 0065");
}

} // namespace KebGolden
