// The undoable marker commands over an in-memory marker list: what each asks of the list, what
// it announces and in which order, which commands are refused, and how time moves merge.
#include "markers/MemoryMarkerList.h"

#include "model/markers/QormCmdAddSequenceMarker.h"
#include "model/markers/QormCmdRemoveSequenceMarker.h"
#include "model/markers/QormCmdUpdateSequenceMarker.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Markers::MarkerListEntry;
using Markers::MemoryMarkerList;

namespace {

// Shared by every timecode here, so that comparisons never mix frame rates.
const Media::FrameRate rate25(25, 1, false);

// "10:00:00:00" at 25 fps.
Media::Timecode tc(const QString &text)
{
    // The text must have all four fields, as at() doesn't allow an index past the end. A field
    // that isn't a number would silently become 0.
    const QStringList parts = text.split(QLatin1Char(':'));
    return Media::Timecode(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), rate25);
}

// The marker announcements of the signal hub, in the order they came: "added 3", "removed 3", ...
class Announcements
{
public:
    // A spy counts one signal and can't tell how its signal fell in relation to the others. The
    // connections made here write all three into one list, which gives the order across signals.
    Announcements()
        : m_added(QormSignals::instance(), &QormSignals::signalMarkerAdded)
        , m_removed(QormSignals::instance(), &QormSignals::signalMarkerRemoved)
        , m_updated(QormSignals::instance(), &QormSignals::signalMarkerUpdated)
    {
        // Makes one slot per kind of signal. The slot keeps the bare pointer it is given, which is
        // fine for the string literals passed below as they last for the whole program.
        const auto note = [this](const char *what) {
            return [this, what](int id) { m_order.append(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(id)); };
        };
        // With m_context as receiver the connections end when this object is destroyed, so
        // resetting it in cleanup() stops the recording.
        QObject::connect(QormSignals::instance(), &QormSignals::signalMarkerAdded, &m_context, note("added"));
        QObject::connect(QormSignals::instance(), &QormSignals::signalMarkerRemoved, &m_context, note("removed"));
        QObject::connect(QormSignals::instance(), &QormSignals::signalMarkerUpdated, &m_context, note("updated"));
    }

    // What came since the last take; each spy agrees with the order.
    QStringList take()
    {
        // The copy is taken before the list is cleared, and the next call then starts from
        // nothing. Tests also call take() just to discard what their set-up announced.
        const QStringList order = m_order;
        int added = 0, removed = 0, updated = 0;
        for (const QString &line : order) {
            added += line.startsWith(QLatin1String("added"));
            removed += line.startsWith(QLatin1String("removed"));
            updated += line.startsWith(QLatin1String("updated"));
        }
        // QVERIFY can't be used here because it returns without a value on failure. The direct
        // call records the failure, and the function still goes on to return its list.
        QTest::qVerify(m_added.count() == added && m_removed.count() == removed && m_updated.count() == updated,
            "spies agree with the order", "", __FILE__, __LINE__);
        m_order.clear();
        m_added.clear();
        m_removed.clear();
        m_updated.clear();
        return order;
    }

private:
    QObject m_context;
    QSignalSpy m_added;
    QSignalSpy m_removed;
    QSignalSpy m_updated;
    QStringList m_order;
};

// Must produce the same text as the slots in Announcements, for example "added 3", since the tests
// compare the two as strings.
QString line(const char *what, int id)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(id);
}

// The marker the tests start from.
MarkerListEntry fixtureMarker(const QString &time = QStringLiteral("10:00:05:00"))
{
    // The custom value is there to show that custom data survives being removed, added back or
    // updated: it reappears as "camera=A" in summary().
    MarkerListEntry marker(tc(time), QStringLiteral("Goal"), QColor(Qt::blue));
    marker.setCustomData(QStringLiteral("camera"), QStringLiteral("A"));
    return marker;
}

