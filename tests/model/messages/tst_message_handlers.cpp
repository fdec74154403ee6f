// The file and sequence message handlers: what each message asks of the live model, for
// well-formed values, missing keys and ids that are not numbers, and which handler answers.
#include "model/messages/FileMessageHandler.h"
#include "model/messages/LiveModelMessageActions.h"
#include "model/messages/MessageValues.h"
#include "model/messages/SequenceMessageHandler.h"

#include <QtTest>

using namespace Qorm;

namespace {

// Records every action as a line; files 1 and 2 belong to clip 100, file 3 to clip 200.
class RecordingActions : public LiveModelMessageActions
{
public:
    // The tests compare this list as a whole, so a missing, extra or repeated call fails a row,
    // and so does a call made in the wrong order.
    QStringList calls;
    // What haveRegister() answers. It has to be changed before the message is handled.
    bool registerExists = true;

    void refreshClip(int clipId) override { calls << QStringLiteral("refreshClip %1").arg(clipId); }
    void refreshClipAfterMessage(int clipId, const Media::Timecode &end) override
    {
        // An invalid timecode is written as "-", so a row can tell "no end was given" from a real
        // end. A valid one carries its rate, as in 01:00:00:00:25/1, which is the same form the
        // waypoint rows send in.
        calls << QStringLiteral("afterMessage %1 %2")
                     .arg(clipId)
                     .arg(end.isValid() ? end.toString(Media::Timecode::FormatWithRate) : QStringLiteral("-"));
    }
    void clipAdded(int clipId) override { calls << QStringLiteral("clipAdded %1").arg(clipId); }
    void clipRemoved(int clipId) override { calls << QStringLiteral("clipRemoved %1").arg(clipId); }
    void updateClipMetaData(int metaDataId, Field field, const QVariant &value) override
    {
        // The field is written as its number, so the expected lines depend on the numbering of
        // Field: renumbering it changes what the rows must say.
        calls << QStringLiteral("clipMetaData %1 %2 %3").arg(metaDataId).arg(field).arg(value.toString());
    }
    void updateAssetMetaData(int assetId, Field field, const QVariant &value) override
    {
        calls << QStringLiteral("assetMetaData %1 %2 %3").arg(assetId).arg(field).arg(value.toString());
    }
    void updateAssetCustomMetaData(int assetId, const QString &key, const QVariant &value) override
    {
        // Key and value go in through one arg() call, so a key that itself held a "%3" would not
        // be filled in a second time. An empty key and an invalid value still leave their
        // separating spaces in the line.
        calls << QStringLiteral("assetCustom %1 %2 %3").arg(assetId).arg(key, value.toString());
    }
    void updateClipCaptureMetaData(int captureId, Field field, const QVariant &value) override
    {
        calls << QStringLiteral("captureMetaData %1 %2 %3").arg(captureId).arg(field).arg(value.toString());
    }
    void refreshAsset(int assetId) override { calls << QStringLiteral("refreshAsset %1").arg(assetId); }
    int clipIdForFile(int fileId) override
    {
        // Two files share a clip so that a handler which refreshes once per file, and not once per
        // clip, is noticed. A file outside the map, such as 4, gives -1, which stands for no clip.
        static const QMap<int, int> clips {{1, 100}, {2, 100}, {3, 200}};
        return clips.value(fileId, -1);
    }
    bool haveRegister() const override { return registerExists; }
    void refreshSequence(int sequenceId) override { calls << QStringLiteral("refreshSequence %1").arg(sequenceId); }
    void refreshSequenceLock(int sequenceId, const QString &owner) override
    {
        // The quotes make an empty owner visible: a release is recorded as sequenceOwner 9 ''.
        calls << QStringLiteral("sequenceOwner %1 '%2'").arg(sequenceId).arg(owner);
    }
};

// Builds a message value in place. A key given twice keeps its last value, because insert()
// replaces.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap result;
    for (const auto &entry : entries)
        result.insert(entry.first, entry.second);
    return result;
}

} // namespace

