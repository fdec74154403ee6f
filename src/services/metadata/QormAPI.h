#pragma once

#include "services/metadata/JSONClient.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class QImage;
class QPixmap;
class SystemMessage;

namespace Qorm {
class AssetData;
class CaptureData;
class ClipData;
class ClipMetaData;
class CustomMetaDataConfigurationData;
class FileData;
class FileLocationData;
class FolderData;
class ImageEssenceData;
class MediaSpaceData;
class MetadataMapping;
class OwnerData;
class ProjectClipEntryData;
class ProjectData;
class ProjectEntryData;
class SequenceData;
class SequenceEntryData;
class SequenceMarkerData;
class SiteData;
class UserData;
} // namespace Qorm

namespace AafImport {
class AafQormData;
}

// The one door to the metadata service: one process-wide client, created on first use and
// kept until the process exits, whose credentials the login sets. The client is shared by
// the GUI and background threads; its credentials and switches may change while they call it.
class QormAPI
{
public:
    QormAPI() = delete;

    // Warns on every call while no user name has been set; the client is returned anyway.
    static Metadata::JSONClient *client();
    // Without the user-name check.
    static Metadata::JSONClient *client_();

    // Tests point the facade at a client of their own (null restores the process-wide one).
    // The client must outlive every caller that may still use it.
    static void setClientForTesting(Metadata::JSONClient *client);

    static void setUser(const QString &user, const QString &password);
    // Seconds.
    static void setTimeout(int seconds);
    static int timeout();
    static void enableLogging(bool enabled);
    static bool checkConnection();
    static void enableChecks();

    // A read that fails gives what an empty answer gives (an empty list, an empty record): the
    // caller tells the two apart by asking, on the same thread and before any other request
    // there, whether the thread's last request failed (every request clears that record as it
    // begins; a read that sends nothing, for an id below 1, has not failed). A caller on a worker
    // asks on the worker. The words are the network's or the service's, for people ("no answer
    // in 30 s", "HTTP 503: ...", "Connection refused"); a refusal is an answer with a status from
    // 400 to 499; an answer that went through but is not what was asked (a sign-in page, an
    // error object, a list cut short) is another answer, whose words say what came; any other
    // failure leaves the service unreached.
    static bool lastRequestFailed();
    static QString lastFailureText();
    static bool lastFailureWasRefusal();
    static bool lastFailureWasOtherAnswer();

    // Forwarders to the process-wide client: each calls the client's request of the same name
    // with the same arguments and returns its result, unless said otherwise.

    // Thumbnails, resource files and AAF. The uploads send PNG bytes ("image/png"); pictures
    // are encoded first. Removing a thumbnail by name is not offered: false, nothing sent.
    static QString setThumbnail(Metadata::ThumbnailType type, int id, const QByteArray &data);
    static QString setThumbnail(Metadata::ThumbnailType type, int id, const QImage &image);
    static QString setThumbnail(Metadata::ThumbnailType type, int id, const QPixmap &pixmap);
    static QByteArray getResourceData(ResourceLocation::ResourceType type, const QString &name);
    static QByteArray getThumbnailData(const QString &name);
    static QImage getThumbnailImage(const QString &name, const QSize &fitWithin = QSize());
    static QPixmap getThumbnailPixmap(const QString &name);
    static bool removeThumbnail(const QString &name);
    static AafImport::AafQormData *readAafData(const QByteArray &data);
    static QString setAafData(int id, const QByteArray &data);
    static QByteArray getAafData(const QString &name);

    // Assets, clips, captures, images and files. getFile gives the file with its locations.
    static bool updateAssetData(Qorm::AssetData &asset);
    static Qorm::ClipData getClip(const int &id);
    static bool createClipMetaData(Qorm::ClipMetaData &metaData);
    static Qorm::ClipMetaData getClipMetaData(int id);
    static bool updateClipMetaData(Qorm::ClipMetaData &metaData);
    static bool deleteClipMetaData(Qorm::ClipMetaData &metaData);
    static bool deleteClipProxy(int id);
    static bool updateCaptureData(Qorm::CaptureData &capture);
    static QList<Qorm::ClipData> getCaptureClips(const int &captureId);
    static Qorm::ImageEssenceData getImage(int id);
    static Qorm::FileLocationData getFile(int id);
    static bool deleteFile(int id, bool all);
    static bool deleteFile(const Qorm::FileData &file, QFlags<Metadata::DeleteOption> options);
    static bool deleteFile(int id, QFlags<Metadata::DeleteOption> options);

    // Log entries: of every source; a record is deleted by its id.
    static QList<Qorm::LogEntryData> getLogEntriesForCapture(int captureId);
    static Qorm::LogEntryData getLogEntry(int id, bool custom);
    static bool createLogEntry(Qorm::LogEntryData &entry);
    static bool updateLogEntry(Qorm::LogEntryData &entry);
    static bool deleteLogEntry(const Qorm::LogEntryData &entry);
    static bool deleteLogEntry(int id);

    // Sequence markers, read without their custom fields.
    static bool createSequenceMarker(Qorm::SequenceMarkerData &marker);
    static QList<Qorm::SequenceMarkerData> getSequenceMarkers(int sequenceId);
    static Qorm::SequenceMarkerData getSequenceMarker(int id);
    static bool updateSequenceMarker(Qorm::SequenceMarkerData &marker);
    static bool deleteSequenceMarker(Qorm::SequenceMarkerData &marker);

