// The undoable log-entry commands over an in-memory log list: what each asks of the list, what it
// announces and in which order, which commands are refused, and how in, out and mark moves merge.
#include "LogFixtures.h"
#include "logging/MemoryLogList.h"

#include "model/logging/QormCmdAddLog.h"
#include "model/logging/QormCmdRemoveLog.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using LogFixtures::tc;
using Logging::LogListEntry;
using Logging::MemoryLogList;

namespace {

// The log announcements of the signal hub, in the order they came: "added 3", "removed 3", ...
class Announcements
{
public:
    // Listens to the three signals twice: the spies count per signal, while the connected lambdas
    // write one common list, which alone shows how announcements of different kinds follow one
    // another.
    Announcements()
        : m_added(QormSignals::instance(), &QormSignals::signalLogAdded)
        , m_removed(QormSignals::instance(), &QormSignals::signalLogRemoved)
        , m_updated(QormSignals::instance(), &QormSignals::signalLogUpdated)
    {
        // Returns the slot for one signal. The inner lambda keeps just the pointer to the word,
        // which holds because the words passed in are string literals.
        const auto note = [this](const char *what) {
            return [this, what](int id) { m_order.append(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(id)); };
        };
        QObject::connect(QormSignals::instance(), &QormSignals::signalLogAdded, &m_context, note("added"));
        QObject::connect(QormSignals::instance(), &QormSignals::signalLogRemoved, &m_context, note("removed"));
        QObject::connect(QormSignals::instance(), &QormSignals::signalLogUpdated, &m_context, note("updated"));
    }

    // What came since the last take; each spy agrees with the order.
    QStringList take()
    {
        // Copied first because the list is cleared below, before it is returned.
        const QStringList order = m_order;
        int added = 0, removed = 0, updated = 0;
        for (const QString &line : order) {
            // The bool counts as 0 or 1, so each line raises the counter of its own kind.
            added += line.startsWith(QLatin1String("added"));
            removed += line.startsWith(QLatin1String("removed"));
            updated += line.startsWith(QLatin1String("updated"));
        }
        // QVERIFY would return without a value on failure, which a function returning a list
        // cannot do. The direct call records the failure and goes on, so the counts are still
        // cleared for the next take.
        QTest::qVerify(m_added.count() == added && m_removed.count() == removed && m_updated.count() == updated,
            "spies agree with the order", "", __FILE__, __LINE__);
        m_order.clear();
        m_added.clear();
        m_removed.clear();
        m_updated.clear();
        return order;
    }

private:
    // The receiver of the connections: when it is destroyed they end, so the hub, which outlives a
    // test, does not call into a deleted object.
    QObject m_context;
    QSignalSpy m_added;
    QSignalSpy m_removed;
    QSignalSpy m_updated;
    QStringList m_order;
};

// Must build the same text as the recording lambda in Announcements, since the tests compare the
// two literally.
QString line(const char *what, int id)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(id);
}

// One colour over the whole picture, so that the first pixel is enough to tell two pictures apart.
QImage picture(Qt::GlobalColor color)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The entry the update tables start from.
LogListEntry fixtureEntry(int rating)
{
    LogListEntry entry(QList<int> {7}, picture(Qt::red), QStringLiteral("Take"), tc("10:00:00:00"), tc("10:00:10:00"),
        QStringLiteral("Wide"), rating);
    entry.setEvent(QStringLiteral("Goal"));
    entry.setMark(tc("10:00:05:00"));
    entry.setColor(QColor(Qt::blue));
    entry.setCustomData(QStringLiteral("camera"), QStringLiteral("A"));
    return entry;
}

// What a user sees of an entry, to compare entries with.
QString summary(const LogListEntry &entry)
{
    // Compares entries by their visible values and leaves out the list id, the database id and the
    // user. The custom values come from a QMap, sorted by key, so equal entries give equal texts
    // whatever order the values were set in.
    QStringList custom;
    const QMap<QString, QVariant> values = entry.customData();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        custom.append(it.key() + QLatin1Char('=') + it.value().toString());
    return QStringList {entry.in().toString(Media::Timecode::FormatColon),
        entry.out().toString(Media::Timecode::FormatColon), entry.mark().toString(Media::Timecode::FormatColon),
        entry.name(), entry.event(), entry.comments(), entry.color().name(), QString::number(entry.rating()),
        QString::number(entry.thumbnail().pixel(0, 0), 16), custom.join(QLatin1Char(','))}
        .join(QLatin1Char('|'));
}

// Names the constructor a table row wants, since a command itself cannot be made before the test
// has an entry and its id.
enum Form { InOut, Texts, RatingColor, Comment, Custom, Remove, Add };

