/*
 * Offers the metadata service as static calls that forward to one shared client, and turns that
 * client's error state into words and yes/no answers. Record and file requests fetch the client
 * through client(), which logs a warning while no user is set; settings, the connection check and
 * the failure questions use client_(), which stays silent. The client is looked up anew on each
 * call, so a replacement set for a test takes effect with the next call.
 */
#include "services/metadata/QormAPI.h"
#include "LibraryLogging.h"
#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/FileData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/base/OwnerData.h"
#include "records/base/SiteData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "records/projects/SequenceMarkerData.h"
#include "records/users/UserAndGroupData.h"
#include "services/messages/SystemMessage.h"
#include "services/metadata/JSONClient.h"
#include "util/images/UtilPixmap.h"
#include "util/rest/ReplyShape.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

#include <atomic>

namespace {

// Null means that the process-wide client is used. Being atomic, the pointer can be swapped while
// other threads read it, but that does not keep the object behind it alive.
std::atomic<Metadata::JSONClient *> clientForTesting {nullptr};

} // namespace

Metadata::JSONClient *QormAPI::client_()
{
    // The pointer is loaded once into a local, so the null test and the returned value agree even
    // if another thread swaps the replacement in between.
    if (Metadata::JSONClient *replacement = clientForTesting.load())
        return replacement;
    // Never destroyed: background calls are not waited for at exit, and one still running
    // then must not find the client gone.
    static Metadata::JSONClient *const theClient = new Metadata::JSONClient;
    // C++ runs the initialiser of a function-local static once, even when several threads arrive
    // together, so they all get the same object. While a replacement is set this point is not
    // reached, and a test that sets one before the first call never builds the real client.
    return theClient;
}

// Ownership stays with the caller: the earlier pointer is overwritten, not deleted, and a thread
// that fetched it before the swap goes on using it.
void QormAPI::setClientForTesting(Metadata::JSONClient *client)
{
    clientForTesting.store(client);
}

Metadata::JSONClient *QormAPI::client()
{
    // Fetched once, so that the user check and the returned pointer concern the same client.
    Metadata::JSONClient *shared = client_();
    if (shared->user().isEmpty())
        qCWarning(lcLibrary) << "QormAPI::client() - attempt to use client before setting username and password";
    return shared;
}

// Uses client_(), so that asking about a failure does not itself log the missing-user warning.
bool QormAPI::lastRequestFailed()
{
    return client_()->didError();
}

// Builds the text by trying the most specific cause first: timeout, then an unexpected answer,
// then the status with its words. The order matters, because an unexpected answer carries a
// success status and would otherwise read like "HTTP 200: ...".
QString QormAPI::lastFailureText()
{
    const Metadata::JSONClient *client = client_();
    // Qt puts the last argument in place of %n, so a timeout of 30 reads "no answer in 30 s". The
    // number is the client's current setting, not a measured wait: if setTimeout() ran after the
    // failure, the text names the new value. The nullptr fills the disambiguation parameter that
    // comes before the count.
    if (client->didTimeout())
        return QCoreApplication::translate("QormAPI", "no answer in %n s", nullptr, client->timeout());
    // What came in place of what was asked, said whole: the status was a success.
    if (client->didAnswerOtherwise())
        return client->getUserErrorMsg(true);
    const int status = client->getHttpStatusCode();
    // The network layer's words, or the service's, without the request's own, on one line; a
    // gateway's error page gives way to the status's reason.
    const QString text = Util::failureWords(status, client->getUserErrorMsg(false).trimmed());
    // Only a positive status gets the prefix: 503 gives "HTTP 503: " and the words, while 0, with
    // no HTTP answer to name, gives the words alone. The text is filled in last, so a sequence
    // like %1 inside it is not taken for a place marker.
    return status > 0 ? QCoreApplication::translate("QormAPI", "HTTP %1: %2").arg(status).arg(text) : text;
}