// What a user sees of a marker, to compare markers with.
QString summary(const MarkerListEntry &marker)
{
    // The fixture reads "10:00:05:00|#0000ff|Goal|camera=A". Local id, record id, name and
    // thumbnail are left out, so tests that care about those check them separately. The map is
    // walked in key order, which keeps the text stable.
    QStringList custom;
    const QMap<QString, QVariant> values = marker.customData();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        custom.append(it.key() + QLatin1Char('=') + it.value().toString());
    return QStringList {marker.time.toString(Media::Timecode::FormatColon), marker.color.name(), marker.comment,
        custom.join(QLatin1Char(','))}
        .join(QLatin1Char('|'));
}

// The setter calls of the list, as "setColor 3 #ff0000".
QStringList writes(const MemoryMarkerList &list)
{
    // Timecodes and colours are taken out of the variant by type and formatted as in summary(), so
    // expected texts can be written by hand, such as "setTimecode 3 10:00:05:00". Other values use
    // the variant's own text.
    QStringList result;
    for (const MemoryMarkerList::Call &call : list.calls()) {
        QString value = call.value.toString();
        if (call.operation == QLatin1String("setTimecode"))
            value = call.value.value<Media::Timecode>().toString(Media::Timecode::FormatColon);
        else if (call.operation == QLatin1String("setColor"))
            value = call.value.value<QColor>().name();
        result.append(QStringLiteral("%1 %2 %3").arg(call.operation).arg(call.id).arg(value));
    }
    return result;
}

// Lets one data table run the same test over several kinds of command.
enum Form { Update, Remove, Add };

// An update sets time, colour and comment: args hold them as texts, empty for the fixture's.
QormCmd *makeCommand(Form form, int id, const QStringList &args = QStringList())
{
    // A default applies only where the list is too short. A text that is present but empty is used
    // as it is, so {"10:00:05:00", "#0000ff", ""} asks for an empty comment. An add uses just the
    // time and ignores the id. The caller owns the command until it is pushed.
    switch (form) {
    case Update:
        return new QormCmdUpdateSequenceMarker(id, tc(args.value(0, QStringLiteral("10:00:05:00"))),
            QColor(args.value(1, QStringLiteral("#0000ff"))), args.value(2, QStringLiteral("Goal")));
    case Remove:
        return new QormCmdRemoveSequenceMarker(id);
    case Add:
        return new QormCmdAddSequenceMarker(fixtureMarker(args.value(0, QStringLiteral("10:00:20:00"))));
    }
    // Reached only for a value outside the enum; the cases above all return.
    return nullptr;
}

} // namespace

// Needed for Form as a test data column. The macro has to stand outside the unnamed namespace and
// before the first addColumn<Form>().
Q_DECLARE_METATYPE(Form)

class TestMarkerCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addUndoRedo();
    void addCopiesWhatWasMarked();
    void addRefused_data();
    void addRefused();
    void addRefusedOnRedo();
    void removeUndoRedo();
    void removeUndoRefused();
    void unknownMarker_data();
    void unknownMarker();
    void markerGoneMeanwhile_data();
    void markerGoneMeanwhile();
    void update_data();
    void update();
    void merge_data();
    void merge();
    void noMergeIntoInactive();

private:
    QormUndoStack *stack() const { return QormUndoStack::instance(); }

    // Held by pointer so that each test gets a fresh list and addRefused() can destroy it early to
    // run without one.
    std::unique_ptr<MemoryMarkerList> m_list;
    std::unique_ptr<Announcements> m_announced;
};

// The stack belongs to the whole process, so it is emptied before the new list appears; no command
// left over from an earlier test can then act on it.
void TestMarkerCommands::init()
{
    stack()->clear();
    m_list = std::make_unique<MemoryMarkerList>();
    m_announced = std::make_unique<Announcements>();
}

// The commands go first, while the list is still there. With the list destroyed, no instance may
// remain registered, or the next test would begin with a stale one.
void TestMarkerCommands::cleanup()
{
    stack()->clear();
    m_announced.reset();
    m_list.reset();
    QCOMPARE(Markers::MarkerList::instance(), nullptr);
}