// A command of that form for the entry, from the arguments of a table row.
QormCmd *makeCommand(Form form, int id, const QVariantList &args)
{
    // The argument types choose the overload of QormCmdUpdateLog: three texts are name, event and
    // comment, one text is the comment, and a text with a QVariant is a custom field.
    // QVariantList::value() gives an invalid value past the end, so a short row yields empty
    // arguments instead of a failed access.
    switch (form) {
    case InOut:
        return new QormCmdUpdateLog(
            id, tc(args.value(0).toString()), tc(args.value(1).toString()), args.value(2).value<QImage>());
    case Texts:
        return new QormCmdUpdateLog(id, args.value(0).toString(), args.value(1).toString(), args.value(2).toString());
    case RatingColor:
        return new QormCmdUpdateLog(id, args.value(0).toInt(), args.value(1).value<QColor>());
    case Comment:
        return new QormCmdUpdateLog(id, args.value(0).toString());
    case Custom:
        return new QormCmdUpdateLog(id, args.value(0).toString(), args.value(1));
    case Remove:
        return new QormCmdRemoveLog(id);
    case Add:
        return new QormCmdAddLog(tc(args.value(0).toString()));
    }
    return nullptr;
}

// What undo writes back for any form but the custom value: everything, the rating only when set.
QStringList undoWrites(bool withRating)
{
    // The order matters, because the update test compares this list with the recorded operations
    // as a whole; the rating belongs between colour and picture.
    QStringList writes {
        "setInPoint", "setOutPoint", "setMarkPoint", "setName", "setEventName", "setComment", "setColor"};
    if (withRating)
        writes.append("setRating");
    writes.append("setThumbnail");
    return writes;
}

} // namespace

// Lets QVariant, and with it the test tables, carry a Form. It has to stand outside the unnamed
// namespace and before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(Form)

class TestLogCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and again for each row
    // of a table, so a row starts with an empty stack and an empty list.
    void init();
    void cleanup();

    void addUndoRedo();
    void addCopiesWhatWasLogged();
    void addWithDatabaseID();
    void addRefused_data();
    void addRefused();
    void addRefusedOnRedo();
    void removeUndoRedo();
    void removeUndoRefused();
    void unknownEntry_data();
    void unknownEntry();
    void entryGoneMeanwhile_data();
    void entryGoneMeanwhile();
    void update_data();
    void update();
    void merge_data();
    void merge();
    void noMergeIntoInactive();
    void typingMerges_data();
    void typingMerges();

private:
    // The stack is one per process, unlike the list and the announcements, so it has to be emptied
    // between tests.
    QormUndoStack *stack() const { return QormUndoStack::instance(); }

    // Becomes the process's log list while it exists; the commands find it through
    // LogList::instance() and are not handed it.
    std::unique_ptr<MemoryLogList> m_list;
    std::unique_ptr<Announcements> m_announced;
};

void TestLogCommands::init()
{
    // Emptied before the new list exists, so no command of an earlier test can act on it.
    stack()->clear();
    m_list = std::make_unique<MemoryLogList>();
    m_announced = std::make_unique<Announcements>();
}

void TestLogCommands::cleanup()
{
    // The commands go first, while the list they worked on is still there.
    stack()->clear();
    m_announced.reset();
    m_list.reset();
    // Destroying the list must also take it out of its place as the process's list, or later
    // commands would reach a dead object.
    QCOMPARE(Logging::LogList::instance(), nullptr);
}

void TestLogCommands::addUndoRedo()
{
    // An entry that is already there shows that undo takes away the added entry and not simply
    // what it finds first.
    m_list->insert(LogListEntry(QList<int> {7}, QImage(), "Earlier", tc("09:00:00:00"), tc(""), "", 0));
    // The stack keeps an accepted command, so the pointer can still be read after the push,
    // through undo and redo.
    auto *command = new QormCmdAddLog(tc("10:00:00:00"));
    QCOMPARE(command->text(), QStringLiteral("Add Log"));
    QCOMPARE(command->id(), int(QormCmd::AddLog));
    // There is no entry to name until the command has run; the push below runs it and the id
    // becomes that of the new entry.
    QCOMPARE(command->objectId(), -1);
    QVERIFY(stack()->push(command));

    QCOMPARE(m_list->count(), 2);
    const int id = m_list->at(1).id();
    QVERIFY(id >= 0);
    QCOMPARE(m_list->at(1).in(), tc("10:00:00:00"));
    QCOMPARE(command->objectId(), id);
    QCOMPARE(command->entry().id(), id);
    QCOMPARE(m_announced->take(), QStringList {line("added", id)});

    stack()->undo();
    QCOMPARE(m_list->count(), 1);
    QVERIFY(!m_list->byID(id).valid());
    QCOMPARE(m_announced->take(), QStringList {line("removed", id)});

    stack()->redo();
    // Redo must bring the entry back under its first id, because later steps on the stack refer to
    // it by that id.
    QCOMPARE(m_list->count(), 2);
    QCOMPARE(m_list->byID(id).in(), tc("10:00:00:00"));
    QCOMPARE(command->objectId(), id);
    QCOMPARE(m_announced->take(), QStringList {line("added", id)});
    // Undo and redo move along the stack; the one step stays on it throughout.
    QCOMPARE(stack()->count(), 1);
}

