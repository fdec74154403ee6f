#pragma once

#include "records/logentries/LogEntryData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "services/client/JSONClient.h"
#include "services/metadata/CustomMetaDataConfigurationBasicDetails.h"
#include "services/metadata/ThumbnailType.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QFlags>
#include <QSize>
#include <QUrlQuery>

class QImage;
class QPixmap;
class SystemMessage;

namespace Util {
class JSONClientLastError;
}

namespace Qorm {
class AssetCollectionData;
class AssetData;
class AssetEventData;
class CaptureData;
class ChunkGroupData;
class ClipData;
class ClipMetaData;
class CustomMetaDataConfigurationData;
class FileData;
class FileLocationData;
class FolderData;
class ImageEssenceData;
class LocationData;
class MetadataMapping;
class MediaSpaceData;
class OwnerData;
class ProjectClipEntryData;
class ProjectData;
class ProjectEntryData;
class SequenceData;
class SequenceEntryData;
class SiteData;
class EndPointData;
class SequenceMarkerData;
class SubClipData;
class TimelineThumbnailData;
class TranscriptionData;
class TranscriptionSpeakerData;
class TranscriptionWordData;
class SharedResourceData;
class PlaceholderData;
class ProxyLinkData;
class ClipProxyLinkData;
class LogEntryCommentThreadData;
enum Wrapper : int;
namespace Avid {
class MobID;
}
class UserData;
class UserDataPatch;
class UserGroupData;
namespace UNC {
class UNCPath;
}
} // namespace Qorm

namespace Media {
enum ProxyType : qint32;
class FileDataResult;
class Timecode;
} // namespace Media

namespace Proxy {
class Request;
}

namespace Interchange {
struct FileIDAndPaths;
struct SubClipEntry;
struct MulticamSequenceEntry;
struct MarkerEntry;
struct CustomField;
struct FileData;
} // namespace Interchange

class ServerCapturingClips;

namespace AafImport {
class AafQormData;
}

namespace Metadata {

// What a delete of a clip, file or image removes; each bit is one query item.
enum DeleteOption {
    DeleteMetadata = 0x01,
    DeleteProxy = 0x02,
    DeleteOnline = 0x04,
    DeleteKebDisk = 0x08,
    DeleteKebTape = 0x10,
    DeleteArchive = 0x20,
    DeleteNearline = 0x40,
    DeleteAaf = 0x80
};
Q_DECLARE_FLAGS(DeleteOptions, DeleteOption)

// All eight items, "metadata" first and "aaf" last, each "true" or "false": never empty.
QUrlQuery buildDeleteQueryParameters(QFlags<DeleteOption> options);

// The REST client of the metadata service, the server of the asset database. Every request
// blocks the calling thread until its reply or the time-out and reports failure through its
// result and the calling thread's last error. A request that would name a stored record by an id
// of 0 or less or by the null UUID (a record not stored yet) is refused before anything is sent:
// the result is failure and the last error names the call (and the id). A create whose reply
// names no new record fails with a last error ("Invalid reply" or "Invalid id in reply"). A read
// whose reply went through but is not what it asked for (a sign-in page, an error object, a reply
// cut short, one record where a list belongs or a list where one record does) fails too: the
// last error's details say what came instead, and didAnswerOtherwise() is true. An empty list is
// an empty answer. The request forms shared by all requests live in RecordRequests.h.
class JSONClient : public Qorm::JSONClient
{
public:
    JSONClient();
    JSONClient(const QString &user, const QString &password);
    explicit JSONClient(const Credentials &credentials);
    JSONClient(const QHostAddress &address, const QString &user, const QString &password);
    JSONClient(const QHostAddress &address, const Credentials &credentials);
    ~JSONClient() override;

    // A DELETE with an empty body whose reply maps each deleted item to a map; the "error"
    // texts of the items, joined without separator, become the last error and give false.
    virtual bool deleteItem(const QString &path, Util::JSONClientLastError &lastError);

    // The content type of a data-stream reply: the data-stream type while allowed, else empty (JSON).
    QString dataStreamType() const;

    // System messages through the service. The list form sends every message and is false
    // when any of them failed (the last error then holds the last failure's outcome only if
    // it was the last message).
    bool sendSystemMessage(const QString &key, const QVariant &value);
    bool sendSystemMessage(const SystemMessage &message);
    bool sendSystemMessage(const QList<SystemMessage> &messages);

    // Thumbnails: the id the service gives the stored picture, empty on failure.
    QString setThumbnailData(ThumbnailType type, int id, const QByteArray &data, const QString &contentType);
    QString setThumbnail(ThumbnailType type, int id, const QImage &image);
    QString cloneThumbnailData(ThumbnailType type, int id);
    // An id below 1 fails without a request.
    bool removeThumbnail(ThumbnailType type, int id);

    // Timeline thumbnail strips. Only ids 1 to 2147483647 are read or deleted.
    bool createTimelineThumbnail(Qorm::TimelineThumbnailData &strip);
    Qorm::TimelineThumbnailData getTimelineThumbnail(unsigned int id);
    bool updateTimelineThumbnail(Qorm::TimelineThumbnailData &strip);
    bool deleteTimelineThumbnail(unsigned int id);
    bool deleteTimelineThumbnail(const Qorm::TimelineThumbnailData &strip);