// QtTest runs each private slot as a test, and runs one that has a partner ending in _data once
// for each row the partner adds.
class TestMessageHandlers : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void sequenceMessagesWithoutRegister_data();
    void sequenceMessagesWithoutRegister();
    void filesMessageNames_data();
    void filesMessageNames();
    void handlersNameTheBusInterface();
};

void TestMessageHandlers::messages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("fileAnswer");
    QTest::addColumn<bool>("sequenceAnswer");
    // In call order, except where a set of clips is refreshed (sorted then).
    QTest::addColumn<QStringList>("calls");

    // An invalid QVariant, for a message that arrives without a value.
    const QVariant missing;
    // Converts to the number 0 with the conversion marked as failed. The rows using it show which
    // messages check for that and which pass the 0 on.
    const QVariant text = QStringLiteral("abc");
    const QString tc = QStringLiteral("01:00:00:00:25/1");
    // Adds a row for the file handler and expects the sequence handler to decline the same
    // message. The answer says whether the name was taken, not whether anything was done, so rows
    // with unusable values still expect true.
    const auto file
        = [](const char *row, const char *name, const QVariant &value, const QStringList &calls, bool answer = true) {
              QTest::newRow(row) << QString::fromLatin1(name) << value << answer << false << calls;
          };
    // The mirror of the lambda above: the sequence handler answers and the file handler must
    // decline.
    const auto sequence = [](const char *row, const char *name, const QVariant &value, const QStringList &calls) {
        QTest::newRow(row) << QString::fromLatin1(name) << value << false << true << calls;
    };

    // One message makes two calls in this order, and the second has no end timecode because the
    // message carries none.
    file("refresh:clip", "refresh:clip", 5, {"refreshClip 5", "afterMessage 5 -"});
    file("refresh:clip, text id", "refresh:clip", "5", {"refreshClip 5", "afterMessage 5 -"});
    file("refresh:clip, missing", "refresh:clip", missing, {});
    file("refresh:clip, not a number", "refresh:clip", text, {});
    // 0 is no usable clip id here, so it is treated like a missing value and not passed on.
    file("refresh:clip, 0", "refresh:clip", 0, {});
    file("refresh:clip, a map", "refresh:clip", map({{"clip_id", 5}}), {});

    // Each element is judged by itself: 5, the text "6" and 7 are used, while 0, -2 and the map
    // are skipped without stopping the rest. Both calls for one clip come before those for the
    // next.
    file("refresh:clip:list", "refresh:clip:list", QVariantList {5, "6", 0, -2, map({{"a", 1}}), 7},
        {"refreshClip 5", "afterMessage 5 -", "refreshClip 6", "afterMessage 6 -", "refreshClip 7",
            "afterMessage 7 -"});
    file("refresh:clip:list, missing", "refresh:clip:list", missing, {});
    file("refresh:clip:list, not a number", "refresh:clip:list", QVariantList {text}, {});

    file("asset:added", "asset:added", map({{"clip_id", 5}}), {"clipAdded 5"});
    // Only clip_id is read; an asset_id in the map does not take its place.
    file("asset:added, missing", "asset:added", map({{"asset_id", 5}}), {});
    file("asset:added, not a number", "asset:added", map({{"clip_id", text}}), {});
    file("asset:added, not a map", "asset:added", 5, {});

    // The register ignores ids it does not know, so this one passes whatever it reads.
    file("asset:deleted", "asset:deleted", map({{"clip_id", 5}}), {"clipRemoved 5"});
    // The key has to be present for a call to go out. Text under the key is let through as 0, as
    // the next row shows.
    file("asset:deleted, missing", "asset:deleted", map({}), {});
    file("asset:deleted, not a number", "asset:deleted", map({{"clip_id", text}}), {"clipRemoved 0"});

    file("clip:added", "clip:added", 5, {"clipAdded 5"});
    file("clip:added, missing", "clip:added", missing, {});
    file("clip:added, not a number", "clip:added", text, {});
    file("clip:removed", "clip:removed", 5, {"clipRemoved 5"});
    file("clip:removed, missing", "clip:removed", missing, {});
    // Unlike asset:deleted, this message drops text instead of removing clip 0.
    file("clip:removed, not a number", "clip:removed", text, {});

    // Parent clips are only refreshed: there is no afterMessage call, and the 0 is left out.
    file("parent clips", "ingest:capture:parent_clips", QVariantList {3, 4, 0}, {"refreshClip 3", "refreshClip 4"});
    file("parent clips, missing", "ingest:capture:parent_clips", missing, {});
    file("parent clips, not a number", "ingest:capture:parent_clips", QVariantList {text}, {});

    // The second number is the Field the name is read as: clipname gives 33, scene 34 and take 35
    // in these rows.
    file("clip metadata", "clip:metadata:updated",
        map({{"metadata_id", 7}, {"field_name", "clipname"}, {"field_value", "A"}}), {"clipMetaData 7 33 A"});
    file("clip metadata, missing field", "clip:metadata:updated", map({{"metadata_id", 7}, {"field_value", "A"}}), {});
    file("clip metadata, unknown field", "clip:metadata:updated",
        map({{"metadata_id", 7}, {"field_name", "colour"}, {"field_value", "A"}}), {});
    // The field name decides whether a call is made, not the id. A missing or unknown name stops
    // the update, while a missing or non-numeric id goes out as 0.
    file("clip metadata, missing id", "clip:metadata:updated", map({{"field_name", "scene"}, {"field_value", "S"}}),
        {"clipMetaData 0 34 S"});
    file("clip metadata, not a number", "clip:metadata:updated",
        map({{"metadata_id", text}, {"field_name", "take"}, {"field_value", "2"}}), {"clipMetaData 0 35 2"});

    // The names comment and keywords both lead to field 39, as this row and the last of the group
    // show, so the receiver cannot tell them apart by field.
    file("asset metadata", "asset:metadata:updated",
        map({{"asset_id", 7}, {"field_name", "comment"}, {"field_value", "c"}}), {"assetMetaData 7 39 c"});
    file("asset metadata, thumbnail id", "asset:metadata:updated",
        map({{"asset_id", 7}, {"field_name", "thumbnail_id"}, {"field_value", "t"}}), {"assetMetaData 7 40 t"});
    // A thumbnail path is known as a name but asks for nothing, in contrast to thumbnail_id above.
    // The name custom is passed over in the same way, since custom values have their own message.
    file("asset metadata, thumbnail path", "asset:metadata:updated",
        map({{"asset_id", 7}, {"field_name", "thumbnail_path"}, {"field_value", "/p"}}), {});
    file("asset metadata, custom", "asset:metadata:updated",
        map({{"asset_id", 7}, {"field_name", "custom"}, {"field_value", "x"}}), {});
    file("asset metadata, missing field", "asset:metadata:updated", map({{"asset_id", 7}}), {});
    file("asset metadata, not a number", "asset:metadata:updated",
        map({{"asset_id", text}, {"field_name", "keywords"}, {"field_value", "k"}}), {"assetMetaData 0 39 k"});

    file("asset custom", "asset:metadata:custom:updated",
        map({{"asset_id", 7}, {"field_name", "field_3"}, {"field_value", 1}}), {"assetCustom 7 field_3 1"});
    // Custom keys are not looked up in a list, so even a missing name goes out as an empty key
    // with an empty value. That is why the expected line ends in two spaces.
    file("asset custom, missing field", "asset:metadata:custom:updated", map({{"asset_id", 7}}), {"assetCustom 7  "});
    file("asset custom, not a number", "asset:metadata:custom:updated",
        map({{"asset_id", text}, {"field_name", "field_3"}, {"field_value", 1}}), {"assetCustom 0 field_3 1"});

    file("capture", "clip:capture:updated", map({{"capture_id", 8}, {"field_name", "tape"}, {"field_value", "T"}}),
        {"captureMetaData 8 31 T"});
    file("capture, missing field", "clip:capture:updated", map({{"capture_id", 8}, {"field_value", "T"}}), {});
    // As with the other metadata messages, text in place of the id becomes 0 and the update is
    // still sent.
    file("capture, not a number", "clip:capture:updated",
        map({{"capture_id", text}, {"field_name", "project"}, {"field_value", "P"}}), {"captureMetaData 0 28 P"});

    // Three files give two refreshes, because files 1 and 2 both lead to clip 100.
    file("files restored", "files:restored:media", QVariantList {1, 2, 3}, {"refreshClip 100", "refreshClip 200"});
    // The text "3" is read as file 3 and leads to clip 200. File 4 has no clip, so its -1 must not
    // reach refreshClip.
    file("files archived, text ids", "files:archived:x", QVariantList {"3", "4"}, {"refreshClip 200"});
    file("files backup removed, no clip", "files:backup_removed:x", QVariantList {4}, {});
    file("files, missing", "files:restored:media", missing, {});
    file("files, not a number", "files:restored:media", QVariantList {text}, {});
    // A files name with the wrong number of parts is still answered with true, although nothing is
    // done. Only an unknown action in a well-formed name is declined, as the "unknown action" row
    // expects.
    file("files, two parts", "files:restored", QVariantList {1}, {});
    file("files, four parts", "files:restored:a:b", QVariantList {1}, {});
    file("files, unknown action", "files:moved:media", QVariantList {1}, {}, false);

    // These ids are clip ids already, so no file lookup takes place. The nested list and the 0 are
    // skipped, and the text "6" is used.
    file("clips restored", "clips:restored:list", QVariantList {5, "6", QVariantList {1}, 0},
        {"refreshClip 5", "refreshClip 6"});
    file("clips restored, missing", "clips:restored:list", missing, {});
    file("clips restored, not a number", "clips:restored:list", QVariantList {text}, {});

    // A waypoint hands its timecode to each clip as the new end, without the separate refreshClip
    // call that refresh:clip makes.
    file("waypoint", "recording:waypoint", map({{"clips", QVariantList {5, 6}}, {"timecode", tc}}),
        {"afterMessage 5 " + tc, "afterMessage 6 " + tc});
    file("waypoint, missing clips", "recording:waypoint", map({{"timecode", tc}}), {});
    // Without a readable timecode the clips are still told, with an invalid end, so the recorded
    // line shows "-".
    file("waypoint, missing timecode", "recording:waypoint", map({{"clips", QVariantList {5}}}), {"afterMessage 5 -"});
    file("waypoint, bad timecode", "recording:waypoint", map({{"clips", QVariantList {5}}, {"timecode", "soon"}}),
        {"afterMessage 5 -"});
    // Clip ids are not checked here: text becomes clip 0, where refresh:clip:list would have
    // skipped it.
    file("waypoint, not a number", "recording:waypoint", map({{"clips", QVariantList {text}}, {"timecode", tc}}),
        {"afterMessage 0 " + tc});

    file("proxy created", "proxy:created", map({{"clip_id", 5}}), {"refreshClip 5"});
    file("proxy created, missing", "proxy:created", map({}), {});
    file("proxy created, not a number", "proxy:created", map({{"clip_id", text}}), {});

    file("refresh asset", "refresh:asset", 7, {"refreshAsset 7"});
    // The asset id is passed on unchecked, so a missing value and text both arrive as 0.
    file("refresh asset, missing", "refresh:asset", missing, {"refreshAsset 0"});
    file("refresh asset, not a number", "refresh:asset", text, {"refreshAsset 0"});

    sequence("sequence refresh", "sequence:refresh", map({{"sequence_id", 9}}), {"refreshSequence 9"});
    sequence("sequence refresh, missing", "sequence:refresh", map({}), {});
    sequence("sequence refresh, not a number", "sequence:refresh", map({{"sequence_id", text}}), {});
    sequence(
        "sequence lock", "sequence:lock", map({{"sequence_id", 9}, {"owner_name", "ann"}}), {"sequenceOwner 9 'ann'"});
    sequence("sequence lock, missing", "sequence:lock", map({{"owner_name", "ann"}}), {});
    sequence("sequence lock, not a number", "sequence:lock", map({{"sequence_id", text}, {"owner_name", "ann"}}), {});
    // A release is an owner change to the empty name and goes through the same action as a lock.
    sequence("sequence release", "sequence:release", map({{"sequence_id", 9}}), {"sequenceOwner 9 ''"});
    sequence("sequence release, missing", "sequence:release", missing, {});
    sequence("sequence release, not a number", "sequence:release", map({{"sequence_id", text}}), {});

    // Both handlers must decline a name that neither knows.
    QTest::newRow("unknown name") << "clip:renamed" << QVariant(5) << false << false << QStringList();
    QTest::newRow("names are case-sensitive") << "Refresh:Clip" << QVariant(5) << false << false << QStringList();
    QTest::newRow("empty name") << "" << QVariant() << false << false << QStringList();
}