void TestLogCommands::addCopiesWhatWasLogged()
{
    // The values set on top of the fixture tell apart what is copied and what is not: the
    // thumbnail id is taken over, the user and the database id are dropped.
    LogListEntry logged = fixtureEntry(4);
    logged.setThumbnailID(QStringLiteral("thumb-9"));
    logged.setUser(QStringLiteral("ann"));
    logged.setDatabaseID(55);

    const QormCmdAddLog command(logged);
    const LogListEntry held = command.entry();
    // The copy has no place in a list yet, and this command is never pushed, so it gets none.
    QCOMPARE(held.id(), -1);
    QCOMPARE(held.in(), logged.in());
    QCOMPARE(held.out(), logged.out());
    QCOMPARE(held.rating(), 4);
    QCOMPARE(held.name(), logged.name());
    QCOMPARE(held.comments(), logged.comments());
    QCOMPARE(held.color(), logged.color());
    QCOMPARE(held.customData(), logged.customData());
    QCOMPARE(held.thumbnailID(), QStringLiteral("thumb-9"));
    // What ties the entry to its own captures and records stays behind.
    QCOMPARE(held.mark(), Media::Timecode());
    QCOMPARE(held.event(), QString());
    QCOMPARE(held.user(), QString());
    // The picture itself is not taken along, just its id; -1 is the capture the copy is held under
    // until it is logged.
    QVERIFY(held.data(-1).thumbnail().isNull());
    QCOMPARE(held.captureIDs(), QList<int> {-1});
    QVERIFY(held.databaseID() != 55);
    QVERIFY(held.dirty().isEmpty());
}

void TestLogCommands::addWithDatabaseID()
{
    // 81 is the database id, which is separate from the id the list gives the entry.
    QVERIFY(stack()->push(new QormCmdAddLog(tc("10:00:02:00"), 81)));
    QCOMPARE(m_list->count(), 1);
    QCOMPARE(m_list->at(0).databaseID(), 81);
    QCOMPARE(m_list->at(0).in(), tc("10:00:02:00"));
}

void TestLogCommands::addRefused_data()
{
    // Two reasons an add can fail: a list that takes no entries, and no list at all.
    QTest::addColumn<bool>("withList");
    QTest::newRow("list refuses") << true;
    QTest::newRow("no list") << false;
}

void TestLogCommands::addRefused()
{
    QFETCH(bool, withList);
    if (withList)
        m_list->setRefuseAdds(true);
    else
        m_list.reset();

    // Set up after the preparations, so that an index change it counts can come from the push
    // alone.
    QSignalSpy indexChanges(stack(), &QUndoStack::indexChanged);
    stack()->push(new QormCmdAddLog(tc("10:00:00:00")));
    // Nothing was added: the stack keeps no step for it and nobody hears of an entry.
    QCOMPARE(stack()->count(), 0);
    // A step added and dropped again could leave the index moved or listeners told of a change;
    // neither may happen.
    QCOMPARE(stack()->index(), 0);
    QVERIFY(!stack()->canUndo());
    QCOMPARE(indexChanges.count(), 0);
    QCOMPARE(m_announced->take(), QStringList());
    // In the row without a list there is nothing left to count.
    if (m_list)
        QCOMPARE(m_list->count(), 0);
}

void TestLogCommands::addRefusedOnRedo()
{
    QVERIFY(stack()->push(new QormCmdAddLog(tc("10:00:00:00"))));
    const int id = m_list->at(0).id();
    stack()->undo();
    // Drops the announcements of the add and its undo, so that the next take shows the redo alone.
    m_announced->take();

    // The first run succeeded, so the step is on the stack when the list begins to refuse.
    m_list->setRefuseAdds(true);
    stack()->redo();
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(m_announced->take(), QStringList());
    // The step that can no longer be redone is gone rather than left to announce a missing entry.
    QCOMPARE(stack()->count(), 0);
    QVERIFY(!stack()->canRedo());
    QVERIFY(!m_list->byID(id).valid());
}