    // Resource files from the files HTTP service (plain HTTP, no credentials). Empty on any
    // failure; a name that is not one path component is refused without a request.
    QByteArray getResourceData(ResourceLocation::ResourceType type, const QString &name);
    QByteArray getThumbnailData(const QString &name);
    // PNG first, then whatever format the bytes show, decoded at thumbnail size or to fit a valid
    // box (an SVG drawn at it); null when neither reads (a failed read when bytes came that are no
    // picture).
    QImage getThumbnailImage(const QString &name, const QSize &fitWithin = QSize());
    QPixmap getThumbnailPixmap(const QString &name);

    // AAF bytes: the uploads answer the AAF id (empty when the reply names none).
    QString setClipAafData(int clipId, const QByteArray &data);
    QByteArray getClipAafData(int clipId);
    QString setAafData(int id, const QByteArray &data);
    QByteArray getAafData(const QString &name);
    // The service's reading of an AAF file sent as the body of a GET: a new model on every
    // success, which the caller owns and deletes; null (and a warning) when the request fails.
    AafImport::AafQormData *readAafData(const QByteArray &data);

    // Log entries.
    Qorm::LogEntryData getLogEntry(const int &id, bool custom);
    Qorm::LogEntryData getLogEntry(const QUuid &uuid, bool custom);
    QList<Qorm::LogEntryData> getLogEntriesForCapture(int captureId, QFlags<Qorm::LogEntrySource> sources);
    QList<Qorm::LogEntryData> getLogEntriesForCapture(
        const Qorm::CaptureData &capture, QFlags<Qorm::LogEntrySource> sources);
    QList<Qorm::LogEntryData> getLogEntriesForClip(int clipId, QFlags<Qorm::LogEntrySource> sources);
    QList<Qorm::LogEntryData> getLogEntriesForClip(const Qorm::ClipData &clip, QFlags<Qorm::LogEntrySource> sources);
    // Creates the entry, uploads a changed thumbnail after it, and reads the stored entry back
    // over the caller's record (which keeps its new id when the read-back fails).
    bool createLogEntry(Qorm::LogEntryData &entry);
    // What a create leaves in the caller's record: the stored record read back (what the
    // one-argument create does), or the record as sent with its new id, its picture's name and
    // no marks, a request fewer (a picture whose upload failed stays marked).
    enum class StoredCopy { ReadBack, AsSent };
    bool createLogEntry(Qorm::LogEntryData &entry, StoredCopy copy);
    int createLogEntry_IDOnly(const Qorm::LogEntryData &entry);
    bool updateLogEntry(Qorm::LogEntryData &entry);
    bool deleteLogEntry(const int &id);
    bool deleteLogEntry(const QUuid &uuid);
    bool deleteLogEntry(const Qorm::LogEntryData &entry);
    bool deleteLogEntriesForCapture(const int &captureId, QFlags<Qorm::LogEntrySource> sources);
    bool deleteLogEntriesForCapture(const QUuid &captureUuid, QFlags<Qorm::LogEntrySource> sources);

    // Sequence markers: read, changed and deleted by the marker's id, created on its sequence
    // entry, listed and deleted in bulk by the sequence. The creates read the stored markers
    // back; a marker that cannot be read back keeps what was sent with its new id.
    bool createSequenceMarkers(QList<Qorm::SequenceMarkerData> &markers);
    Qorm::SequenceMarkerData getSequenceMarker(int id, bool custom);
    bool createSequenceMarker(Qorm::SequenceMarkerData &marker);
    QList<Qorm::SequenceMarkerData> getSequenceMarkers(int sequenceId);
    bool deleteSequenceMarkers(const QUuid &sequenceUuid, QFlags<Qorm::LogEntrySource> sources);
    bool deleteSequenceMarkers(int sequenceId, QFlags<Qorm::LogEntrySource> sources);
    bool updateSequenceMarker(Qorm::SequenceMarkerData &marker);
    bool deleteSequenceMarker(Qorm::SequenceMarkerData &marker);