void TestMessageHandlers::messages()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, fileAnswer);
    QFETCH(bool, sequenceAnswer);
    QFETCH(QStringList, calls);

    // Both handlers share one recorder, so a call made by the handler that should have stayed out
    // also lands in the list and fails the comparison.
    auto actions = std::make_shared<RecordingActions>();
    FileMessageHandler files(actions, nullptr);
    SequenceMessageHandler sequences(actions, nullptr);

    QCOMPARE(files.handleMessage(name, value), fileAnswer);
    QCOMPARE(sequences.handleMessage(name, value), sequenceAnswer);
    QStringList recorded = actions->calls;
    // The order in which a set of clips is refreshed is not fixed. Sorting is by text, so the
    // expected lists must be in text order too: "refreshClip 100" comes before "refreshClip 200".
    if (name.startsWith(QLatin1String("files:")))
        recorded.sort();
    QCOMPARE(recorded, calls);
}

void TestMessageHandlers::sequenceMessagesWithoutRegister_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("refresh") << "sequence:refresh";
    QTest::newRow("lock") << "sequence:lock";
    QTest::newRow("release") << "sequence:release";
}

void TestMessageHandlers::sequenceMessagesWithoutRegister()
{
    QFETCH(QString, name);
    auto actions = std::make_shared<RecordingActions>();
    actions->registerExists = false;
    SequenceMessageHandler sequences(actions, nullptr);
    // The message counts as handled even though there is no register to act on. One value serves
    // all three names, since it has both the id and the owner.
    QVERIFY(sequences.handleMessage(name, map({{"sequence_id", 9}, {"owner_name", "ann"}})));
    QVERIFY(actions->calls.isEmpty());
}