void TestLogCommands::removeUndoRedo()
{
    // Three entries, with the middle one removed, so that both neighbours are seen to stay and
    // keep their order.
    const int first = m_list->insert(fixtureEntry(3));
    const int second = m_list->insert(fixtureEntry(2));
    const int third = m_list->insert(fixtureEntry(1));
    const QString before = summary(m_list->byID(second));

    auto *command = new QormCmdRemoveLog(second);
    QCOMPARE(command->text(), QStringLiteral("Remove Log"));
    QCOMPARE(command->objectId(), second);
    QVERIFY(command->isValid());
    QVERIFY(stack()->push(command));
    QCOMPARE(m_list->ids(), (QList<int> {first, third}));
    QCOMPARE(m_announced->take(), QStringList {line("removed", second)});

    stack()->undo();
    // Back under its old id, from the copy the command held.
    QVERIFY(m_list->ids().contains(second));
    // The position of the restored entry is left open: the test asks for its id, the count and its
    // content, not for the order of the ids.
    QCOMPARE(m_list->count(), 3);
    QCOMPARE(summary(m_list->byID(second)), before);
    QCOMPARE(command->entry().id(), second);
    QCOMPARE(command->objectId(), second);
    QCOMPARE(m_announced->take(), QStringList {line("added", second)});

    stack()->redo();
    QCOMPARE(m_list->ids(), (QList<int> {first, third}));
    QCOMPARE(m_announced->take(), QStringList {line("removed", second)});
}

void TestLogCommands::removeUndoRefused()
{
    const int id = m_list->insert(fixtureEntry(3));
    const QString before = summary(m_list->byID(id));
    QVERIFY(stack()->push(new QormCmdRemoveLog(id)));
    m_announced->take();

    m_list->setRefuseAdds(true);
    // The refused undo puts nothing back and says nothing, but the step stays on the stack, unlike
    // an add refused on redo; the calls below go back and forth over it.
    stack()->undo();
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(m_announced->take(), QStringList());

    // Nothing to remove on redo, so nothing is announced; the held copy is not lost.
    stack()->redo();
    QCOMPARE(m_announced->take(), QStringList());
    m_list->setRefuseAdds(false);
    stack()->undo();
    QCOMPARE(m_list->ids(), QList<int> {id});
    QCOMPARE(summary(m_list->byID(id)), before);
    QCOMPARE(m_announced->take(), QStringList {line("added", id)});
}

void TestLogCommands::unknownEntry_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("unregistered");

    // These values differ from those of the fixture entry, so a command is refused for want of its
    // entry and not because it would change nothing.
    const QVariantList inOut {"10:00:01:00", "10:00:11:00", QVariant()};
    const QVariantList texts {"New", "Event", "Note"};
    const QVariantList ratingColor {5, QColor(Qt::green)};
    const QVariantList comment {"Note"};
    const QVariantList custom {"camera", "B"};
    // -1 would be the current entry to the list: it names none here.
    // Unregistered: the entry exists, but no list is the process's list.
    for (int id : {-1, 999, 0}) {
        // 0 is a marker, not an id to look up: the test replaces it with the id of the real entry.
        const bool unregistered = id == 0;
        const QByteArray suffix = unregistered ? " without list" : id < 0 ? " -1" : " unknown";
        QTest::newRow("remove" + suffix) << Remove << id << QVariantList() << unregistered;
        QTest::newRow("in/out" + suffix) << InOut << id << inOut << unregistered;
        QTest::newRow("texts" + suffix) << Texts << id << texts << unregistered;
        QTest::newRow("rating and colour" + suffix) << RatingColor << id << ratingColor << unregistered;
        QTest::newRow("comment" + suffix) << Comment << id << comment << unregistered;
        QTest::newRow("custom value" + suffix) << Custom << id << custom << unregistered;
    }
}

void TestLogCommands::unknownEntry()
{
    QFETCH(Form, form);
    QFETCH(int, id);
    QFETCH(QVariantList, args);
    QFETCH(bool, unregistered);

    const int shown = m_list->insert(fixtureEntry(3));
    // With an entry selected, a command that let -1 stand for the current entry would change this
    // one, and the comparison of summaries below would show it.
    m_list->selectEntryByID(shown);
    const QString before = summary(m_list->byID(shown));
    if (unregistered) {
        // QFETCH made a local copy, so the marker can be overwritten here.
        id = shown;
        // The list object lives on and can still be read through m_list; it is merely no longer
        // what the commands find.
        Logging::LogList::setInstance(nullptr);
    }

    // Made after the list was unregistered, because a command settles whether it is valid while it
    // is constructed: isValid() is asked before the push.
    QormCmd *command = makeCommand(form, id, args);
    QVERIFY(!command->isValid());
    // The stack has taken the refused command, so the pointer is not used from here on.
    QVERIFY(!stack()->push(command));
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(m_list->ids(), QList<int> {shown});
    QCOMPARE(summary(m_list->byID(shown)), before);
    // No setter was even called, which is more than the entry looking unchanged.
    QCOMPARE(m_list->operations(), QStringList());
    QCOMPARE(m_announced->take(), QStringList());
}