// The status range alone is not enough, since a timeout or an unexpected answer is ruled out
// whatever the status says. With neither of those, 400 and 404 give true, while 500, 503 and 0
// give false.
bool QormAPI::lastFailureWasRefusal()
{
    const Metadata::JSONClient *client = client_();
    const int status = client->getHttpStatusCode();
    return !client->didTimeout() && !client->didAnswerOtherwise() && status >= 400 && status < 500;
}

// Excludes lastFailureWasRefusal() for the same request, because that one requires this flag to be
// unset.
bool QormAPI::lastFailureWasOtherAnswer()
{
    return client_()->didAnswerOtherwise();
}

// Has to run before the first request, as client() warns as long as the user name is empty. Going
// through client() here would log that warning on the very call that sets the name.
void QormAPI::setUser(const QString &user, const QString &password)
{
    client_()->setUser(user, password);
}

// Changes the shared client, so the new limit is not confined to the calling thread. The same
// value is quoted in the timeout text of lastFailureText().
void QormAPI::setTimeout(int seconds)
{
    qCDebug(lcLibrary) << "QormAPI::setTimeout" << seconds << "seconds";
    client_()->setTimeout(seconds);
}

int QormAPI::timeout()
{
    return client_()->timeout();
}

void QormAPI::enableLogging(bool enabled)
{
    client_()->enabledLogging(enabled);
}

// Can be called before a login without logging the missing-user warning.
bool QormAPI::checkConnection()
{
    return client_()->checkConnection(0);
}

// Sets the same switch that disabledChecks() clears. It belongs to the shared client, so code that
// turns it off for one task turns it off for other threads as well.
void QormAPI::enableChecks()
{
    client_()->enableChecks(true);
}

// Switches the checks off; despite the name it is an action and not a question about their state.
void QormAPI::disabledChecks()
{
    client_()->enableChecks(false);
}

// The bytes go out as they are under a fixed "image/png" type. Nothing here inspects or converts
// them, so the caller must pass data that is already PNG.
QString QormAPI::setThumbnail(Metadata::ThumbnailType type, int id, const QByteArray &data)
{
    return client()->setThumbnailData(type, id, data, QStringLiteral("image/png"));
}

// Hands over the picture itself and leaves the encoding to the client, unlike the pixmap overload,
// which turns it into bytes first.
QString QormAPI::setThumbnail(Metadata::ThumbnailType type, int id, const QImage &image)
{
    return client()->setThumbnail(type, id, image);
}

// Encodes here and then takes the same upload path as the raw bytes. Qt supports QPixmap outside
// the GUI thread only on some platforms, so a worker thread is better served by the QImage
// overload.
QString QormAPI::setThumbnail(Metadata::ThumbnailType type, int id, const QPixmap &pixmap)
{
    return client()->setThumbnailData(type, id, UtilPixmap::pixmapToByteArray(pixmap), QStringLiteral("image/png"));
}

QByteArray QormAPI::getResourceData(ResourceLocation::ResourceType type, const QString &name)
{
    return client()->getResourceData(type, name);
}

QByteArray QormAPI::getThumbnailData(const QString &name)
{
    return client()->getThumbnailData(name);
}

// The default for fitWithin is QSize(), whose width and height are -1 and which Qt counts as
// invalid; it is not the same as 0 by 0. The value is passed on unchanged.
QImage QormAPI::getThumbnailImage(const QString &name, const QSize &fitWithin)
{
    return client()->getThumbnailImage(name, fitWithin);
}

// As the result is a QPixmap, this is meant for the GUI thread; getThumbnailImage() gives a type
// that Qt allows on workers.
QPixmap QormAPI::getThumbnailPixmap(const QString &name)
{
    return client()->getThumbnailPixmap(name);
}

// The client is not touched, so lastRequestFailed() afterwards still speaks of an earlier request
// and says nothing about this false.
bool QormAPI::removeThumbnail(const QString &name)
{
    Q_UNUSED(name)
    // The service offers no removal by picture name.
    qCWarning(lcLibrary) << "Database::removeThumbnail NYI";
    return false;
}

// The raw pointer is passed straight through; this layer neither keeps nor frees the object.
AafImport::AafQormData *QormAPI::readAafData(const QByteArray &data)
{
    return client()->readAafData(data);
}

