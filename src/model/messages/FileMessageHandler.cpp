/*
 * Reads announcements by message name and turns each into calls on the shared actions object.
 * handleMessage walks one chain of names, takes ids, field names and values out of the QVariant,
 * filters them and calls the matching action. Names starting with "files:" go to
 * handleFilesMessage, which first looks up the clips behind the files. No state is kept here
 * between messages. The result says whether the name was recognised, not whether anything was
 * done: a known name with an unusable id still gives true.
 */
#include "FileMessageHandler.h"

#include "LibraryLogging.h"
#include "LiveModelMessageActions.h"
#include "MessageValues.h"

#include "database/core/DatabaseUtil.h"
#include "services/messages/SystemMessageHandler.h"

#include <QSet>

namespace Qorm {

namespace {

using Database::Util::isValidDatabaseID;

const QString gClipId = QStringLiteral("clip_id");
const QString gFieldName = QStringLiteral("field_name");
const QString gFieldValue = QStringLiteral("field_value");

// A value that holds no map converts to an empty one, so a missing name comes out as an empty
// string rather than an error.
QString fieldName(const QVariant &value)
{
    return value.toMap().value(gFieldName).toString();
}

// Without the key this is an invalid QVariant, which the callers below pass on unchecked as the
// new value.
QVariant fieldValue(const QVariant &value)
{
    return value.toMap().value(gFieldValue);
}

} // namespace

FileMessageHandler::FileMessageHandler(QObject *parent)
    : FileMessageHandler(std::make_shared<RegisterMessageActions>(), SystemMessageHandler::instance(), parent)
{
}

FileMessageHandler::FileMessageHandler(
    std::shared_ptr<LiveModelMessageActions> actions, SystemMessageHandler *bus, QObject *parent)
    : LiveModelMessageHandler(std::move(actions), bus, parent)
{
}

// Names are compared exactly and case-sensitively, except for the "files:" prefix. A branch that
// matches but finds nothing usable falls through to the final true.
bool FileMessageHandler::handleMessage(const QString &name, const QVariant &value)
{
    LiveModelMessageActions &act = actions();
    if (name == QLatin1String("refresh:clip")) {
        const int id = MessageValues::id(value);
        if (isValidDatabaseID(id)) {
            act.refreshClip(id);
            // The message brings no end timecode, so a default one is passed. This second call is
            // the one that makes the clip emit its file change; refreshClip alone is not relied on
            // for that.
            act.refreshClipAfterMessage(id, {});
        }
    } else if (name == QLatin1String("refresh:clip:list")) {
        for (const int id : MessageValues::allIds(value)) {
            if (isValidDatabaseID(id)) {
                act.refreshClip(id);
                act.refreshClipAfterMessage(id, {});
            }
        }
    } else if (name == QLatin1String("asset:added")) {
        // Reading the id before testing for the key does no harm: it is used only once both checks
        // have passed.
        const int id = MessageValues::unsignedId(value.toMap().value(gClipId));
        if (MessageValues::hasKey(value, gClipId) && isValidDatabaseID(id))
            act.clipAdded(id);
    } else if (name == QLatin1String("asset:deleted")) {
        // The register ignores ids it does not know.
        if (MessageValues::hasKey(value, gClipId))
            act.clipRemoved(MessageValues::unsignedId(value.toMap().value(gClipId)));
    } else if (name == QLatin1String("clip:added")) {
        // The id is read from the message value itself, not from a clip_id entry as for
        // asset:added, yet both names end in the same action.
        const int id = MessageValues::id(value);
        if (isValidDatabaseID(id))
            act.clipAdded(id);
    } else if (name == QLatin1String("clip:removed")) {
        const int id = MessageValues::id(value);
        if (isValidDatabaseID(id))
            act.clipRemoved(id);
    } else if (name == QLatin1String("ingest:capture:parent_clips")) {
        qCDebug(lcLibrary) << name << value;
        // These clips are only reloaded; unlike refresh:clip:list, no refreshClipAfterMessage
        // follows.
        for (const int id : MessageValues::allIds(value)) {
            if (isValidDatabaseID(id))
                act.refreshClip(id);
        }
    } else if (name == QLatin1String("clip:metadata:updated")) {
        qCDebug(lcLibrary) << "FileMessageHandler::handleMessage:" << name << value;
        // A key without a matching Field gives FieldNone, and the message is then dropped but
        // still counts as handled.
        const Field field = messageKeyToField(fieldName(value));
        if (field != FieldNone)
            act.updateClipMetaData(
                MessageValues::mapId(value, QStringLiteral("metadata_id")), field, fieldValue(value));
    } else if (name == QLatin1String("asset:metadata:updated")) {
        QString key = fieldName(value);
        // The message's key is renamed before the lookup, so thumbnail_id is looked up as the
        // field key "thumbnail".
        if (key == QLatin1String("thumbnail_id"))
            key = QStringLiteral("thumbnail");
        // thumbnail_path skips the lookup and is dropped. FieldCustom is dropped too, because a
        // Field alone does not say which custom key changed; asset:metadata:custom:updated carries
        // that key.
        const Field field = key == QLatin1String("thumbnail_path") ? FieldNone : messageKeyToField(key);
        if (field != FieldNone && field != FieldCustom)
            act.updateAssetMetaData(MessageValues::mapId(value, QStringLiteral("asset_id")), field, fieldValue(value));
    } else if (name == QLatin1String("asset:metadata:custom:updated")) {
        qCDebug(lcLibrary) << "FileMessageHandler::handleMessage:" << name << value;
        // Custom values are addressed by their key string, so the name goes on as it is, without a
        // Field lookup.
        act.updateAssetCustomMetaData(
            MessageValues::mapId(value, QStringLiteral("asset_id")), fieldName(value), fieldValue(value));
    } else if (name == QLatin1String("clip:capture:updated")) {
        qCDebug(lcLibrary) << "FileMessageHandler::handleMessage:" << name << value;
        const Field field = messageKeyToField(fieldName(value));
        if (field != FieldNone)
            act.updateClipCaptureMetaData(
                MessageValues::mapId(value, QStringLiteral("capture_id")), field, fieldValue(value));
    } else if (name.startsWith(QLatin1String("files:"))) {
        // Starts as true because handleFilesMessage only ever clears it, and only for a form it
        // does not know.
        bool handled = true;
        handleFilesMessage(name, value, handled);
        return handled;
    } else if (name == QLatin1String("clips:restored:list")) {
        qCDebug(lcLibrary) << "FileMessageHandler::handleMessage:" << name << value;
        // An empty list only logs a warning: the loop below then has nothing to do.
        const QList<int> ids = MessageValues::convertibleIds(value);
        if (ids.isEmpty())
            qCWarning(lcLibrary) << "FileMessageHandler::handleMessage: clips:restored:list - no clips";
        for (const int id : ids) {
            if (id > 0)
                act.refreshClip(id);
        }
    } else if (name == QLatin1String("recording:waypoint")) {
        if (MessageValues::hasKey(value, QStringLiteral("clips"))) {
            const QVariantMap map = value.toMap();
            // Read once and applied to every clip in the message, as they share the one waypoint.
            const Media::Timecode end = MessageValues::waypointTimecode(map.value(QStringLiteral("timecode")));
            for (const int id : MessageValues::convertibleIds(map.value(QStringLiteral("clips"))))
                act.refreshClipAfterMessage(id, end);
        }
    } else if (name == QLatin1String("proxy:created")) {
        // Clip id from the message's map; it is used only when the key is present and the id is
        // valid.
        const int id = MessageValues::mapId(value, gClipId);
        if (MessageValues::hasKey(value, gClipId) && isValidDatabaseID(id))
            act.refreshClip(id);
    } else if (name == QLatin1String("refresh:asset")) {
        act.refreshAsset(MessageValues::id(value));
    } else {
        return false;
    }
    return true;
}

void FileMessageHandler::handleFilesMessage(const QString &name, const QVariant &value, bool &handled)
{
    qCDebug(lcLibrary) << "FileMessageHandler::handleMessage:" << name << value;
    // The name is judged before the value is read, so a name that cannot be used costs no file
    // lookups.
    const MessageValues::FilesMessageName files = MessageValues::readFilesMessageName(name);
    if (files.form == MessageValues::FilesMessageName::Malformed) {
        qCWarning(lcLibrary) << "FileMessageHandler::handleMessage: unexpected flags" << name;
        // handled stays true here: the message belongs to this handler even though nothing can be
        // done with it.
        return;
    }
    if (files.form == MessageValues::FilesMessageName::Unknown) {
        qCWarning(lcLibrary) << " - unknown message:" << name;
        handled = false;
        return;
    }
    const QList<int> fileIds = MessageValues::convertibleIds(value);
    if (fileIds.isEmpty()) {
        qCWarning(lcLibrary) << "FileMessageHandler::handleMessage:" << files.action << " - no files";
        return;
    }
    // Several files of one clip refresh it once.
    QSet<int> clipIds;
    // For example, files 11, 12 and 13 with clips 5, 5 and 0 leave the set {5, 0}; the loop below
    // skips 0 and refreshes clip 5 once.
    for (const int fileId : fileIds)
        clipIds.insert(actions().clipIdForFile(fileId));
    // qAsConst keeps the range-for from detaching the set. The order of a QSet is unspecified, so
    // nothing may depend on which clip is refreshed first.
    for (const int clipId : qAsConst(clipIds)) {
        if (clipId > 0)
            actions().refreshClip(clipId);
    }
}

} // namespace Qorm