void TestLogCommands::entryGoneMeanwhile_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QVariantList>("args");
    // True tests the undo of a step that is done; false tests the redo of one that was undone
    // first.
    QTest::addColumn<bool>("undo");

    QTest::newRow("in/out redo") << InOut << QVariantList {"10:00:01:00", "10:00:10:00", QVariant()} << false;
    QTest::newRow("in/out undo") << InOut << QVariantList {"10:00:01:00", "10:00:10:00", QVariant()} << true;
    QTest::newRow("custom redo") << Custom << QVariantList {"camera", "B"} << false;
    QTest::newRow("custom undo") << Custom << QVariantList {"camera", "B"} << true;
    // Undoing the removal puts the entry back; it then goes behind the command's back, and the
    // redo finds nothing to remove.
    QTest::newRow("remove redo") << Remove << QVariantList() << false;
    QTest::newRow("add undo") << Add << QVariantList {"10:00:20:00"} << true;
}

// An entry removed behind a command's back (by another user, say): the command changes nothing
// else and announces nothing.
void TestLogCommands::entryGoneMeanwhile()
{
    QFETCH(Form, form);
    QFETCH(QVariantList, args);
    QFETCH(bool, undo);

    const int id = m_list->insert(fixtureEntry(3));
    const int other = m_list->insert(fixtureEntry(2));
    // The other entry is made the current one, so a write that fell back to the current entry
    // would show up in it.
    m_list->selectEntryByID(other);
    const QString otherBefore = summary(m_list->byID(other));
    QormCmd *command = makeCommand(form, id, args);
    QVERIFY(stack()->push(command));
    // The entry the command acts on: an add's is the one it made.
    const int target = command->objectId();
    // A redo needs an undone step. For a removal this also brings the target back, so that it can
    // be removed behind the command's back.
    if (!undo)
        stack()->undo();
    m_announced->take();
    m_list->clearCalls();

    // Goes straight to the list, past the stack. The list itself neither announces this nor
    // records it as an operation, so the empty lists expected below speak for the command alone.
    QVERIFY(m_list->removeEntry(target));
    if (undo)
        stack()->undo();
    else
        stack()->redo();
    QCOMPARE(m_list->operations(), QStringList());
    QCOMPARE(m_announced->take(), QStringList());
    QCOMPARE(summary(m_list->byID(other)), otherBefore);
}