QString QormAPI::setAafData(int id, const QByteArray &data)
{
    return client()->setAafData(id, data);
}

QByteArray QormAPI::getAafData(const QString &name)
{
    return client()->getAafData(name);
}

// The record goes down by non-const reference, here and in the other create and update calls, so
// the client works on the caller's own object and may change it. Pass a copy if the original
// values are still needed.
bool QormAPI::updateAssetData(Qorm::AssetData &asset)
{
    return client()->updateAssetData(asset);
}

Qorm::ClipData QormAPI::getClip(const int &id)
{
    return client()->getClip(id);
}

bool QormAPI::createClipMetaData(Qorm::ClipMetaData &metaData)
{
    return client()->createClipMetaData(metaData);
}

Qorm::ClipMetaData QormAPI::getClipMetaData(int id)
{
    return client()->getClipMetaData(id);
}

bool QormAPI::updateClipMetaData(Qorm::ClipMetaData &metaData)
{
    return client()->updateClipMetaData(metaData);
}

bool QormAPI::deleteClipMetaData(Qorm::ClipMetaData &metaData)
{
    return client()->deleteClipMetaData(metaData);
}

bool QormAPI::deleteClipProxy(int id)
{
    return client()->deleteClipProxy(id);
}

bool QormAPI::updateCaptureData(Qorm::CaptureData &capture)
{
    return client()->updateCaptureData(capture);
}

QList<Qorm::ClipData> QormAPI::getCaptureClips(const int &captureId)
{
    return client()->getCaptureClips(captureId);
}

Qorm::ImageEssenceData QormAPI::getImage(int id)
{
    return client()->getImage(id);
}

// The client's method has another name, getFileLocations, which is the one to search for when
// following this call.
Qorm::FileLocationData QormAPI::getFile(int id)
{
    return client()->getFileLocations(id);
}

// The type of the second argument picks the overload: a bool lands here, a QFlags value in the two
// below. A lone enumerator of an unscoped enum would also land here, because C++ prefers its
// built-in conversion to bool over building a QFlags, so wrap single options in QFlags explicitly.
bool QormAPI::deleteFile(int id, bool all)
{
    return client()->deleteFile(id, all);
}

bool QormAPI::deleteFile(const Qorm::FileData &file, QFlags<Metadata::DeleteOption> options)
{
    return client()->deleteFile(file, options);
}

bool QormAPI::deleteFile(int id, QFlags<Metadata::DeleteOption> options)
{
    return client()->deleteFile(id, options);
}

QList<Qorm::LogEntryData> QormAPI::getLogEntriesForCapture(int captureId)
{
    // A default-constructed QFlags has no bit set, and that empty set stands for no restriction on
    // the source rather than for no source at all.
    return client()->getLogEntriesForCapture(captureId, QFlags<Qorm::LogEntrySource>());
}

Qorm::LogEntryData QormAPI::getLogEntry(int id, bool custom)
{
    return client()->getLogEntry(id, custom);
}

bool QormAPI::createLogEntry(Qorm::LogEntryData &entry)
{
    return client()->createLogEntry(entry);
}

bool QormAPI::updateLogEntry(Qorm::LogEntryData &entry)
{
    return client()->updateLogEntry(entry);
}

bool QormAPI::deleteLogEntry(const Qorm::LogEntryData &entry)
{
    return client()->deleteLogEntry(entry);
}

bool QormAPI::deleteLogEntry(int id)
{
    return client()->deleteLogEntry(id);
}

// The false leaves out the item counts, as it does in both getProjects() overloads. A caller that
// needs the counts has to ask the client directly.
Qorm::ProjectData QormAPI::getProject(int id)
{
    return client()->getProject(id, false);
}

QList<Qorm::ProjectEntryData> QormAPI::getProjectContentsAsList(int projectId)
{
    return client()->getProjectContentsAsList(projectId);
}

Qorm::FolderData QormAPI::getProjectFolder(int id)
{
    return client()->getProjectFolder(id);
}