// Follows one added marker through push, undo and redo, with its local id as the thread: the list
// gives it on the first run, and the command has to keep it from then on.
void TestMarkerCommands::addUndoRedo()
{
    // A marker already in the list puts the new one at index 1 and shows that undo takes out just
    // that one.
    m_list->insert(fixtureMarker(QStringLiteral("09:00:00:00")));
    auto *command = new QormCmdAddSequenceMarker(fixtureMarker(QStringLiteral("10:00:00:00")));
    QCOMPARE(command->text(), QStringLiteral("Add Marker"));
    QCOMPARE(command->id(), int(QormCmd::AddSequenceMarker));
    // There is no marker yet, so the command names none. After the push it reports the id given by
    // the list.
    QCOMPARE(command->objectId(), -1);
    QVERIFY(command->isValid());
    QVERIFY(stack()->push(command));

    QCOMPARE(m_list->count(), 2);
    const int id = m_list->at(1).id();
    QVERIFY(id >= 0);
    QCOMPARE(m_list->at(1).time, tc("10:00:00:00"));
    QCOMPARE(command->objectId(), id);
    QCOMPARE(command->entry().id(), id);
    QCOMPARE(m_announced->take(), QStringList {line("added", id)});

    stack()->undo();
    QCOMPARE(m_list->count(), 1);
    // byID() answers an unknown id with an entry whose own id is -1, which is how these tests
    // recognise a missing marker.
    QCOMPARE(m_list->byID(unsigned(id)).id(), -1);
    QCOMPARE(m_announced->take(), QStringList {line("removed", id)});

    // The same marker comes back under the same local id.
    stack()->redo();
    QCOMPARE(m_list->count(), 2);
    // Keeping the id matters for later steps on the stack, which refer to the marker by it.
    QCOMPARE(m_list->at(1).id(), id);
    QCOMPARE(summary(m_list->byID(unsigned(id))), summary(fixtureMarker(QStringLiteral("10:00:00:00"))));
    QCOMPARE(command->objectId(), id);
    QCOMPARE(m_announced->take(), QStringList {line("added", id)});
    QCOMPARE(stack()->count(), 1);
}

// Fills in fields that must not be carried over as well as those that must. The command is never
// pushed, so only the copy made by its constructor is examined.
void TestMarkerCommands::addCopiesWhatWasMarked()
{
    MarkerListEntry marked = fixtureMarker();
    marked.name = QStringLiteral("Kick-off");
    marked.dbID = 55;
    marked.thumbnail = QImage(4, 3, QImage::Format_RGB32);

    const QormCmdAddSequenceMarker command(marked);
    const MarkerListEntry held = command.entry();
    QCOMPARE(held.id(), -1);
    QCOMPARE(summary(held), summary(marked));
    // What ties the marker to its record and row stays behind.
    QCOMPARE(held.dbID, -1);
    QCOMPARE(held.name, QString());
    QVERIFY(held.thumbnail.isNull());
}

void TestMarkerCommands::addRefused_data()
{
    QTest::addColumn<bool>("withList");
    QTest::newRow("list refuses") << true;
    QTest::newRow("no list") << false;
}

// The two rows fail at different moments. A missing list is known beforehand, so isValid() is
// false; a list that refuses shows itself only when the add is tried, so isValid() is true and
// push() still returns false.
void TestMarkerCommands::addRefused()
{
    QFETCH(bool, withList);
    if (withList)
        m_list->setRefuseAdds(true);
    else
        m_list.reset();

    // Watches for a step that is put on the stack and taken off again, which the final count and
    // index alone would not reveal.
    QSignalSpy indexChanges(stack(), &QUndoStack::indexChanged);
    auto *command = new QormCmdAddSequenceMarker(fixtureMarker());
    // Without a list the command is refused before it runs.
    QCOMPARE(command->isValid(), withList);
    // Nothing was added: the stack keeps no step, the caller hears so and nobody hears of a marker.
    QVERIFY(!stack()->push(command));
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(stack()->index(), 0);
    QVERIFY(!stack()->canUndo());
    QCOMPARE(indexChanges.count(), 0);
    QCOMPARE(m_announced->take(), QStringList());
    if (m_list)
        QCOMPARE(m_list->count(), 0);
}