void TestLogCommands::update_data()
{
    QTest::addColumn<Form>("form");
    // The rating the entry starts with, apart from the rating a command may set.
    QTest::addColumn<int>("rating");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("valid");
    // The setters the list must see on redo, in this order: a command writes just the fields that
    // change.
    QTest::addColumn<QStringList>("redoWrites");

    // Red is the picture the fixture entry already has; yellow is a new one.
    const QImage red = picture(Qt::red);
    const QImage yellow = picture(Qt::yellow);
    // The entry: in 10:00:00:00, out 10:00:10:00, "Take", "Goal", "Wide", blue, red picture, camera A.
    QTest::newRow("in/out unchanged") << InOut << 3 << QVariantList {"10:00:00:00", "10:00:10:00", QVariant()} << false
                                      << QStringList();
    // A new picture alone does not make an in/out command valid: one of the two points has to
    // move.
    QTest::newRow("in/out unchanged, new picture")
        << InOut << 3 << QVariantList {"10:00:00:00", "10:00:10:00", yellow} << false << QStringList();
    QTest::newRow("in/out both") << InOut << 3 << QVariantList {"10:00:01:00", "10:00:11:00", red} << true
                                 << QStringList {"setInPoint", "setOutPoint"};
    QTest::newRow("in/out out only") << InOut << 3 << QVariantList {"10:00:00:00", "10:00:12:00", red} << true
                                     << QStringList {"setOutPoint"};
    QTest::newRow("in/out in and picture") << InOut << 3 << QVariantList {"10:00:01:00", "10:00:10:00", yellow} << true
                                           << QStringList {"setInPoint", "setThumbnail"};
    // A null picture means that none was supplied, so the present one is kept and not overwritten.
    QTest::newRow("in/out null picture kept")
        << InOut << 3 << QVariantList {"10:00:01:00", "10:00:10:00", QImage()} << true << QStringList {"setInPoint"};
    QTest::newRow("texts unchanged") << Texts << 3 << QVariantList {"Take", "Goal", "Wide"} << false << QStringList();
    QTest::newRow("texts event only") << Texts << 3 << QVariantList {"Take", "Save", "Wide"} << true
                                      << QStringList {"setEventName"};
    QTest::newRow("texts all") << Texts << 3 << QVariantList {"Retake", "Save", "Close"} << true
                               << QStringList {"setName", "setEventName", "setComment"};
    QTest::newRow("rating and colour unchanged")
        << RatingColor << 3 << QVariantList {3, QColor(Qt::blue)} << false << QStringList();
    QTest::newRow("rating only") << RatingColor << 3 << QVariantList {5, QColor(Qt::blue)} << true
                                 << QStringList {"setRating"};
    QTest::newRow("colour only") << RatingColor << 3 << QVariantList {3, QColor(Qt::green)} << true
                                 << QStringList {"setColor"};
    // The command counts as a change and is pushed and announced, yet no setter runs, since a
    // rating of 0 is not written.
    QTest::newRow("rating to 0 not written")
        << RatingColor << 3 << QVariantList {0, QColor(Qt::blue)} << true << QStringList();
    QTest::newRow("rating from 0") << RatingColor << 0 << QVariantList {4, QColor(Qt::blue)} << true
                                   << QStringList {"setRating"};
    // The rating stays at 0 on both sides, so the colour is the one field written.
    QTest::newRow("colour of an unrated entry")
        << RatingColor << 0 << QVariantList {0, QColor(Qt::green)} << true << QStringList {"setColor"};
    QTest::newRow("comment unchanged") << Comment << 3 << QVariantList {"Wide"} << false << QStringList();
    QTest::newRow("comment") << Comment << 3 << QVariantList {"Close"} << true << QStringList {"setComment"};
    QTest::newRow("custom unchanged") << Custom << 3 << QVariantList {"camera", "A"} << false << QStringList();
    QTest::newRow("custom changed") << Custom << 3 << QVariantList {"camera", "B"} << true
                                    << QStringList {"setCustomData"};
    // The fixture entry has no "lens" value, so undo must take the field away again, not reset it
    // to some text.
    QTest::newRow("custom unset field") << Custom << 3 << QVariantList {"lens", "50mm"} << true
                                        << QStringList {"setCustomData"};
}

void TestLogCommands::update()
{
    QFETCH(Form, form);
    QFETCH(int, rating);
    QFETCH(QVariantList, args);
    QFETCH(bool, valid);
    QFETCH(QStringList, redoWrites);

    // Another entry comes first, so the id under test is not that of the first entry in the list.
    m_list->insert(fixtureEntry(0));
    const int id = m_list->insert(fixtureEntry(rating));
    const QString before = summary(m_list->byID(id));

    QormCmd *command = makeCommand(form, id, args);
    QCOMPARE(command->isValid(), valid);
    // Text and id are read before the push, because an invalid command is refused and its pointer
    // may not be used afterwards.
    QCOMPARE(command->text(), QStringLiteral("Update Log"));
    QCOMPARE(command->objectId(), id);
    QCOMPARE(stack()->push(command), valid);
    if (!valid) {
        QCOMPARE(stack()->count(), 0);
        QCOMPARE(m_list->operations(), QStringList());
        QCOMPARE(m_announced->take(), QStringList());
        QCOMPARE(summary(m_list->byID(id)), before);
        return;
    }
    // The cast holds because the rows of this table use just the forms for which makeCommand()
    // builds a QormCmdUpdateLog.
    auto *update = static_cast<QormCmdUpdateLog *>(command);
    QCOMPARE(m_list->operations(), redoWrites);
    QCOMPARE(m_announced->take(), QStringList {line("updated", id)});
    LogListEntry expected = update->after();
    // A custom value is held by the command as field name and value, so it is put into the
    // expected entry by hand.
    if (form == Custom)
        expected.setCustomData(update->fieldName(), update->newValue());
    // A null picture is no picture to take.
    if (expected.thumbnail().isNull())
        expected.setThumbnail(update->before().thumbnail());
    QCOMPARE(summary(m_list->byID(id)), summary(expected));
    // Read before the undo, which may be unable to take this rating back.
    const int ratingAfterRedo = m_list->byID(id).rating();

    m_list->clearCalls();
    stack()->undo();
    // Redo writes the changed fields, but undo writes the whole earlier entry; a custom value is
    // the exception, with its one field written both ways.
    QCOMPARE(m_list->operations(), form == Custom ? QStringList {"setCustomData"} : undoWrites(rating > 0));
    QCOMPARE(m_announced->take(), QStringList {line("updated", id)});
    for (const MemoryLogList::Call &call : m_list->calls()) {
        QCOMPARE(call.id, id);
        // Undo moves the points with the flag that leaves the picture alone, as the picture is
        // written back by its own call at the end.
        if (call.operation == QLatin1String("setInPoint") || call.operation == QLatin1String("setOutPoint"))
            QCOMPARE(call.detail.toInt(), int(Logging::LogList::KeepThumbnail));
    }
    if (form == Custom) {
        const QString field = args.value(0).toString();
        QCOMPARE(m_list->calls().last().value, update->oldValue());
        // A field the entry did not have goes back to no value at all.
        QCOMPARE(m_list->customData(field, id).isValid(), fixtureEntry(0).customData().contains(field));
        // For "camera" this is "A" again; for "lens" it is an invalid value, as in an entry that
        // did not have the field.
        QCOMPARE(m_list->customData(field, id), fixtureEntry(0).customData().value(field));
    } else {
        LogListEntry restored = update->before();
        // The list cannot make a rated entry unrated again: a rating of 0 is never written.
        if (rating == 0 && ratingAfterRedo > 0)
            restored.setRating(ratingAfterRedo);
        QCOMPARE(summary(m_list->byID(id)), summary(restored));
        // An entry that had a rating comes back exactly as it was.
        if (rating > 0)
            QCOMPARE(summary(m_list->byID(id)), before);
    }

    m_list->clearCalls();
    // A second run must write the same fields as the first, although the undo in between wrote
    // many more.
    stack()->redo();
    QCOMPARE(m_list->operations(), redoWrites);
    QCOMPARE(m_announced->take(), QStringList {line("updated", id)});
}