bool QormAPI::createProjectEntry(Qorm::ProjectEntryData &entry)
{
    return client()->createProjectEntry(entry);
}

Qorm::ProjectEntryData QormAPI::getProjectEntry(int id)
{
    return client()->getProjectEntry(id);
}

Qorm::SequenceData QormAPI::getSequence(int id)
{
    return client()->getSequence(id);
}

Qorm::SequenceEntryData QormAPI::getSequenceEntry(int id)
{
    return client()->getSequenceEntry(id);
}

bool QormAPI::deleteSequenceEntry(Qorm::SequenceEntryData &entry)
{
    return client()->deleteSequenceEntry(entry);
}

bool QormAPI::createSequenceMarker(Qorm::SequenceMarkerData &marker)
{
    return client()->createSequenceMarker(marker);
}

QList<Qorm::SequenceMarkerData> QormAPI::getSequenceMarkers(int sequenceId)
{
    return client()->getSequenceMarkers(sequenceId);
}

// The false is what leaves out the custom fields, so an empty set of them in the result does not
// show that the marker has none.
Qorm::SequenceMarkerData QormAPI::getSequenceMarker(int id)
{
    return client()->getSequenceMarker(id, false);
}

bool QormAPI::updateSequenceMarker(Qorm::SequenceMarkerData &marker)
{
    return client()->updateSequenceMarker(marker);
}

bool QormAPI::deleteSequenceMarker(Qorm::SequenceMarkerData &marker)
{
    return client()->deleteSequenceMarker(marker);
}

bool QormAPI::updateProject(Qorm::ProjectData &project)
{
    return client()->updateProject(project);
}

QList<Qorm::ProjectData> QormAPI::getProjects()
{
    return client()->getProjects(false);
}

QList<Qorm::ProjectData> QormAPI::getProjects(const QString &user)
{
    return client()->getProjects(user, false);
}

// The tree comes back as one entry, while getProjectContentsAsList() gives the contents as a list
// of entries.
Qorm::ProjectEntryData QormAPI::getProjectContentsAsTree(int projectId)
{
    return client()->getProjectContentsAsTree(projectId);
}

bool QormAPI::createProject(Qorm::ProjectData &project)
{
    return client()->createProject(project);
}

// The value of force is the caller's decision and is passed on as given; no default is applied in
// this layer.
bool QormAPI::deleteProject(Qorm::ProjectData &project, bool force)
{
    return client()->deleteProject(project, force);
}

bool QormAPI::deleteProjectContents(Qorm::ProjectData &project)
{
    return client()->deleteProjectContents(project);
}

bool QormAPI::createProjectFolder(Qorm::FolderData &folder)
{
    return client()->createProjectFolder(folder);
}

bool QormAPI::updateProjectFolder(Qorm::FolderData &folder)
{
    return client()->updateProjectFolder(folder);
}

bool QormAPI::deleteProjectFolder(Qorm::FolderData &folder)
{
    return client()->deleteProjectFolder(folder);
}

bool QormAPI::updateProjectEntry(Qorm::ProjectEntryData &entry)
{
    return client()->updateProjectEntry(entry);
}

bool QormAPI::deleteProjectEntry(Qorm::ProjectEntryData &entry)
{
    return client()->deleteProjectEntry(entry);
}

bool QormAPI::createProjectClipEntry(Qorm::ProjectClipEntryData &entry)
{
    return client()->createProjectClipEntry(entry);
}

Qorm::ProjectClipEntryData QormAPI::getProjectClipEntry(int id)
{
    return client()->getProjectClipEntry(id);
}

bool QormAPI::updateProjectClipEntry(Qorm::ProjectClipEntryData &entry)
{
    return client()->updateProjectClipEntry(entry);
}

bool QormAPI::deleteProjectClipEntry(Qorm::ProjectClipEntryData &entry)
{
    return client()->deleteProjectClipEntry(entry);
}

// The folder is an argument of its own and is not taken from the sequence record by this layer.
bool QormAPI::createSequence(Qorm::SequenceData &sequence, int folderId)
{
    return client()->createSequence(sequence, folderId);
}