// The first run succeeds and is undone, then the list starts to refuse. Redo finds no marker
// added, and the stack must shrink from one step to none.
void TestMarkerCommands::addRefusedOnRedo()
{
    QVERIFY(stack()->push(new QormCmdAddSequenceMarker(fixtureMarker())));
    const int id = m_list->at(0).id();
    stack()->undo();
    // Discards the "added" and "removed" of the set-up, so the next take() shows only what the
    // refused redo announced.
    m_announced->take();

    m_list->setRefuseAdds(true);
    stack()->redo();
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(m_announced->take(), QStringList());
    // The step that can no longer be redone is gone rather than left to announce a missing marker.
    QCOMPARE(stack()->count(), 0);
    QVERIFY(!stack()->canRedo());
    QCOMPARE(m_list->byID(unsigned(id)).id(), -1);
}

// The marker in the middle of three is removed, so the order of ids shows both what is left and
// where the marker returns.
void TestMarkerCommands::removeUndoRedo()
{
    const int first = m_list->insert(fixtureMarker(QStringLiteral("10:00:01:00")));
    MarkerListEntry stored = fixtureMarker(QStringLiteral("10:00:02:00"));
    // A record id unlike the default -1, to show that undo restores it. An add drops this id from
    // its copy, whereas a remove has to keep it.
    stored.dbID = 42;
    const int second = m_list->insert(stored);
    const int third = m_list->insert(fixtureMarker(QStringLiteral("10:00:03:00")));
    const QString before = summary(m_list->byID(unsigned(second)));

    auto *command = new QormCmdRemoveSequenceMarker(second);
    QCOMPARE(command->text(), QStringLiteral("Remove Marker"));
    QCOMPARE(command->id(), int(QormCmd::RemoveSequenceMarker));
    QCOMPARE(command->objectId(), second);
    QVERIFY(command->isValid());
    QVERIFY(stack()->push(command));
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the comma inside the braces.
    QCOMPARE(m_list->ids(), (QList<int> {first, third}));
    QCOMPARE(m_announced->take(), QStringList {line("removed", second)});

    stack()->undo();
    // Back under its old id, from the copy the command held, its record id included.
    QCOMPARE(m_list->ids(), (QList<int> {first, third, second}));
    QCOMPARE(summary(m_list->byID(unsigned(second))), before);
    QCOMPARE(m_list->byID(unsigned(second)).dbID, 42);
    QCOMPARE(command->entry().id(), second);
    QCOMPARE(command->objectId(), second);
    QCOMPARE(m_announced->take(), QStringList {line("added", second)});

    stack()->redo();
    QCOMPARE(m_list->ids(), (QList<int> {first, third}));
    QCOMPARE(m_announced->take(), QStringList {line("removed", second)});
}

// Unlike a refused redo of an add, a refused undo of a remove leaves its step on the stack. The
// step can be redone and undone again, and once the list accepts adds the marker returns under its
// old id.
void TestMarkerCommands::removeUndoRefused()
{
    const int id = m_list->insert(fixtureMarker());
    const QString before = summary(m_list->byID(unsigned(id)));
    QVERIFY(stack()->push(new QormCmdRemoveSequenceMarker(id)));
    m_announced->take();

    // The list refuses the re-add: nothing is announced, least of all marker -1.
    m_list->setRefuseAdds(true);
    stack()->undo();
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(m_announced->take(), QStringList());

    // Nothing to remove on redo, so nothing is announced; the held copy is not lost.
    stack()->redo();
    QCOMPARE(m_announced->take(), QStringList());
    // The copy held by the command has been through a failed undo and an empty redo by now, and
    // must still be complete.
    m_list->setRefuseAdds(false);
    stack()->undo();
    QCOMPARE(m_list->ids(), QList<int> {id});
    QCOMPARE(summary(m_list->byID(unsigned(id))), before);
    QCOMPARE(m_announced->take(), QStringList {line("added", id)});
}