    // Sequences and their entries.
    Qorm::SequenceData getSequence(int id);
    Qorm::SequenceData getSequence(const QUuid &uuid);
    Qorm::SequenceEntryData getSequenceEntry(const int &id);
    Qorm::SequenceEntryData getSequenceEntry(const QUuid &uuid);
    bool deleteSequenceEntry(const Qorm::SequenceEntryData &entry);
    // The edit lock and the service's AAF of a sequence: only the verb's success is reported.
    bool acquireSequence(const Qorm::SequenceData &sequence, const QString &user);
    bool releaseSequence(const Qorm::SequenceData &sequence);
    // An empty user name fails without a request.
    bool releaseAllUserSequences(const QString &user);
    bool createSequenceAAF(int id, const QVariant &value);
    bool createSequenceAAF(int id);
    bool createMulticamSequenceAAF(int id);
    // The service answers the stored sequence; only a sequence with an id above 0 counts (else
    // "Failed to get parse object"). The create replaces the caller's sequence with it, the
    // others return it (an empty sequence on failure). The versions send the changed fields.
    bool createSequence(Qorm::SequenceData &sequence, int folderId);
    Qorm::SequenceData cloneSequence(int id);
    Qorm::SequenceData versionSequenceFromUrl(const QString &path, Qorm::SequenceData sequence);
    Qorm::SequenceData versionSequence(
        int id, Qorm::SequenceData sequence, bool includeMarkers, bool approvedMarkersOnly);
    Qorm::SequenceData versionSequenceWithMarkersButNotCommentsAndOptionallyApprovedMarkers(
        int id, Qorm::SequenceData sequence, bool approved);
    Qorm::SequenceData versionSequenceWithMarkersAndOptionallyComments(
        int id, Qorm::SequenceData sequence, bool comments);
    // Ids of 0 or less send nothing (the owner read warns).
    Qorm::OwnerData getSequenceOwner(int id);
    QList<Qorm::SequenceEntryData> getSequenceEntries(int id);
    QList<Qorm::ProjectEntryData> getSequenceProjectEntries(int id);
    // A changed picture (of the sequence's asset, of the entry) is uploaded first and its new
    // id sent with the PUT (a null picture is never uploaded); a failed upload keeps the picture
    // marked for the next update.
    bool updateSequence(Qorm::SequenceData &sequence);
    bool updateSequenceAaf(int id, const QByteArray &data);
    bool updateSequenceVrokEditData(const QUuid &uuid, const QByteArray &data);
    bool updateSequenceXmlData(const QUuid &uuid, const QByteArray &data);
    bool deleteSequence(int id);
    bool deleteSequence(const Qorm::SequenceData &sequence);
    // The creates read the stored entries back; an entry that cannot be read back keeps what
    // was sent with its new id. An entry's picture is uploaded once, under the new id.
    bool createSequenceEntries(QList<Qorm::SequenceEntryData> &entries);
    bool createSequenceEntry(Qorm::SequenceEntryData &entry);
    int createSequenceEntry_IDOnly(Qorm::SequenceEntryData &entry);
    bool updateSequenceEntry(Qorm::SequenceEntryData &entry);

    // Media spaces and their users. The reads by UUID and by id send nothing for a null UUID or
    // an id of 0 or less; a create stores only an id above 0.
    QList<Qorm::MediaSpaceData> getAllMediaSpaces(bool withUsers);
    Qorm::MediaSpaceData getMediaSpaceByUuid(const QUuid &uuid, bool withUsers, bool asAdmin);
    Qorm::MediaSpaceData getAdminMediaSpaceByUuid(const QUuid &uuid);
    Qorm::MediaSpaceData getMediaSpaceByID(int id, bool asAdmin);
    Qorm::MediaSpaceData getAdminMediaSpaceByID(int id);
    bool createMediaSpace(Qorm::MediaSpaceData &mediaSpace);
    bool updateMediaSpace(Qorm::MediaSpaceData &mediaSpace);
    bool deleteMediaSpace(int id, bool fromDatabase);
    bool deleteMediaSpace(const Qorm::MediaSpaceData &mediaSpace, bool fromDatabase);
    // By name: the query items "name", "online", then "users", "items_count", "database"
    // ("false" only when not from the database) and "admin" as the switches ask, the name
    // percent-encoded as one value. An empty name sends nothing.
    Qorm::MediaSpaceData getMediaSpaceByName(
        const QString &name, bool withUsers, bool itemCounts, bool fromDatabase, bool asAdmin);
    Qorm::MediaSpaceData findMediaSpace(const QString &name, bool withUsers);
    Qorm::MediaSpaceData getAdminMediaSpaceByName(const QString &name);
    // The folder name is one path segment; the outcome is left only in the last error.
    void createMediaSpaceFolder(int id, const QString &folder);
    // The folder list's bytes, unread; the cache statistics only together with the cache.
    bool getMediaSpaceFolders(
        int id, bool itemCounts, bool fromDatabase, bool useCache, bool cacheStatistics, QByteArray &reply);
    QStringList getMediaSpaceUsers(int id);
    bool linkUsersToMediaSpace(int id, const QStringList &users);
    bool unlinkUsersFromMediaSpace(int id, const QStringList &users);

    // Assets. The asset fetch reads by id when above 0, else by UUID (a null UUID sends
    // nothing and gives false); the existence check only reports the GET's success, the record
    // mode replaces the caller's record and is true whenever a request was made.
    bool getAssetHelper(const QUuid &uuid, int id, Qorm::AssetData &asset, bool checkExists);
    Qorm::AssetData getAsset(const QUuid &uuid);
    Qorm::AssetData getAsset(int id);
    bool getAsset(int id, const QUrlQuery &query, QByteArray &reply);
    bool doesAssetExist(int id);
    bool doesAssetExist(const QUuid &uuid);
    int createAsset(const Qorm::AssetData &asset);
    bool createAssetEx(Qorm::AssetData &asset);
    bool updateAsset(Qorm::AssetData &asset);
    // A changed picture is uploaded first and only its id stored; an asset id of 0 or less fails.
    bool updateAssetData(Qorm::AssetData &asset);
    bool deleteAsset(const Qorm::AssetData &asset);

    // Asset events: the create replaces the whole event by the reply, the add reads the reply
    // into the event in place.
    bool createAssetEvent(Qorm::AssetEventData &event);
    bool addAssetEvent(int assetId, Qorm::AssetEventData &event);
    QList<Qorm::AssetEventData> getAssetEvents(int assetId);

