#include "records/assets/ClipData.h"
#include "records/projects/MobID.h"
#include "services/metadata/ClipReplyReaders.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/qorm/Wrapper.h"

namespace Metadata {

namespace {

// Each name up to its first zero byte, as UTF-8 text.
QByteArray imageSequenceBody(const QList<QByteArray> &fileNames)
{
    QVariantList names;
    for (const QByteArray &name : fileNames) {
        const int end = name.indexOf('\0');
        names.append(QString::fromUtf8(end < 0 ? name : name.left(end)));
    }
    return JSON::VariantToJSON(names);
}

} // namespace

bool JSONClient::appendClipImageSequenceFiles(int clipId, int start, const QList<QByteArray> &fileNames)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "appendClipImageSequenceFiles", clipId))
        return false;
    return doPut(QStringLiteral("/clips/%1/image_sequence/?start=%2").arg(clipId).arg(start), scope,
        imageSequenceBody(fileNames), QString());
}

Qorm::ClipData JSONClient::clipIdForAudioOrVideoEssenceFile(int fileId)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "clipIdForAudioOrVideoEssenceFile", fileId))
        return Qorm::ClipData();
    QByteArray reply;
    if (!doGet(QStringLiteral("/clips?file_id=%1").arg(fileId), scope, reply, QString(), QString()))
        return Qorm::ClipData();
    // The clip holding the file, as an object: anything else is no clip.
    const QList<Qorm::ClipData> clips = Requests::clipsListOrSingleFromReply(reply, scope);
    return clips.isEmpty() ? Qorm::ClipData() : clips.first();
}

QList<int> JSONClient::getClips(int offset, int limit)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getClips"));
    QByteArray reply;
    if (!doGet(QStringLiteral("/clips?offset=%1&limit=%2").arg(offset).arg(limit), scope, reply, QString(), QString()))
        return {};
    return Requests::idsFromReply(reply, scope, "clip ids");
}

QString JSONClient::defaultDirectory(
    int mediaSpaceId, const QString &hostName, const QString &os, const Qorm::Wrapper &wrapper)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qDebug().noquote() << "API:defaultDirectory" << mediaSpaceId << hostName << os << int(wrapper);
    if (mediaSpaceId < 1) {
        scope.set(QStringLiteral("invalid media space id"));
        return QString();
    }
    const QString path = QStringLiteral("/mediaspaces/%1/defaultDir?hostname=%2&os=%3&wrapper=%4")
                             .arg(mediaSpaceId)
                             .arg(Requests::pathSegment(hostName), Requests::pathSegment(os),
                                 Requests::pathSegment(Qorm::wrapperToName(wrapper)));
    QByteArray reply;
    if (!doGet(path, scope, reply, QString(), QString()))
        return QString();
    return Requests::defaultDirectoryFromReply(reply, scope);
}

QList<Qorm::ClipData> JSONClient::getClipsByMasterMobId(const QList<Qorm::Avid::MobID> &masterMobIds)
{
    QStringList ids;
    for (const Qorm::Avid::MobID &id : masterMobIds)
        ids.append(id.toString());
    const QString path = QStringLiteral("/clips?master_mob_ids=%1").arg(ids.join(QLatin1Char(',')));
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(path, scope, reply, QString(), QString()))
        return {};
    return Requests::clipsListOrSingleFromReply(reply, scope);
}

} // namespace Metadata