void TestMarkerCommands::unknownMarker_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("unregistered");

    // -1 would be the current marker to the list: it names none here.
    // Unregistered: the marker exists, but no list is the process's list.
    for (int id : {-1, 999, 0}) {
        // The 0 only stands for the row without a registered list. The test replaces it with the
        // id of the marker it inserts, so no command is ever built with 0 on account of this row.
        const bool unregistered = id == 0;
        const QByteArray suffix = unregistered ? " without list" : id < 0 ? " -1" : " unknown";
        QTest::newRow("remove" + suffix) << Remove << id << unregistered;
        QTest::newRow("update" + suffix) << Update << id << unregistered;
    }
}

// In every row the command must be refused before it runs: push() returns false, the stack stays
// empty, the list gets no setter call and nothing is announced.
void TestMarkerCommands::unknownMarker()
{
    QFETCH(Form, form);
    QFETCH(int, id);
    QFETCH(bool, unregistered);

    const int shown = m_list->insert(fixtureMarker());
    // The existing marker is made the current one. If -1 were passed on to the list and taken as
    // the current marker, this marker would change and the comparison below would fail.
    m_list->selectEntryByID(shown);
    const QString before = summary(m_list->byID(unsigned(shown)));
    if (unregistered) {
        id = shown;
        // Only the registration is taken away. The list itself lives on in m_list, so its contents
        // can still be compared afterwards.
        Markers::MarkerList::setInstance(nullptr);
    }

    // All three values differ from the fixture's, so an update can't be refused merely for
    // changing nothing, which would hide the reason under test.
    QormCmd *command = makeCommand(form, id, {QStringLiteral("10:00:09:00"), QStringLiteral("#00ff00"), "New"});
    QVERIFY(!command->isValid());
    QVERIFY(!stack()->push(command));
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(m_list->ids(), QList<int> {shown});
    QCOMPARE(summary(m_list->byID(unsigned(shown))), before);
    QCOMPARE(m_list->operations(), QStringList());
    QCOMPARE(m_announced->take(), QStringList());
}

// Only the directions that need the marker to be present are listed. Undoing a remove or redoing
// an add creates the marker, so its absence is normal there.
void TestMarkerCommands::markerGoneMeanwhile_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<bool>("undo");

    QTest::newRow("update redo") << Update << false;
    QTest::newRow("update undo") << Update << true;
    QTest::newRow("remove redo") << Remove << false;
    QTest::newRow("add undo") << Add << true;
}

// A marker removed behind a command's back (by another user, say): the command changes nothing
// else and announces nothing.
void TestMarkerCommands::markerGoneMeanwhile()
{
    QFETCH(Form, form);
    QFETCH(bool, undo);

    const int id = m_list->insert(fixtureMarker());
    const int other = m_list->insert(fixtureMarker(QStringLiteral("10:00:30:00")));
    // Another marker is made current, so a command that fell back to the current one when its own
    // is missing would be caught by the comparison at the end.
    m_list->selectEntryByID(other);
    const QString otherBefore = summary(m_list->byID(unsigned(other)));
    QormCmd *command = makeCommand(form, id, {QStringLiteral("10:00:09:00")});
    QVERIFY(stack()->push(command));
    // The marker the command acts on: an add's is the one it made.
    const int target = command->objectId();
    // For the redo rows the step is undone first, which for a remove also brings the marker back
    // under the same id. That gives the test something to take away.
    if (!undo)
        stack()->undo();
    m_announced->take();
    // Forgets the setter calls of the first run, so the check below sees only those of the undo or
    // redo that finds its marker missing.
    m_list->clearCalls();

    // Takes the marker out directly, without the undo stack. The check on the result makes sure it
    // was really there until now.
    QVERIFY(m_list->removeEntry(target));
    if (undo)
        stack()->undo();
    else
        stack()->redo();
    QCOMPARE(m_list->operations(), QStringList());
    QCOMPARE(m_announced->take(), QStringList());
    QCOMPARE(summary(m_list->byID(unsigned(other))), otherBefore);
}