    // Asset associations.
    bool createAssetAssociation(Qorm::AssetCollectionData &association);
    bool updateAssetAssociation(Qorm::AssetCollectionData &association);
    Qorm::AssetCollectionData getAssetAssociation(int id);
    Qorm::AssetCollectionData getAssetAssociation(const QUuid &uuid);
    QList<int> getAssetAssociationMemberIds(int id);
    bool deleteAssetAssociation(int id);
    bool deleteAssetAssociation(const QUuid &uuid);
    bool addAssetAssociationToAsset(int assetId, int associationId);
    bool deleteAssetAssociationFromAsset(int assetId, int associationId);
    QList<int> getAssetsAssociatedToAsset(int assetId);
    QList<Qorm::AssetCollectionData> getAssetsAssociationsFomAsset(int assetId);

    int createMediaSpaceLocation(const Qorm::LocationData &location);

    // Captures and their chunk groups. The clip lists fetch every listed clip in turn and
    // keep the valid ones.
    Qorm::CaptureData getCapture(const int &id);
    Qorm::CaptureData getCapture(const QUuid &uuid);
    QList<Qorm::ClipData> getCaptureClips(const int &captureId);
    QList<Qorm::CaptureData> getCaptureGroups(const int &captureId);
    QList<Qorm::ChunkGroupData> getChunkGroups(const int &captureId);
    QList<Qorm::ClipData> getChunkGroupClips(const int &captureId, const int &chunkGroupId);
    // The reply is read into the record (its fields marked as read); only an id above 0 in the
    // reply counts as created, else the record stays as it was ("Invalid id in reply").
    bool createCapture(Qorm::CaptureData &capture, bool captureOnly);
    bool updateCaptureData(Qorm::CaptureData &capture);
    bool deleteCapture(const int &id);
    bool deleteCapture(const QUuid &uuid);
    bool deleteCapture(const Qorm::CaptureData &capture);

    // Clips.
    Qorm::ClipData getClip(int id);
    // The clip of the asset with that UUID; empty when the asset is no clip.
    Qorm::ClipData getClip(const QUuid &assetUuid);
    bool doesClipExist(int id);
    bool doesClipExist(const QUuid &assetUuid);
    bool doesClipProxyExist(int id, const Media::ProxyType &type);
    QVariant getClipProxyDetails(int id);
    QImage getClipThumbnail(int id, int frame);
    QList<Qorm::TimelineThumbnailData> getClipTimelineThumbnails(int id);
    int createClip(const Qorm::ClipData &clip);
    int createVirtualSubClip(int parentId, const Qorm::SubClipData &subClip);
    bool createClipToParentClipLink(int id, int parentId);
    bool updateClipToParentClipLink(int id, int parentId);
    bool deleteClipToParentClipLink(int id);
    bool deleteClip(int id, bool all);
    bool deleteClip(const QUuid &uuid, bool all);
    bool deleteClip(const Qorm::ClipData &clip, bool all);
    bool deleteClip(int id, QFlags<DeleteOption> options);
    bool deleteClip(const Qorm::ClipData &clip, QFlags<DeleteOption> options);
    bool deleteClipProxy(int id);

    // Clip metadata: read and deleted by id, updated by UUID.
    bool createClipMetaData(Qorm::ClipMetaData &metaData);
    Qorm::ClipMetaData getClipMetaData(int id);
    bool updateClipMetaData(Qorm::ClipMetaData &metaData);
    bool deleteClipMetaData(Qorm::ClipMetaData &metaData);

    // Placeholder clips: the new clip's id, 0 (and "Invalid reply") for a reply that is no id above
    // 0, -1 when the POST failed.
    int createPlaceholderClip(const Qorm::PlaceholderData &placeholder);
    int createPlaceholderClip_JSON(const QVariant &placeholder);

    // Shared resources. The creates read the stored record from the reply into the caller's
    // (its marks kept) and succeed only when it holds an id above 0. The selector of the lookup
    // is "by-name" or "by-type"; any other sends nothing. The lookup takes one record as a list
    // of one, and a reply that is neither as none ("Invalid reply").
    bool createSharedResource(Qorm::SharedResourceData &resource);
    bool createSharedResource(Qorm::SharedResourceData &resource, const QByteArray &data);
    QList<Qorm::SharedResourceData> getSharedResourceByName(const QString &name);
    QList<Qorm::SharedResourceData> getSharedResourceByType(const QString &type);
    QList<Qorm::SharedResourceData> getSharedResourceByTypeOrName(const QString &by, const QString &value);
    Qorm::SharedResourceData getSharedResource(int id);
    bool updateSharedResource(Qorm::SharedResourceData &resource);
    bool updateSharedResource(Qorm::SharedResourceData &resource, const QByteArray &data);
    bool deleteSharedResource(Qorm::SharedResourceData &resource);
    bool deleteSharedResource(const int &id);

    // Clip updates in place; each is the PUT's success. The proxy forms send only the members
    // that have a value (an empty object when none has); the unnamed int is not sent.
    bool updateClipProxy(int clipId, int, const QString &proxyFileName);
    bool updateClipProxy(int clipId, int, const QString &proxyFileName, const Media::FileDataResult &details);
    bool updateClipProxyDetails(int clipId, const Media::FileDataResult &details);
    bool updateClipProxy(const Proxy::Request &request, const Media::FileDataResult &details, const QUuid &siteUuid);
    bool updateClipEndTimecode(int clipId, const Media::Timecode &end);
    // Every field, not only the changed ones; success clears the marks.
    bool updateClip(Qorm::ClipData &clip, bool sync);
    bool updateCapturingClips(const ServerCapturingClips &clips);