    // Projects, folders and entries (without item counts).
    static bool updateProject(Qorm::ProjectData &project);
    static QList<Qorm::ProjectData> getProjects();
    static QList<Qorm::ProjectData> getProjects(const QString &user);
    static Qorm::ProjectData getProject(int id);
    static QList<Qorm::ProjectEntryData> getProjectContentsAsList(int projectId);
    static Qorm::ProjectEntryData getProjectContentsAsTree(int projectId);
    static bool createProject(Qorm::ProjectData &project);
    static bool deleteProject(Qorm::ProjectData &project, bool force);
    static bool deleteProjectContents(Qorm::ProjectData &project);
    static bool createProjectFolder(Qorm::FolderData &folder);
    static Qorm::FolderData getProjectFolder(int id);
    static bool updateProjectFolder(Qorm::FolderData &folder);
    static bool deleteProjectFolder(Qorm::FolderData &folder);
    static bool createProjectEntry(Qorm::ProjectEntryData &entry);
    static Qorm::ProjectEntryData getProjectEntry(int id);
    static bool updateProjectEntry(Qorm::ProjectEntryData &entry);
    static bool deleteProjectEntry(Qorm::ProjectEntryData &entry);
    static bool createProjectClipEntry(Qorm::ProjectClipEntryData &entry);
    static Qorm::ProjectClipEntryData getProjectClipEntry(int id);
    static bool updateProjectClipEntry(Qorm::ProjectClipEntryData &entry);
    static bool deleteProjectClipEntry(Qorm::ProjectClipEntryData &entry);

    // Sequences and sequence entries; a record is deleted by its id.
    static bool createSequence(Qorm::SequenceData &sequence, int folderId);
    static Qorm::SequenceData cloneSequence(int id);
    static Qorm::SequenceData getSequence(int id);
    static Qorm::OwnerData getSequenceOwner(int id);
    static QList<Qorm::SequenceEntryData> getSequenceEntries(int id);
    static bool updateSequence(Qorm::SequenceData &sequence);
    static bool updateSequenceAaf(int id, const QByteArray &data);
    static bool deleteSequence(int id);
    static bool deleteSequence(const Qorm::SequenceData &sequence);
    static bool acquireSequence(const Qorm::SequenceData &sequence, const QString &user);
    static bool releaseSequence(const Qorm::SequenceData &sequence);
    static bool releaseAllUserSequences(const QString &user);
    static QList<Qorm::ProjectEntryData> getSequenceProjectEntries(int id);
    static bool createSequenceEntry(Qorm::SequenceEntryData &entry);
    static Qorm::SequenceEntryData getSequenceEntry(int id);
    static bool updateSequenceEntry(Qorm::SequenceEntryData &entry);
    static bool deleteSequenceEntry(Qorm::SequenceEntryData &entry);

    // Users.
    static bool updateUser(Qorm::UserData &user);
    static Qorm::UserData getUser(int id);
    static Qorm::UserData getUser(const QString &userName);
    static bool deleteUser(Qorm::UserData &user);
    static QStringList getAllUserNames();

    // Custom metadata; a field's update sends its changed fields only.
    static Qorm::CustomMetaDataConfigurationData getCustomMetaDataConfiguration(int id, bool sort);
    static QList<Qorm::CustomMetaDataConfigurationData> getAllCustomMetaDataConfigurations();
    static bool createCustomMetaDataField(Qorm::CustomMetaDataFieldData &field);
    static Qorm::CustomMetaDataFieldData getCustomMetaDataField(int id);
    static bool updateCustomMetaDataField(Qorm::CustomMetaDataFieldData &field);
    static bool deleteCustomMetaDataField(Qorm::CustomMetaDataFieldData field);
    static QList<Qorm::CustomMetaDataFieldData> allCustomMetaDataFields();
    static QList<Qorm::CustomMetaDataFieldData> allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Extends extends);
    static Qorm::CustomMetaDataFieldData getCustomMetaDataFieldDataByKey(const QString &key);

    // Import mappings.
    static bool createMetadataMapping(Qorm::MetadataMapping &mapping);
    static Qorm::MetadataMapping getMetadataMapping(int id, bool validate);
    static Qorm::MetadataMapping getMetadataMapping(const QUuid &uuid, bool validate);
    static QList<Qorm::MetadataMapping> getAllMetadataMappings();
    static QList<Qorm::MetadataMapping> getMetadataMappings(bool enabled, bool allowManualImport);
    static bool updateMetadataMapping(Qorm::MetadataMapping &mapping);
    static bool deleteMetadataMapping(const QUuid &uuid);
    static bool deleteMetadataMapping(int id);

    // Media spaces: without users, not as administrator, online and not from the database.
    static Qorm::MediaSpaceData getMediaSpaceByUuid(const QUuid &uuid);
    static Qorm::MediaSpaceData getMediaSpaceByID(const int &id);
    static Qorm::MediaSpaceData getMediaSpaceByName(const QString &name);

    // System messages.
    static bool sendSystemMessage(const QString &key, const QVariant &value);
    static bool sendSystemMessage(const SystemMessage &message);
    static bool sendSystemMessage(const QList<SystemMessage> &messages);

    // Sites.
    static bool createSite(Qorm::SiteData &site);
    static bool updateSite(Qorm::SiteData &site);
    static bool deleteSite(const Qorm::SiteData &site);
    static bool deleteSite(const int &id);
    static bool deleteSite(const QUuid &uuid);
    static Qorm::SiteData getSite(const int &id);
    static Qorm::SiteData getSite(const QUuid &uuid);
    static Qorm::SiteData getSiteByName(const QString &label);
    static QList<Qorm::SiteData> getAllSites();
    static Qorm::SiteData getLocalSite();

    static void disabledChecks();
};