void TestMarkerCommands::update_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("valid");

    // The marker: 10:00:05:00, blue, "Goal".
    QTest::newRow("time") << QStringList {"10:00:06:00"} << true;
    QTest::newRow("colour") << QStringList {"10:00:05:00", "#ff0000"} << true;
    QTest::newRow("comment") << QStringList {"10:00:05:00", "#0000ff", "Save"} << true;
    QTest::newRow("all three") << QStringList {"10:00:07:00", "#00ff00", "Foul"} << true;
    QTest::newRow("empty comment") << QStringList {"10:00:05:00", "#0000ff", ""} << true;
    // All three values equal the fixture's, so the command has nothing to do and must not become a
    // step. An empty comment, in the row above, is a real change.
    QTest::newRow("nothing") << QStringList {"10:00:05:00", "#0000ff", "Goal"} << false;
}

// Follows an update through push, undo and redo and compares the exact setter calls of each run.
// An update that changes nothing ends early, after checking that it left no step, no call and no
// announcement.
void TestMarkerCommands::update()
{
    QFETCH(QStringList, args);
    QFETCH(bool, valid);

    const int id = m_list->insert(fixtureMarker());
    const int other = m_list->insert(fixtureMarker(QStringLiteral("10:00:30:00")));
    // The list's current marker is another one: every call names the marker itself.
    m_list->selectEntryByID(other);
    const QString before = summary(m_list->byID(unsigned(id)));
    // The cast is sound because makeCommand() builds this very type for Update. It is needed for
    // before() and after().
    auto *command = static_cast<QormCmdUpdateSequenceMarker *>(makeCommand(Update, id, args));
    QCOMPARE(command->text(), QStringLiteral("Update Marker"));
    QCOMPARE(command->id(), int(QormCmd::UpdateSequenceMarker));
    QCOMPARE(command->objectId(), id);
    QCOMPARE(command->isValid(), valid);
    // push() reports whether the command was accepted. In the refused case the command is not read
    // again after this line.
    QCOMPARE(stack()->push(command), valid);
    if (!valid) {
        QCOMPARE(stack()->count(), 0);
        QCOMPARE(m_list->operations(), QStringList());
        QCOMPARE(m_announced->take(), QStringList());
        return;
    }

    // Colour, comment, time: all three, in that order, whatever changed.
    const MarkerListEntry after = m_list->byID(unsigned(id));
    const QString time = after.time.toString(Media::Timecode::FormatColon);
    // These expected calls are built from what the list now holds. The checks further down compare
    // the same values with the arguments of the row, so a wrong value can't confirm itself.
    const QStringList redoWrites {QStringLiteral("setColor %1 %2").arg(id).arg(after.color.name()),
        QStringLiteral("setComments %1 %2").arg(id).arg(after.comment),
        QStringLiteral("setTimecode %1 %2").arg(id).arg(time)};
    QCOMPARE(writes(*m_list), redoWrites);
    // Arguments missing from the row fall back to the fixture's values, as in makeCommand(). For
    // {"10:00:06:00"} the result is "10:00:06:00|#0000ff|Goal|camera=A".
    const QStringList expected {time, QColor(args.value(1, "#0000ff")).name(), args.value(2, "Goal"), "camera=A"};
    QCOMPARE(summary(after), expected.join('|'));
    QCOMPARE(args.value(0), time);
    // Both copies carry the id of the marker in the list, not a fresh one.
    QCOMPARE(command->before().id(), id);
    QCOMPARE(command->after().id(), id);
    QCOMPARE(m_announced->take(), QStringList {line("updated", id)});

    // Starts the record of calls anew, so the comparison after the undo contains its three writes
    // and not those of the push.
    m_list->clearCalls();
    stack()->undo();
    QCOMPARE(summary(m_list->byID(unsigned(id))), before);
    QCOMPARE(writes(*m_list),
        (QStringList {QStringLiteral("setColor %1 #0000ff").arg(id), QStringLiteral("setComments %1 Goal").arg(id),
            QStringLiteral("setTimecode %1 10:00:05:00").arg(id)}));
    QCOMPARE(m_announced->take(), QStringList {line("updated", id)});

    m_list->clearCalls();
    stack()->redo();
    QCOMPARE(writes(*m_list), redoWrites);
    QCOMPARE(m_announced->take(), QStringList {line("updated", id)});
    // The current marker was never the target, so it must look as it did when inserted.
    QCOMPARE(summary(m_list->byID(unsigned(other))), summary(fixtureMarker(QStringLiteral("10:00:30:00"))));
}