    // Clip files and listings. File names are sent up to their first zero byte; the default
    // folder of a media space id below 1 fails with "invalid media space id" and sends nothing.
    // The clip readers take a list of clips or one clip (an object); any other reply gives none
    // and "Invalid reply".
    bool appendClipImageSequenceFiles(int clipId, int start, const QList<QByteArray> &fileNames);
    Qorm::ClipData clipIdForAudioOrVideoEssenceFile(int fileId);
    QList<int> getClips(int offset, int limit);
    QString defaultDirectory(
        int mediaSpaceId, const QString &hostName, const QString &os, const Qorm::Wrapper &wrapper);
    QList<Qorm::ClipData> getClipsByMasterMobId(const QList<Qorm::Avid::MobID> &masterMobIds);

    // AAF files the service builds for editing applications: the bytes under a fresh name
    // ending in the kind's suffix; all fields empty when the request failed.
    Interchange::FileData createMasterClip(const Interchange::FileIDAndPaths &clip,
        const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields);
    Interchange::FileData createSubClip(const Interchange::SubClipEntry &subClip, const QString &name,
        const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields);
    Interchange::FileData createSequence(const QList<Interchange::SubClipEntry> &subClips, const QString &name,
        const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields);
    Interchange::FileData createMulticam(const QList<Interchange::SubClipEntry> &angles, const QString &name,
        const QList<Interchange::MarkerEntry> &markers, const QList<Interchange::CustomField> &fields);
    Interchange::FileData createMulticamSequence(const QList<Interchange::MulticamSequenceEntry> &entries,
        const QString &name, const QList<Interchange::MarkerEntry> &markers,
        const QList<Interchange::CustomField> &fields);

    // Comment threads of log entries and sequence markers, the same requests for both. A
    // create succeeds only when the service answers a decimal id above 0.
    bool createLogEntryComment(int entryId, Qorm::LogEntryCommentThreadData &comment);
    QList<Qorm::LogEntryCommentThreadData> getLogEntryComments(int entryId);
    QList<Qorm::LogEntryCommentThreadData> getEmbeddedLogEntryComments(int entryId, bool includeComments);
    bool getLogEntryComment(int entryId, int commentId, Qorm::LogEntryCommentThreadData &comment);
    bool updateLogEntryComment(int entryId, int commentId, const Qorm::LogEntryCommentThreadData &comment);
    bool deleteLogEntryComment(int entryId, int commentId);
    bool createSequenceMarkerComment(int entryId, Qorm::LogEntryCommentThreadData &comment);
    QList<Qorm::LogEntryCommentThreadData> getSequenceMarkerComments(int entryId);
    QList<Qorm::LogEntryCommentThreadData> getEmbeddedSequenceMarkerComments(int entryId, bool includeComments);
    bool getSequenceMarkerComment(int entryId, int commentId, Qorm::LogEntryCommentThreadData &comment);
    bool updateSequenceMarkerComment(int entryId, int commentId, const Qorm::LogEntryCommentThreadData &comment);
    bool deleteSequenceMarkerComment(int entryId, int commentId);
    // The comments of the clip's capture markers that carry that log entry id.
    QList<Qorm::LogEntryCommentThreadData> getClipLogEntryComments(int clipId, int logEntryId);

    // Proxy links of clips. JSON null gives no links; a reply that is no JSON or an error object
    // gives none and "Invalid reply".
    QList<Qorm::ClipProxyLinkData> getClipProxyLinkData(int clipId);
    bool createClipProxyLink(Qorm::ProxyLinkData &link);
    QList<Qorm::ProxyLinkData> getClipProxyLinks(int clipId);
    QList<Qorm::ProxyLinkData> getClipProxyLinks(int clipId, const QString &mediaSpaceName);
    bool deleteClipProxyLinks(int clipId);
    bool deleteClipProxyLinks(int clipId, const QString &mediaSpaceName);

    // Projects. Query values are percent-encoded, each one as a whole.
    bool getProject(int id, const QUrlQuery &query, QByteArray &reply);
    Qorm::ProjectData getProject(const int &id, bool countItems);
    Qorm::ProjectData getProject(const QUuid &uuid, bool countItems);
    Qorm::ProjectData findProject(const QString &name);
    Qorm::ProjectData findProject(const QString &name, const QString &user);
    QStringList getProjectUsers(const int &id);
    QStringList getProjectUsers(const QUuid &uuid);
    QList<Qorm::ProjectData> getAllProjects();
    QStringList getAllProjectNames();

    // Project records. The create uploads the picture under the new id and reads the stored
    // project back; the update uploads a changed picture first and leaves its id out of the PUT.
    bool createProject(Qorm::ProjectData &project);
    int createProject_IDOnly(const Qorm::ProjectData &project);
    bool updateProject(Qorm::ProjectData &project);
    QList<Qorm::ProjectData> getProjects(bool countItems);
    QList<Qorm::ProjectData> getProjects(const QString &user, bool countItems);
    bool deleteProject(Qorm::ProjectData &project, bool force);
    bool deleteProjectContents(Qorm::ProjectData &project);
    bool restoreProject(Qorm::ProjectData &project);

