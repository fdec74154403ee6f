#pragma once

#include "database/core/Field.h"
#include "interchange/assetio/AssetMetaData.h"
#include "records/aafimport/AafQormData.h"
#include "records/assets/ClipData.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace Metadata {
class JSONClient;
}

namespace AssetIO::AAF {

// The asset-database questions the importer asks to find the clip of an AAF clip. database()
// asks the SQL tables on the calling thread's connection; tests hand in their own answers.
struct AAFLookups
{
    // Files whose AAF link names the mob id as file mob id.
    std::function<QList<int>(const QString &)> filesOfMobId;
    // Files whose AAF link names the mob id as source (tape) mob id.
    std::function<QList<int>(const QString &)> filesOfTapeMobId;
    // Files in media-space locations under the file name.
    std::function<QList<int>(const QString &)> filesOfName;
    // The clip whose video, else audio, essence uses the file; -1 when none.
    std::function<int(int)> clipOfFile;

    static AAFLookups database();
};

// Brings the metadata of an AAF file, as the metadata service reads it, onto the clips the asset
// database already holds. The client is not owned and must outlive the importer.
class AAFImporter
{
public:
    AAFImporter();
    explicit AAFImporter(Metadata::JSONClient *client);
    AAFImporter(Metadata::JSONClient *client, AAFLookups lookups);

    // The database clip of the AAF clip: through its mob id's file links, else through the file
    // name of its first track's first locator when exactly one file has that name. An invalid
    // clip when nothing matches or the importer has no client.
    Qorm::ClipData getQormClip(AafImport::AafQormData::AafQormClip *clip);
    // The valid clips whose files are linked to the source mob id, each once, in the order of
    // their first file. Empty without a client.
    QList<Qorm::ClipData> getQormClipsFromTapeSourceID(const QString &sourceMobId);

    // One entry per AAF clip that has a database clip, in the reading's order; the reading stays
    // the caller's. Positions at the reading's edit rate are rescaled to the clip's rate.
    QList<ClipExport> clipDataFromAAF(AafImport::AafQormData *data);
    // Has the metadata service read the bytes, then converts that reading.
    QList<ClipExport> clipDataFromAAF(const QByteArray &data);

private:
    int clipIdOfFiles(const QList<int> &fileIds) const;

    Metadata::JSONClient *m_client = nullptr;
    AAFLookups m_lookups;
};

// The asset field a metadata key names, compared exactly as written.
Qorm::Field aafMetaDataKeyToField(const QString &key);

// Stands for a local AAF reader, which this program does not have.
class AAFLocalImporter
{
public:
    QList<ClipExport> clipDataFromAAF(const QByteArray &data);
};

} // namespace AssetIO::AAF