// Two updates merge when they concern the same marker and each of them changes the time; further
// changes don't prevent it. In the second row the later command also sets a new comment and still
// merges. In the next two rows one of the commands leaves the time alone, so both stay separate
// steps.
void TestMarkerCommands::merge_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<bool>("otherMarker");
    QTest::addColumn<bool>("merged");

    QTest::newRow("time then time") << QStringList {"10:00:06:00"} << QStringList {"10:00:07:00"} << false << true;
    QTest::newRow("time and colour then time")
        << QStringList {"10:00:06:00", "#ff0000"} << QStringList {"10:00:07:00", "#ff0000", "Save"} << false << true;
    QTest::newRow("time then comment") << QStringList {"10:00:06:00"} << QStringList {"10:00:06:00", "#0000ff", "Save"}
                                       << false << false;
    QTest::newRow("comment then time") << QStringList {"10:00:05:00", "#0000ff", "Save"}
                                       << QStringList {"10:00:06:00", "#0000ff", "Save"} << false << false;
    QTest::newRow("colour then colour") << QStringList {"10:00:05:00", "#ff0000"}
                                        << QStringList {"10:00:05:00", "#00ff00"} << false << false;
    // The other marker starts at 10:00:30:00, so its command does change a time, and only the
    // different id keeps the two apart.
    QTest::newRow("time then time of another marker")
        << QStringList {"10:00:06:00"} << QStringList {"10:00:31:00"} << true << false;
}

// Takes three pictures of the first marker: before any change, after the first command and after
// the second. One undo then shows whether the steps were merged, and one redo has to lead back to
// the last picture.
void TestMarkerCommands::merge()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(bool, otherMarker);
    QFETCH(bool, merged);

    const int id = m_list->insert(fixtureMarker());
    const int other = m_list->insert(fixtureMarker(QStringLiteral("10:00:30:00")));
    const QString before = summary(m_list->byID(unsigned(id)));
    QVERIFY(stack()->push(makeCommand(Update, id, first)));
    const QString between = summary(m_list->byID(unsigned(id)));
    // The pointer isn't kept, since a merged command is no step of its own on the stack.
    QVERIFY(stack()->push(makeCommand(Update, otherMarker ? other : id, second)));
    const QString last = summary(m_list->byID(unsigned(id)));
    m_announced->take();

    QCOMPARE(stack()->count(), merged ? 1 : 2);
    stack()->undo();
    // A merged step goes back to the time, colour and comment before the first move.
    QCOMPARE(summary(m_list->byID(unsigned(id))), merged ? before : between);
    QCOMPARE(m_announced->take(), QStringList {line("updated", otherMarker ? other : id)});
    stack()->redo();
    QCOMPARE(summary(m_list->byID(unsigned(id))), last);
}

// Pushes two time changes of one marker that would normally merge, but invalidates the first in
// between. The second must then not be folded into a command that is no longer active.
void TestMarkerCommands::noMergeIntoInactive()
{
    const int id = m_list->insert(fixtureMarker());
    QVERIFY(stack()->push(makeCommand(Update, id, {"10:00:06:00"})));
    // Names the commands by kind and marker id, so it reaches the update just pushed.
    stack()->invalidateCommands(QormCmd::UpdateSequenceMarker, id);
    QVERIFY(stack()->push(makeCommand(Update, id, {"10:00:07:00"})));
    QCOMPARE(stack()->count(), 2);
    m_announced->take();

    // The later move stays a step of its own that undo takes back.
    stack()->undo();
    // Had the moves been merged, this undo would have gone back to the fixture's 10:00:05:00.
    QCOMPARE(m_list->byID(unsigned(id)).time, tc("10:00:06:00"));
    QCOMPARE(m_announced->take(), QStringList {line("updated", id)});
}

QTEST_MAIN(TestMarkerCommands)
#include "tst_markercommands.moc"