    // Project folders.
    bool createProjectFolder(Qorm::FolderData &folder);
    bool updateProjectFolder(Qorm::FolderData &folder);
    bool deleteProjectFolder(Qorm::FolderData &folder);
    Qorm::FolderData getProjectFolder(const int &id);
    Qorm::FolderData getProjectFolder(const QUuid &uuid);
    bool getProjectFolder(int id, const QUrlQuery &query, QByteArray &reply);
    Qorm::FolderData getProjectFolderByPath(int projectId, const QString &path);
    Qorm::FolderData createProjectFolderByPath(int projectId, const QString &path);
    int createProjectFolder_IDOnly(const Qorm::FolderData &folder);

    // Project contents and entries. The creates read the stored entries back; an entry that
    // cannot be read back keeps what was sent with its new id.
    QList<Qorm::ProjectEntryData> getProjectContentsAsList(int projectId);
    // A project id of 0 or less sends nothing; the folder id is sent as it is.
    QList<Qorm::ProjectEntryData> getProjectContentsAsListForFolder(int projectId, int folderId);
    // The root entry of the project's tree, as read (a data stream while allowed).
    Qorm::ProjectEntryData getProjectContentsAsTree(int projectId);
    bool updateProjectEntry(Qorm::ProjectEntryData &entry);
    bool deleteProjectEntry(Qorm::ProjectEntryData &entry);
    // Clip entries of a project: as the sequence entries, with their own kind of picture.
    bool createProjectClipEntry(Qorm::ProjectClipEntryData &entry);
    bool updateProjectClipEntry(Qorm::ProjectClipEntryData &entry);
    Qorm::ProjectClipEntryData getProjectClipEntry(int id);
    bool deleteProjectClipEntry(Qorm::ProjectClipEntryData &entry);
    // The folder of the first entry of that sequence, in list order.
    bool isSequenceInProject(const int &projectId, const int &sequenceId, int &folderId);
    Qorm::ProjectEntryData getProjectEntry(const int &id);
    bool createProjectEntry(Qorm::ProjectEntryData &entry);
    bool createProjectEntries(QList<Qorm::ProjectEntryData> &entries);
    Qorm::ProjectEntryData getProjectEntryForImageInFolder(int projectId, int folderId, int imageId);
    Qorm::ProjectEntryData getProjectEntryForFileInFolder(int projectId, int folderId, int fileId);
    Qorm::ProjectEntryData getProjectEntryForLogEntryInFolder(int projectId, int folderId, int logEntryId);
    Qorm::ProjectEntryData getProjectEntryForClipInFolder(int projectId, int folderId, int clipId);
    Qorm::ProjectEntryData getProjectEntryForSequenceInFolder(int projectId, int folderId, int sequenceId);

    // Users and user groups. The creates replace the record with the one the service answers
    // and report its validity; the reads by name send the name as one query value; the updates
    // upload a changed picture first and keep its id out of the PUT; the lists take a reply of
    // one record as a list of one, and any other reply that is no list (a text, a number, null)
    // as none with "Invalid reply".
    bool createUser(Qorm::UserData &user);
    bool createUser_Test(Qorm::UserData &user);
    Qorm::UserData getUser(const QString &userName);
    Qorm::UserData getUserWithDetails(const QString &userName, const QString &details);
    // Whatever the reply's object holds, unmarked; id 0 or less sends nothing.
    Qorm::UserData getUser(int id);
    bool deleteUser(const Qorm::UserData &user);
    bool updateUser(Qorm::UserData &user);
    // The log shows the patch with secret values masked.
    bool updateUsers(Qorm::UserDataPatch &patch);
    QList<Qorm::UserData> getAllUsers();
    QList<Qorm::UserData> getAllUsersBasicDetails();
    QStringList getAllUserNames();
    bool createUserGroup(Qorm::UserGroupData &group);
    Qorm::UserGroupData getUserGroup(int id);
    Qorm::UserGroupData findUserGroup(const QString &groupName);
    bool updateUserGroup(Qorm::UserGroupData &group);
    bool deleteUserGroup(int id);
    bool deleteUserGroup(const Qorm::UserGroupData &group);
    QStringList getAllUserGroupNames();
    QList<Qorm::UserGroupData> getAllUserGroups();
    QList<Qorm::UserData> getUsersInGroup(const Qorm::UserGroupData &group);
    bool addUsersToGroup(const Qorm::UserGroupData &group, const QList<Qorm::UserData> &users);
    bool removeUsersFromGroup(const Qorm::UserGroupData &group, const QList<Qorm::UserData> &users);

    // Still images. The read takes an int id above 0 or a UUID text; any other key sends nothing.
    // The create succeeds only on an id above 0 in its reply ("Invalid id in reply" otherwise,
    // the record unchanged).
    bool createImage(Qorm::ImageEssenceData &image);
    Qorm::ImageEssenceData getImage(const QVariant &key);
    Qorm::ImageEssenceData getImage(int id);
    Qorm::ImageEssenceData getImage(const QUuid &uuid);
    bool deleteImage(int id, bool all);
    bool deleteImage(const QUuid &uuid, bool all);
    bool deleteImage(const Qorm::ImageEssenceData &image, bool all);
    bool deleteImage(int id, QFlags<DeleteOption> options);
    bool deleteImage(const QUuid &uuid, QFlags<DeleteOption> options);
    bool deleteImage(const Qorm::ImageEssenceData &image, QFlags<DeleteOption> options);