Qorm::SequenceData QormAPI::cloneSequence(int id)
{
    return client()->cloneSequence(id);
}

Qorm::OwnerData QormAPI::getSequenceOwner(int id)
{
    return client()->getSequenceOwner(id);
}

QList<Qorm::SequenceEntryData> QormAPI::getSequenceEntries(int id)
{
    return client()->getSequenceEntries(id);
}

bool QormAPI::updateSequence(Qorm::SequenceData &sequence)
{
    return client()->updateSequence(sequence);
}

bool QormAPI::updateSequenceAaf(int id, const QByteArray &data)
{
    return client()->updateSequenceAaf(id, data);
}

bool QormAPI::deleteSequence(int id)
{
    return client()->deleteSequence(id);
}

bool QormAPI::deleteSequence(const Qorm::SequenceData &sequence)
{
    return client()->deleteSequence(sequence);
}

// The user is named explicitly and is not filled in from setUser(), so a caller that means the
// logged-in user must pass that name itself.
bool QormAPI::acquireSequence(const Qorm::SequenceData &sequence, const QString &user)
{
    return client()->acquireSequence(sequence, user);
}

// Takes no user, unlike acquireSequence(): only the sequence is handed to the client.
bool QormAPI::releaseSequence(const Qorm::SequenceData &sequence)
{
    return client()->releaseSequence(sequence);
}

// Selects by user instead of by sequence, so the caller needs no list of what that user holds.
bool QormAPI::releaseAllUserSequences(const QString &user)
{
    return client()->releaseAllUserSequences(user);
}

QList<Qorm::ProjectEntryData> QormAPI::getSequenceProjectEntries(int id)
{
    return client()->getSequenceProjectEntries(id);
}

bool QormAPI::createSequenceEntry(Qorm::SequenceEntryData &entry)
{
    return client()->createSequenceEntry(entry);
}

bool QormAPI::updateSequenceEntry(Qorm::SequenceEntryData &entry)
{
    return client()->updateSequenceEntry(entry);
}

bool QormAPI::updateUser(Qorm::UserData &user)
{
    return client()->updateUser(user);
}

Qorm::UserData QormAPI::getUser(int id)
{
    return client()->getUser(id);
}

Qorm::UserData QormAPI::getUser(const QString &userName)
{
    return client()->getUser(userName);
}

bool QormAPI::deleteUser(Qorm::UserData &user)
{
    return client()->deleteUser(user);
}

QStringList QormAPI::getAllUserNames()
{
    return client()->getAllUserNames();
}

Qorm::CustomMetaDataConfigurationData QormAPI::getCustomMetaDataConfiguration(int id, bool sort)
{
    return client()->getCustomMetaDataConfiguration(id, sort);
}

QList<Qorm::CustomMetaDataConfigurationData> QormAPI::getAllCustomMetaDataConfigurations()
{
    return client()->getAllCustomMetaDataConfigurations();
}

bool QormAPI::createCustomMetaDataField(Qorm::CustomMetaDataFieldData &field)
{
    return client()->createCustomMetaDataField(field);
}

Qorm::CustomMetaDataFieldData QormAPI::getCustomMetaDataField(int id)
{
    return client()->getCustomMetaDataField(id);
}

// The false is what limits the update to changed fields: a record with one changed value sends
// that value and not the rest.
bool QormAPI::updateCustomMetaDataField(Qorm::CustomMetaDataFieldData &field)
{
    return client()->updateCustomMetaDataField(field, false);
}

// The field is taken by value, so whatever the client does to it happens to a copy and the
// caller's record stays as it was, unlike in updateCustomMetaDataField().
bool QormAPI::deleteCustomMetaDataField(Qorm::CustomMetaDataFieldData field)
{
    return client()->deleteCustomMetaDataField(field);
}

QList<Qorm::CustomMetaDataFieldData> QormAPI::allCustomMetaDataFields()
{
    return client()->allCustomMetaDataFields();
}

// Narrows the list to one Extends value; the overload without an argument sets no such limit.
QList<Qorm::CustomMetaDataFieldData> QormAPI::allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Extends extends)
{
    return client()->allCustomMetaDataFields(extends);
}

