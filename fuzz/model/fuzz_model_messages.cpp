// Feeds fuzzed bus messages to the file and sequence message handlers and to their value
// readers directly. The handlers act through a fake that checks every id they pass on: the live
// model is only ever asked about valid ids, except where the register itself sorts ids out.
#include "FuzzSupport.h"
#include "model/messages/FileMessageHandler.h"
#include "model/messages/LiveModelMessageActions.h"
#include "model/messages/MessageValues.h"
#include "model/messages/SequenceMessageHandler.h"
#include "services/messages/SystemMessageHandler.h"

#include <QByteArray>
#include <QVariantMap>

#include <cstdint>
#include <memory>

namespace {

using namespace Qorm;

class CheckingActions : public LiveModelMessageActions
{
public:
    void refreshClip(int clipId) override { check(clipId > 0); }
    void refreshClipAfterMessage(int, const Media::Timecode &) override { }
    void clipAdded(int clipId) override { check(clipId > 0); }
    void clipRemoved(int) override { }
    void updateClipMetaData(int, Field field, const QVariant &) override { check(field != FieldNone); }
    void updateAssetMetaData(int, Field field, const QVariant &) override
    {
        check(field != FieldNone && field != FieldCustom);
    }
    void updateAssetCustomMetaData(int, const QString &, const QVariant &) override { }
    void updateClipCaptureMetaData(int, Field field, const QVariant &) override { check(field != FieldNone); }
    void refreshAsset(int) override { }
    // Every file belongs to a clip of its own number, so the set of clips follows the files.
    int clipIdForFile(int fileId) override { return fileId; }
    bool haveRegister() const override { return true; }
    void refreshSequence(int sequenceId) override { check(sequenceId > 0); }
    void refreshSequenceLock(int sequenceId, const QString &) override { check(sequenceId > 0); }
};

void readValue(const QVariant &value)
{
    MessageValues::id(value);
    MessageValues::unsignedId(value);
    const QList<int> some = MessageValues::convertibleIds(value);
    const QList<int> all = MessageValues::allIds(value);
    // Every element gives an id to the strict reader; the lenient one passes some over.
    check(some.size() <= all.size());
    for (const QString &key : value.toMap().keys()) {
        MessageValues::mapId(value, key);
        check(MessageValues::hasKey(value, key));
    }
    MessageValues::waypointTimecode(value);
    MessageValues::waypointTimecode(value.toMap().value(QStringLiteral("timecode")));
}

void readName(const QString &name)
{
    const MessageValues::FilesMessageName files = MessageValues::readFilesMessageName(name);
    if (files.form == MessageValues::FilesMessageName::Known)
        check(files.action == QLatin1String("archived") || files.action == QLatin1String("restored")
            || files.action == QLatin1String("backup_removed"));
    if (files.form == MessageValues::FilesMessageName::Malformed)
        check(files.action.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    static const auto actions = std::make_shared<CheckingActions>();
    static FileMessageHandler files(actions, nullptr);
    static SequenceMessageHandler sequences(actions, nullptr);

    const SystemMessage message = SystemMessageHandler::messageFromJSON(bytes);
    if (message.isValid()) {
        readName(message.key());
        readValue(message.value());
        const bool fileAnswer = files.handleMessage(message.key(), message.value());
        const bool sequenceAnswer = sequences.handleMessage(message.key(), message.value());
        // No name belongs to both handlers.
        check(!(fileAnswer && sequenceAnswer));
    }
    // The bytes as a name of their own, without a value.
    const QString name = QString::fromUtf8(bytes);
    readName(name);
    files.handleMessage(name, QVariant());
    sequences.handleMessage(name, QVariant());
    return 0;
}