    // Files and their locations. Hashes travel percent-encoded as one query value.
    int createFile(const Qorm::FileData &file);
    int createFile(Qorm::FileLocationData &file);
    // The stored file read back over the caller's; it keeps its new id when that read fails.
    bool createFileEx(Qorm::FileData &file);
    Qorm::FileLocationData getFile(const int &id);
    Qorm::FileLocationData getFile(const QByteArray &hash);
    Qorm::FileLocationData getFileLocations(int id);
    Qorm::FileLocationData getFileLocations(const QString &hash);
    QList<Qorm::UNC::UNCPath> getFileLocationsAsUNCPaths(int fileId);
    Qorm::UNC::UNCPath getFileLocationAsUNCPath(int fileId, int locationId);
    bool deleteFileLocation(const Qorm::LocationData &location, bool online, bool preserve);
    bool deleteFileLocation(const QUuid &mediaSpaceUuid, const QString &path, bool online, bool preserve);
    bool deleteFile(int id, bool all);
    bool deleteFile(int id, QFlags<DeleteOption> options);
    bool deleteFile(const Qorm::FileData &file, QFlags<DeleteOption> options);

    // Transcripts of a clip, their speakers and words. Every request first checks its ids: the
    // first below 1 becomes the last error and nothing is sent. Filter values, speaker names
    // and ranges travel percent-encoded, each text on its own.
    QList<Qorm::TranscriptionData> getAllClipTranscripts(int clipId, bool words, bool statistics, bool summaries);
    QList<Qorm::TranscriptionData> getAllClipTranscriptsWithSpecificTimeUnit(int clipId, const QString &timeUnit);
    QList<Qorm::TranscriptionData> getAllClipTranscriptsWithSpecificTimeOffset(int clipId, const QString &timeOffset);
    QList<Qorm::TranscriptionData> getAllClipTranscriptsWithSpecificSource(int clipId, const QString &source);
    QList<Qorm::TranscriptionData> getAllClipTranscriptsWithSpecificLanguage(int clipId, const QString &language);
    Qorm::TranscriptionData getClipTranscript(
        int clipId, int transcriptId, bool words, bool statistics, bool summaries);
    Qorm::TranscriptionData getClipTranscriptWithSpecificSpeakers(
        int clipId, int transcriptId, const QStringList &speakers);
    Qorm::TranscriptionData getClipTranscriptWithinTimeRange(int clipId, int transcriptId, const QStringList &ranges);
    QVariant getOriginalClipTranscript(int clipId, int transcriptId);
    bool createClipTranscript(int clipId, Qorm::TranscriptionData &transcript);
    bool createClipTranscript(int clipId, const QVariant &transcript);
    bool updateClipTranscript(int clipId, Qorm::TranscriptionData &transcript, bool deleteSource);
    bool updateClipTranscript(int clipId, int transcriptId, const QVariant &transcript);
    bool deleteClipTranscript(int clipId, int transcriptId);
    Qorm::TranscriptionSpeakerData getClipTranscriptSpeaker(int clipId, int transcriptId, int speakerId);
    Qorm::TranscriptionWordData getClipTranscriptWord(int clipId, int transcriptId, int wordId);
    bool createClipTranscriptSpeaker(int clipId, int transcriptId, Qorm::TranscriptionSpeakerData &speaker);
    bool createClipTranscriptWord(int clipId, int transcriptId, Qorm::TranscriptionWordData &word);
    bool updateClipTranscriptSpeaker(int clipId, int transcriptId, Qorm::TranscriptionSpeakerData &speaker);
    bool updateClipTranscriptWord(int clipId, int transcriptId, Qorm::TranscriptionWordData &word);
    bool deleteClipTranscriptSpeaker(int clipId, int transcriptId, int speakerId);
    bool deleteClipTranscriptWord(int clipId, int transcriptId, int wordId);

    // Custom-metadata templates. The creates and changes refuse, without a request, a template
    // already stored, one without a name, and one not stored.
    Qorm::CustomMetaDataConfigurationData getCustomMetaDataConfiguration(int id, bool sort);
    QList<Qorm::CustomMetaDataConfigurationData> getUserCustomMetaDataConfigurations();
    QList<Qorm::CustomMetaDataConfigurationData> getUserCustomMetaDataConfigurations(const QString &user);
    QList<Qorm::CustomMetaDataConfigurationData> getAllCustomMetaDataConfigurations();
    QList<CustomMetaDataConfigurationBasicDetails> getUserCustomMetaDataConfigurationsBasicDetails();
    QList<CustomMetaDataConfigurationBasicDetails> getAllCustomMetaDataConfigurationsBasicDetails();
    bool createCustomMetaDataConfiguration(Qorm::CustomMetaDataConfigurationData &configuration);
    bool updateCustomMetaDataConfiguration(Qorm::CustomMetaDataConfigurationData &configuration);
    bool deleteCustomMetaDataConfiguration(const Qorm::CustomMetaDataConfigurationData &configuration);