void TestMessageHandlers::filesMessageNames_data()
{
    QTest::addColumn<QString>("name");
    // The form travels as an int, so the enum needs no metatype declaration to be a column.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("action");

    using Name = MessageValues::FilesMessageName;
    QTest::newRow("restored") << "files:restored:x" << int(Name::Known) << "restored";
    // Splitting at the colons gives files, archived and x once the empty parts are gone, which
    // makes the three parts a known name needs.
    QTest::newRow("empty parts dropped") << "files::archived::x:" << int(Name::Known) << "archived";
    QTest::newRow("backup removed") << "files:backup_removed:x" << int(Name::Known) << "backup_removed";
    // An unknown action is still reported, whereas a malformed name leaves the action empty.
    QTest::newRow("unknown action") << "files:gone:x" << int(Name::Unknown) << "gone";
    QTest::newRow("action case") << "files:Restored:x" << int(Name::Unknown) << "Restored";
    QTest::newRow("two parts") << "files:restored" << int(Name::Malformed) << "";
    QTest::newRow("one part") << "files:" << int(Name::Malformed) << "";
}

void TestMessageHandlers::filesMessageNames()
{
    QFETCH(QString, name);
    QFETCH(int, form);
    QFETCH(QString, action);
    const MessageValues::FilesMessageName read = MessageValues::readFilesMessageName(name);
    QCOMPARE(int(read.form), form);
    QCOMPARE(read.action, action);
}

void TestMessageHandlers::handlersNameTheBusInterface()
{
    auto actions = std::make_shared<RecordingActions>();
    FileMessageHandler files(actions, nullptr);
    QObject *object = &files;
    // The cast through QObject finds the interface only if the class names it in Q_INTERFACES;
    // otherwise it gives null. The static cast supplies the pointer it must equal, since the
    // interface part can lie at another address than the QObject part.
    QCOMPARE(
        qobject_cast<SystemMessageHandlerInterface *>(object), static_cast<SystemMessageHandlerInterface *>(&files));
    // The raw form is not used.
    QVERIFY(!files.handleRawMessage(QByteArrayLiteral("{}")));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMessageHandlers)
#include "tst_message_handlers.moc"