void TestLogCommands::merge_data()
{
    // The form of the second command; the first is an in/out move in all rows.
    QTest::addColumn<Form>("secondForm");
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::addColumn<bool>("otherEntry");
    QTest::addColumn<bool>("merged");

    // Without a picture the rows differ in the moved points alone.
    const QImage none;
    // Both commands move the in point and leave the out point where it was, so they become one
    // step.
    QTest::newRow("in then in") << InOut << QVariantList {"10:00:01:00", "10:00:10:00", none}
                                << QVariantList {"10:00:02:00", "10:00:10:00", none} << false << true;
    QTest::newRow("out then out") << InOut << QVariantList {"10:00:00:00", "10:00:11:00", none}
                                  << QVariantList {"10:00:00:00", "10:00:12:00", none} << false << true;
    // The first command moved both points, so a later move of the in point is covered by it and
    // joins it.
    QTest::newRow("both then in") << InOut << QVariantList {"10:00:01:00", "10:00:11:00", none}
                                  << QVariantList {"10:00:02:00", "10:00:11:00", none} << false << true;
    // The first command did not touch the in point, so a move of it is a new kind of change and
    // stays a step of its own.
    QTest::newRow("out then in") << InOut << QVariantList {"10:00:00:00", "10:00:11:00", none}
                                 << QVariantList {"10:00:01:00", "10:00:11:00", none} << false << false;
    QTest::newRow("in then texts") << Texts << QVariantList {"10:00:01:00", "10:00:10:00", none}
                                   << QVariantList {"Retake", "Goal", "Wide"} << false << false;
    // Different fields of the same entry are kept apart, though both are updates.
    QTest::newRow("in then custom") << Custom << QVariantList {"10:00:01:00", "10:00:10:00", none}
                                    << QVariantList {"camera", "B"} << false << false;
    QTest::newRow("in then in of another entry") << InOut << QVariantList {"10:00:01:00", "10:00:10:00", none}
                                                 << QVariantList {"10:00:02:00", "10:00:10:00", none} << true << false;
}

void TestLogCommands::merge()
{
    QFETCH(Form, secondForm);
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(bool, otherEntry);
    QFETCH(bool, merged);

    const int id = m_list->insert(fixtureEntry(3));
    const int other = m_list->insert(fixtureEntry(2));
    const QString before = summary(m_list->byID(id));
    QVERIFY(stack()->push(makeCommand(InOut, id, first)));
    // Taken between the two pushes, this is where undo must lead when the commands stay separate.
    const QString between = summary(m_list->byID(id));
    QVERIFY(stack()->push(makeCommand(secondForm, otherEntry ? other : id, second)));
    // This and the other summaries are of the first entry, even when the second command changes
    // the other one; in that row it equals the state between the pushes.
    const QString last = summary(m_list->byID(id));
    m_announced->take();

    QCOMPARE(stack()->count(), merged ? 1 : 2);
    stack()->undo();
    // A merged step goes back to before the first move.
    QCOMPARE(summary(m_list->byID(id)), merged ? before : between);
    // Undo takes back the latest step, so the id announced is that of the other entry just in the
    // row where the second command went there.
    QCOMPARE(m_announced->take(), QStringList {line("updated", merged || !otherEntry ? id : other)});
    stack()->redo();
    QCOMPARE(summary(m_list->byID(id)), last);
}