    // Custom fields. A create keeps the caller's field with its new id when the stored one
    // cannot be read back. The lookups take an int id above 0, a UUID text (byte array) or a
    // name (text); any other key sends nothing.
    bool createCustomMetaDataField(Qorm::CustomMetaDataFieldData &field);
    Qorm::CustomMetaDataFieldData getCustomMetaDataField(int id);
    Qorm::CustomMetaDataFieldData getCustomMetaDataField(const QUuid &uuid);
    Qorm::CustomMetaDataFieldData getCustomMetaDataField(const QString &name);
    Qorm::CustomMetaDataFieldData getCustomMetaDataFieldInner(const QVariant &key);
    Qorm::CustomMetaDataFieldData getCustomMetaDataFieldDataByKey(const QString &key);
    // The fields unmarked, so that an update sends only what is changed afterwards.
    QList<Qorm::CustomMetaDataFieldData> getCustomMetaDataFields();
    bool updateCustomMetaDataField(Qorm::CustomMetaDataFieldData &field, bool whole);
    bool deleteCustomMetaDataField(const Qorm::CustomMetaDataFieldData &field);
    QList<Qorm::CustomMetaDataFieldData> allCustomMetaDataFields();
    QList<Qorm::CustomMetaDataFieldData> allCustomMetaDataFields(
        const QString &extends, Util::JSONClientLastError &scope);
    QList<Qorm::CustomMetaDataFieldData> allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Extends extends);

    // Import mappings. Ids below 1 and null UUIDs are refused without a request, as are the
    // create of a stored or nameless mapping and the change of one not stored. A change that
    // adds field mappings reads the mapping back for their ids; when that read fails the
    // caller's mapping stays as sent (the change is stored) and the read's failure is the last error.
    bool createMetadataMapping(Qorm::MetadataMapping &mapping);
    Qorm::MetadataMapping getMetadataMapping(int id, bool validate);
    Qorm::MetadataMapping getMetadataMapping(const QUuid &uuid, bool validate);
    bool updateMetadataMapping(Qorm::MetadataMapping &mapping);
    bool deleteMetadataMapping(const QUuid &uuid);
    bool deleteMetadataMapping(int id);
    QList<Qorm::MetadataMapping> getAllMetadataMappings();
    QStringList getAllMetadataMappingNames();
    // The mappings whose enabled and manual-import flags equal these, in reply order.
    QList<Qorm::MetadataMapping> getMetadataMappings(bool enabled, bool allowManualImport);

    // Sites and transfer end points. The creates take the stored record from the reply; a
    // created end point keeps the marks reading it set. A ping sends a copy: the caller's site keeps
    // its marks. A site is found by its label, whatever the case.
    bool createSite(Qorm::SiteData &site);
    bool updateSite(Qorm::SiteData &site);
    bool pingSite(const Qorm::SiteData &site);
    bool deleteSite(const Qorm::SiteData &site);
    bool deleteSite(const int &id);
    bool deleteSite(const QUuid &uuid);
    Qorm::SiteData getSite(const int &id);
    Qorm::SiteData getSite(const QUuid &uuid);
    QList<Qorm::SiteData> getAllSites();
    Qorm::SiteData getSiteByName(const QString &label);
    Qorm::SiteData getLocalSite();
    bool createEndPoint(Qorm::EndPointData &endPoint);
    bool updateEndPoint(Qorm::EndPointData &endPoint);
    bool deleteEndPoint(const Qorm::EndPointData &endPoint);
    bool deleteEndPoint(int id);
    bool deleteEndPoint(const QUuid &uuid);
    Qorm::EndPointData getEndPoint(int id);
    Qorm::EndPointData getEndPoint(const QUuid &uuid);
    QList<Qorm::EndPointData> getAllEndPoints();

    // The files HTTP service's port; tests point it at their stand-in (0 restores 12010).
    static quint16 filesHttpPort();
    static void setFilesHttpPortForTesting(quint16 port);

private:
    QString postAaf(const QString &path, const QByteArray &data);
    Qorm::SequenceData postForSequence(Util::JSONClientLastError &scope, const QString &path, const QByteArray &body);
    QString postThumbnail(const QString &path, const QByteArray &data, const QString &contentType);
    bool deleteImageAt(const QString &key, const QString &query);
    Qorm::FileLocationData getFileLocationsAt(const QString &path);
    QList<Qorm::TranscriptionData> getClipTranscriptsWhere(int clipId, const QString &query);
    Qorm::ProjectEntryData getProjectEntryInFolder(
        const char *label, const char *itemKey, int projectId, int folderId, int itemId);
    QList<Qorm::LogEntryData> getLogEntriesFor(
        const char *label, const char *idKey, int id, QFlags<Qorm::LogEntrySource> sources);
};

// The thumbnail id of an upload's reply: a JSON text, or the "thumbnail" of a JSON object;
// empty for anything else.
QString thumbnailIdFromReply(const QByteArray &reply);
// The "error" texts of an item DELETE's reply (a map of item maps), joined without separator.
QString deleteErrorsFromReply(const QByteArray &reply);

} // namespace Metadata

Q_DECLARE_OPERATORS_FOR_FLAGS(Metadata::DeleteOptions)
