#pragma once

#include "services/metadata/JSONClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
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
class ProjectData;
class ProjectEntryData;
class SequenceData;
class SequenceEntryData;
class SiteData;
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

    // Forwarders to the process-wide client: each calls the client's request of the same name
    // with the same arguments and returns its result, unless said otherwise.

    // Thumbnails, resource files and AAF. The uploads send PNG bytes ("image/png"); pictures
    // are encoded first. Removing a thumbnail by name is not offered: false, nothing sent.
    static QString setThumbnail(Metadata::ThumbnailType type, int id, const QByteArray &data);
    static QString setThumbnail(Metadata::ThumbnailType type, int id, const QImage &image);
    static QString setThumbnail(Metadata::ThumbnailType type, int id, const QPixmap &pixmap);
    static QByteArray getResourceData(ResourceLocation::ResourceType type, const QString &name);
    static QByteArray getThumbnailData(const QString &name);
    static QImage getThumbnailImage(const QString &name);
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

    // Projects, folders and entries (without item counts).
    static Qorm::ProjectData getProject(int id);
    static QList<Qorm::ProjectEntryData> getProjectContentsAsList(int projectId);
    static Qorm::FolderData getProjectFolder(int id);
    static bool createProjectEntry(Qorm::ProjectEntryData &entry);
    static Qorm::ProjectEntryData getProjectEntry(int id);

    // Sequences and sequence entries.
    static Qorm::SequenceData getSequence(int id);
    static Qorm::SequenceEntryData getSequenceEntry(int id);
    static bool deleteSequenceEntry(Qorm::SequenceEntryData &entry);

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