void TestLogCommands::noMergeIntoInactive()
{
    const int id = m_list->insert(fixtureEntry(3));
    QVERIFY(stack()->push(makeCommand(InOut, id, {"10:00:01:00", "10:00:10:00", QImage()})));
    // These two moves would merge, as "in then in" shows; marking the first command inactive is
    // what keeps them apart. Merged into an inactive step, the second move could not be taken
    // back.
    stack()->invalidateCommands(QormCmd::UpdateLog, id);
    QVERIFY(stack()->push(makeCommand(InOut, id, {"10:00:02:00", "10:00:10:00", QImage()})));
    QCOMPARE(stack()->count(), 2);
    m_announced->take();

    // The later move stays a step of its own that undo takes back.
    stack()->undo();
    // Back to the in point of the first move, not to the 10:00:00:00 the entry began with.
    QCOMPARE(m_list->byID(id).in(), tc("10:00:01:00"));
    QCOMPARE(m_announced->take(), QStringList {line("updated", id)});
}

void TestLogCommands::typingMerges_data()
{
    // Steps: "typing X" and "ends X" set the comment as typing goes on or ends (with the entry's
    // name and event, as Return does), "edit X" sets it as the table does, "other X" types into
    // another entry. The comments of the first entry as undo walks back, step by step.
    QTest::addColumn<QStringList>("steps");
    // One comment per undo, so the length of this list is also the number of steps expected on the
    // stack.
    QTest::addColumn<QStringList>("undone");
    // Three commands, one step: a single undo goes from "kp-partial" straight back to "Wide", the
    // comment of the fixture.
    QTest::newRow("pauses and Return: one step")
        << QStringList {"typing k", "typing kp-part", "ends kp-partial"} << QStringList {"Wide"};
    QTest::newRow("an edit after the typing stays its own")
        << QStringList {"typing k", "ends kp", "edit kq"} << QStringList {"kp", "Wide"};
    QTest::newRow("an edit after a pause stays its own")
        << QStringList {"typing k", "edit kq"} << QStringList {"k", "Wide"};
    // Typing joins earlier typing but not an edit, even though both set the same comment.
    QTest::newRow("typing after an edit is a step of its own")
        << QStringList {"edit e", "typing k"} << QStringList {"e", "Wide"};
    // "ends" still joins the typing before it but closes that step, so the next typing opens a new
    // one.
    QTest::newRow("a new typing after Return is a step of its own")
        << QStringList {"typing k", "ends kp", "typing kpq"} << QStringList {"kp", "Wide"};
    // The first undo takes back the text in the other entry, so the first entry still reads "k";
    // the second undo brings "Wide".
    QTest::newRow("typing into another entry") << QStringList {"typing k", "other x"} << QStringList {"k", "Wide"};
}

void TestLogCommands::typingMerges()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, undone);
    const int id = m_list->insert(fixtureEntry(3));
    const int other = m_list->insert(fixtureEntry(2));
    // Supplies the name and event for the "ends" commands, so that these change nothing but the
    // comment.
    const LogListEntry made = m_list->byID(id);
    for (const QString &step : qAsConst(steps)) {
        const QString kind = step.section(QLatin1Char(' '), 0, 0);
        // The text is whatever follows the first blank of the step.
        const QString text = step.section(QLatin1Char(' '), 1);
        QormCmdUpdateLog *command = kind == QLatin1String("ends")
            ? new QormCmdUpdateLog(id, made.name(), made.event(), text)
            : new QormCmdUpdateLog(kind == QLatin1String("other") ? other : id, text);
        // An "edit" gets no typing state and keeps what the constructor set, as an ordinary change
        // does.
        if (kind == QLatin1String("typing") || kind == QLatin1String("other"))
            command->setTyping(QormCmdUpdateLog::TypingGoesOn);
        else if (kind == QLatin1String("ends"))
            command->setTyping(QormCmdUpdateLog::TypingEnds);
        QVERIFY(stack()->push(command));
    }
    // Merging happens during the push, so the count is already final before the first undo.
    QCOMPARE(stack()->count(), undone.size());
    QStringList walked;
    while (stack()->canUndo()) {
        stack()->undo();
        // Reads the first entry after each undo, also when the step undone belonged to the other
        // entry.
        walked << m_list->byID(id).comments();
    }
    QCOMPARE(walked, undone);
}

QTEST_MAIN(TestLogCommands)
#include "tst_logcommands.moc"
