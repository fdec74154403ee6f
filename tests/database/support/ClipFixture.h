#pragma once

// A whole clip written straight into the tables, behind the program's back, so that loading is
// tested apart from creation: its asset, metadata, files (each with online locations and a disk
// backup under one tag), video and audio essences, capture with chunk group, streaming proxy and
// the mob ids of its files.

#include "DatabaseTestSupport.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace DatabaseTest {

struct ClipFixtureOptions
{
    // Ids are number * 100 plus a small offset, so that clips of different numbers never meet.
    int number = 1;
    int audioFiles = 2;
    int locationsPerFile = 2;
    bool backups = true;
    bool capture = true;
    bool proxy = true;
    bool metaData = true;
    bool mobIds = true;
    // Mob ids stored as braced UUID texts rather than the 68-character form.
    bool bracedMobIds = false;
};

struct ClipFixture
{
    int clipId = -1;
    int assetId = -1;
    QUuid assetUuid;
    int metaDataId = -1;
    QUuid metaDataUuid;
    QString clipName;
    int captureId = -1;
    QUuid recordingId;
    int chunkGroupId = -1;
    QUuid chunkGroupUuid;
    int chunkIndex = -1;
    QString source;
    int proxyId = -1;
    QString proxyName;
    int videoFileId = -1;
    int videoEssenceId = -1;
    QList<int> audioFileIds;
    QList<int> audioEssenceIds;
    // Of each file, in the order video, audio.
    QMap<int, QList<int>> locationIds;
    QString backupTag;
    QString aafFile;
    // The texts as loading gives them back: braces gone.
    QString masterMobId;
    QString tapeMobId;
    QString videoMobId;
    QStringList audioMobIds;

    QList<int> fileIds() const { return QList<int> {videoFileId} + audioFileIds; }
};

// Every table a clip is spread over, for emptying and snapshots.
QStringList clipTables();

// The two media spaces (ids 1 and 2) the fixture's locations lie in.
bool insertClipMediaSpaces(DirectConnection &direct, QString *error = nullptr);
// Inserts the clip (the media spaces first, when missing); false with the failing statement's error.
bool insertClip(
    DirectConnection &direct, const ClipFixtureOptions &options, ClipFixture &clip, QString *error = nullptr);

// The mob-id text of a UUID in the 68-character form that Avid links are stored in.
QString mobIdText(const QUuid &low);

// Every row of each table as one text, in order, so that two snapshots compare whole.
QMap<QString, QStringList> snapshot(DirectConnection &direct, const QStringList &tables);

} // namespace DatabaseTest