Qorm::CustomMetaDataFieldData QormAPI::getCustomMetaDataFieldDataByKey(const QString &key)
{
    return client()->getCustomMetaDataFieldDataByKey(key);
}

bool QormAPI::createMetadataMapping(Qorm::MetadataMapping &mapping)
{
    return client()->createMetadataMapping(mapping);
}

Qorm::MetadataMapping QormAPI::getMetadataMapping(int id, bool validate)
{
    return client()->getMetadataMapping(id, validate);
}

Qorm::MetadataMapping QormAPI::getMetadataMapping(const QUuid &uuid, bool validate)
{
    return client()->getMetadataMapping(uuid, validate);
}

QList<Qorm::MetadataMapping> QormAPI::getAllMetadataMappings()
{
    return client()->getAllMetadataMappings();
}

// Both flags are plain bools passed on in this order, so swapped arguments compile without
// complaint.
QList<Qorm::MetadataMapping> QormAPI::getMetadataMappings(bool enabled, bool allowManualImport)
{
    return client()->getMetadataMappings(enabled, allowManualImport);
}

bool QormAPI::updateMetadataMapping(Qorm::MetadataMapping &mapping)
{
    return client()->updateMetadataMapping(mapping);
}

bool QormAPI::deleteMetadataMapping(const QUuid &uuid)
{
    return client()->deleteMetadataMapping(uuid);
}

bool QormAPI::deleteMetadataMapping(int id)
{
    return client()->deleteMetadataMapping(id);
}

// The fixed false values are the choices the header lists for media spaces. They are bare
// positional bools and their number differs between the three lookups, two here, one for the id
// and four for the name, so check the client's signature before changing or copying one.
Qorm::MediaSpaceData QormAPI::getMediaSpaceByUuid(const QUuid &uuid)
{
    return client()->getMediaSpaceByUuid(uuid, false, false);
}

Qorm::MediaSpaceData QormAPI::getMediaSpaceByID(const int &id)
{
    return client()->getMediaSpaceByID(id, false);
}

Qorm::MediaSpaceData QormAPI::getMediaSpaceByName(const QString &name)
{
    return client()->getMediaSpaceByName(name, false, false, false, false);
}

bool QormAPI::sendSystemMessage(const QString &key, const QVariant &value)
{
    return client()->sendSystemMessage(key, value);
}

bool QormAPI::sendSystemMessage(const SystemMessage &message)
{
    return client()->sendSystemMessage(message);
}

// The whole list goes to the client in one call with one result, so a false does not tell which of
// the messages failed.
bool QormAPI::sendSystemMessage(const QList<SystemMessage> &messages)
{
    return client()->sendSystemMessage(messages);
}

bool QormAPI::createSite(Qorm::SiteData &site)
{
    return client()->createSite(site);
}

bool QormAPI::updateSite(Qorm::SiteData &site)
{
    return client()->updateSite(site);
}

bool QormAPI::deleteSite(const Qorm::SiteData &site)
{
    return client()->deleteSite(site);
}

bool QormAPI::deleteSite(const int &id)
{
    return client()->deleteSite(id);
}

// The argument type alone chooses between the three deleteSite() forms: a record, a numeric id or
// a UUID.
bool QormAPI::deleteSite(const QUuid &uuid)
{
    return client()->deleteSite(uuid);
}

Qorm::SiteData QormAPI::getSite(const int &id)
{
    return client()->getSite(id);
}

Qorm::SiteData QormAPI::getSite(const QUuid &uuid)
{
    return client()->getSite(uuid);
}

Qorm::SiteData QormAPI::getSiteByName(const QString &label)
{
    return client()->getSiteByName(label);
}

QList<Qorm::SiteData> QormAPI::getAllSites()
{
    return client()->getAllSites();
}

// Takes no id: the client settles which site counts as the local one, so with a test replacement
// set the answer is that client's.
Qorm::SiteData QormAPI::getLocalSite()
{
    return client()->getLocalSite();
}
