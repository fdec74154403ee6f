// The application's undo stack and the command base: which pushes it takes and which it refuses,
// pushes blocked while a command runs, commands invalidated later, and the saved state.
#include "MessageCapture.h"
#include "TestCommands.h"

#include "model/undo/QormCmd.h"
#include "model/undo/QormUndoStack.h"

#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Maps the first part of a spec, as makeCommand reads it, to a command id and an action text.
struct Kind
{
    // The word before the first colon; matched in full, so "update" does not catch "updateMarker".
    const char *name;
    QormCmd::CommandId id;
    // The source text, which makeCommand passes through tr().
    const char *text;
};

const Kind gKinds[] = {
    {"none", QormCmd::NoCommand, ""},
    {"add", QormCmd::AddLog, "Add Log"},
    {"remove", QormCmd::RemoveLog, "Remove Log"},
    {"update", QormCmd::UpdateLog, "Update Log"},
    {"addMarker", QormCmd::AddSequenceMarker, "Add Marker"},
    {"removeMarker", QormCmd::RemoveSequenceMarker, "Remove Marker"},
    {"updateMarker", QormCmd::UpdateSequenceMarker, "Update Marker"},
    {"template", QormCmd::SetTemplate, "Set Template"},
};

// A command from "kind:object[:flags]", named by the whole text. Flags: m merges with later
// changes of its object; i the constructor found nothing to change; f the constructor made it
// invalid and then valid again.
RecordingCmd *makeCommand(QStringList *journal, const QString &spec)
{
    // For example "update:17:m" gives the parts update, 17 and m. With "add:1" there is no third
    // part, and value(2) returns an empty string, which means no flags.
    const QStringList parts = spec.split(QLatin1Char(':'));
    const QString flags = parts.value(2);
    for (const Kind &kind : gKinds) {
        if (parts.value(0) != QLatin1String(kind.name))
            continue;
        const QString text = QObject::tr(kind.text);
        const int object = parts.value(1).toInt();
        // The m flag decides the class, because merging lies in MergingCmd::mergeWith. Either way
        // the name is the whole spec, so journal lines tell "update:17" from "update:17:m".
        RecordingCmd *command = flags.contains(QLatin1Char('m'))
            ? new MergingCmd(journal, spec, text, kind.id, object)
            : new RecordingCmd(journal, spec, text, kind.id, object);
        // Set before any push, as a constructor would do it.
        if (flags.contains(QLatin1Char('i')))
            command->setValid(false);
        // Ends valid, and the tests expect the text without any trace of the detour.
        if (flags.contains(QLatin1Char('f'))) {
            command->setValid(false);
            command->setValid(true);
        }
        return command;
    }
    // qFatal() ends the program, so a mistyped spec cannot pass for a null command; the return
    // only completes the function.
    qFatal("unknown command kind in %s", qPrintable(spec));
    return nullptr;
}

// The top-level commands' texts, bottom first.
QStringList textsOf(const QUndoStack &stack)
{
    // Children are not visited: a macro adds one text, its own.
    QStringList texts;
    for (int i = 0; i < stack.count(); ++i)
        texts << stack.command(i)->text();
    return texts;
}

// The signals the undo and redo actions follow, in the order they came.
class ActionTexts : public QObject
{
public:
    // Connects on construction, so signals from earlier pushes and undos are not recorded. Create
    // it after the stack has been brought into the state under test.
    explicit ActionTexts(QUndoStack *stack)
    {
        connect(stack, &QUndoStack::undoTextChanged, this, [this](const QString &text) { seen << "undo:" + text; });
        connect(stack, &QUndoStack::redoTextChanged, this, [this](const QString &text) { seen << "redo:" + text; });
    }
    QStringList seen;
};

// Translates the inactive mark only in the stack's own context.
class InactiveTranslator : public QTranslator
{
public:
    // A translator with no file loaded counts as empty, and installTranslator() returns false for
    // an empty one. Answering false here lets the test verify the installation.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // The leading blank belongs to the source text; without it the lookup would not match.
        if (QLatin1String(context) == QLatin1String("QormUndoStack")
            && QLatin1String(sourceText) == QLatin1String(" (inactive)"))
            return QStringLiteral(" (inaktiv)");
        // A null string means no translation was found, so Qt goes on to the source text. The
        // command texts therefore stay as they are.
        return QString();
    }
};

} // namespace

// Most tests come as a pair: the function ending in _data adds rows, and its partner runs once for
// each row with a new journal and a new stack.
class TestUndoStack : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void commandBase_data();
    void commandBase();
    void acceptedPush_data();
    void acceptedPush();
    void refusedPush_data();
    void refusedPush();
    void obsoleteOnFirstRedo_data();
    void obsoleteOnFirstRedo();
    void pushFromWithinCommand_data();
    void pushFromWithinCommand();
    void pushBlockedFlag_data();
    void pushBlockedFlag();
    void invalidation_data();
    void invalidation();
    void inactiveMarkIsTranslated();
    void savedState_data();
    void savedState();
    void clearDeletesEveryCommand();
    void pushAllGroupsValidCommands_data();
    void pushAllGroupsValidCommands();
    void oneStackForTheProgram();
};

void TestUndoStack::cleanup()
{
    // The flag is shared by all commands of the program and this runs after each row, so a flag
    // left set is reported where it happened instead of making later pushes fail.
    QVERIFY(!QormCmd::pushBlocked());
}

// The id column holds plain numbers from 0 to 7 instead of the enum names, so reordering CommandId
// fails here.
void TestUndoStack::commandBase_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("objectId");
    QTest::addColumn<bool>("valid");

    QTest::newRow("placeholder kind") << "none:-1" << 0 << "" << -1 << true;
    QTest::newRow("add log") << "add:1" << 1 << "Add Log" << 1 << true;
    QTest::newRow("remove log") << "remove:2" << 2 << "Remove Log" << 2 << true;
    QTest::newRow("update log") << "update:17" << 3 << "Update Log" << 17 << true;
    QTest::newRow("add marker") << "addMarker:-1" << 4 << "Add Marker" << -1 << true;
    QTest::newRow("remove marker") << "removeMarker:5" << 5 << "Remove Marker" << 5 << true;
    QTest::newRow("update marker") << "updateMarker:6" << 6 << "Update Marker" << 6 << true;
    QTest::newRow("set template") << "template:12" << 7 << "Set Template" << 12 << true;
    // The i flag changes only the validity: kind, text and object stay readable on an invalid
    // command.
    QTest::newRow("found nothing to change") << "update:17:i" << 3 << "Update Log" << 17 << false;
    QTest::newRow("changed its mind") << "update:17:f" << 3 << "Update Log" << 17 << true;
}

// A command reports its kind as its id, so that Qt offers only commands of one kind for
// merging; the base merges nothing; the base's own work is nothing.
void TestUndoStack::commandBase()
{
    QFETCH(QString, spec);
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(int, objectId);
    QFETCH(bool, valid);

    // Declared outside the block because the commands write their "deleted" lines into it from
    // their destructors.
    QStringList journal;
    {
        // No stack is involved; the command is run directly and deleted by the scoped pointer.
        QScopedPointer<RecordingCmd> command(makeCommand(&journal, spec));
        QCOMPARE(command->id(), id);
        QCOMPARE(command->text(), text);
        QCOMPARE(command->actionText(), text);
        QCOMPARE(command->objectId(), objectId);
        QCOMPARE(command->isValid(), valid);

        QScopedPointer<RecordingCmd> same(makeCommand(&journal, spec));
        // Same kind and same object, and still refused: none of these specs has the m flag, so the
        // answer comes from the base class.
        QVERIFY(!command->mergeWith(same.data()));

        command->setObjectId(99);
        QCOMPARE(command->objectId(), 99);

        command->redo();
        command->undo();
        // An invalid command reaches neither redoImpl nor undoImpl, so its journal stays empty.
        // The comparison must stand inside the block, before the destructors add their lines.
        const QStringList ran = valid ? QStringList {"redo " + spec, "undo " + spec} : QStringList();
        QCOMPARE(journal, ran);
    }

    // The base can be created and run by itself, and running it must leave the shared flag clear.
    QormCmd base(QStringLiteral("Base"), QormCmd::UpdateLog, 3);
    base.redo();
    base.undo();
    QVERIFY(base.isValid());
    QVERIFY(!QormCmd::pushBlocked());
}

// indexSignals lists the values that indexChanged carries, one for each push, also when a push
// only folds into the command before it.
void TestUndoStack::acceptedPush_data()
{
    QTest::addColumn<QStringList>("pushes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QList<int>>("indexSignals");

    QTest::newRow("one command") << QStringList {"add:1"} << QStringList {"Add Log"} << QStringList {"redo add:1"}
                                 << QList<int> {1};
    QTest::newRow("constructor changed its mind")
        << QStringList {"add:1:f"} << QStringList {"Add Log"} << QStringList {"redo add:1:f"} << QList<int> {1};
    // Both have id 3, so Qt asks the first to merge the second; RecordingCmd does not override
    // mergeWith, so both stay.
    QTest::newRow("two of a kind, merging refused by the base")
        << QStringList {"update:17", "update:17"} << QStringList {"Update Log", "Update Log"}
        << QStringList {"redo update:17", "redo update:17"} << QList<int> {1, 2};
    // The second command first runs its own redo, then folds into the first and is deleted. The
    // index stays at 1 but is announced again, hence 1 and 1.
    QTest::newRow("same kind and object merge")
        << QStringList {"update:17:m", "update:17:m"} << QStringList {"Update Log"}
        << QStringList {"redo update:17:m", "redo update:17:m", "merged update:17:m into update:17:m",
               "deleted update:17:m"}
        << QList<int> {1, 1};
    // The ids match, so Qt does ask, but MergingCmd::mergeWith compares the objects 17 and 18 and
    // returns false.
    QTest::newRow("other object, no merge")
        << QStringList {"update:17:m", "update:18:m"} << QStringList {"Update Log", "Update Log"}
        << QStringList {"redo update:17:m", "redo update:18:m"} << QList<int> {1, 2};
    // Here the ids 3 and 6 differ, so Qt does not ask at all. mergeWith itself would agree, since
    // both are MergingCmd with object 17; the id is what keeps them apart.
    QTest::newRow("other kind, no merge")
        << QStringList {"update:17:m", "updateMarker:17:m"} << QStringList {"Update Log", "Update Marker"}
        << QStringList {"redo update:17:m", "redo updateMarker:17:m"} << QList<int> {1, 2};
    QTest::newRow("every kind") << QStringList {"add:1", "remove:1", "addMarker:2", "removeMarker:2", "template:3"}
                                << QStringList {"Add Log", "Remove Log", "Add Marker", "Remove Marker", "Set Template"}
                                << QStringList {"redo add:1", "redo remove:1", "redo addMarker:2",
                                       "redo removeMarker:2", "redo template:3"}
                                << QList<int> {1, 2, 3, 4, 5};
}

// A taken command runs its redo at once and stays on the stack (or folds into the one before);
// the actions' signals follow.
void TestUndoStack::acceptedPush()
{
    QFETCH(QStringList, pushes);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ran);
    QFETCH(QList<int>, indexSignals);

    // Must be declared before the stacks: locals are destroyed in reverse order, and a stack's
    // commands still write into the journal when it deletes them.
    QStringList journal;
    QormUndoStack stack;
    QSignalSpy index(&stack, &QUndoStack::indexChanged);
    QSignalSpy canUndo(&stack, &QUndoStack::canUndoChanged);
    QSignalSpy undoText(&stack, &QUndoStack::undoTextChanged);

    // The stack owns a command from here on. A merged one is already deleted when push returns, so
    // no pointer is kept.
    for (const QString &spec : pushes)
        QVERIFY(stack.push(makeCommand(&journal, spec)));

    QCOMPARE(journal, ran);
    QCOMPARE(textsOf(stack), texts);
    // Nothing has been undone, so the index equals the number of top-level commands.
    QCOMPARE(stack.index(), texts.size());
    QList<int> indexes;
    for (const QList<QVariant> &arguments : index)
        indexes << arguments.at(0).toInt();
    QCOMPARE(indexes, indexSignals);
    // Qt emits canUndoChanged and undoTextChanged with each of these pushes, even if the value is
    // the same as before, so all three counts agree.
    QCOMPARE(canUndo.size(), indexSignals.size());
    QVERIFY(canUndo.last().at(0).toBool());
    QCOMPARE(undoText.size(), indexSignals.size());
    QCOMPARE(undoText.last().at(0).toString(), texts.last());
    QCOMPARE(stack.undoText(), texts.last());

    // The same commands handed over as plain commands are taken too.
    QormUndoStack other;
    for (const QString &spec : pushes) {
        // The static type selects the overload for plain commands, which has to recognize the
        // application's kind by itself. The journal grows further here but is no longer compared.
        QUndoCommand *plain = makeCommand(&journal, spec);
        QVERIFY(other.push(plain));
    }
    QCOMPARE(textsOf(other), texts);
}

// journalAfter tells who owns the command after the refusal: a "deleted" line means the stack
// deleted it, an empty list that it was left alone.
void TestUndoStack::refusedPush_data()
{
    QTest::addColumn<QString>("spec"); // empty: a null command; "plain": one of Qt's own
    QTest::addColumn<bool>("asPlain");
    QTest::addColumn<QStringList>("journalAfter");
    QTest::addColumn<QStringList>("warnings");

    // A null command is refused silently, without the warning that an invalid one causes.
    QTest::newRow("null command") << QString() << false << QStringList() << QStringList();
    QTest::newRow("null plain command") << QString() << true << QStringList() << QStringList();
    QTest::newRow("found nothing to change")
        << "update:17:i" << false << QStringList {"deleted update:17:i"} << QStringList {"Invalid command pushed"};
    QTest::newRow("found nothing to change, handed over as plain")
        << "update:17:i" << true << QStringList {"deleted update:17:i"} << QStringList {"Invalid command pushed"};
    // The overload for plain commands refuses Qt's own kind without running or deleting it, so the
    // caller has to delete it.
    QTest::newRow("command of Qt's own") << "plain" << true << QStringList() << QStringList();
    // The stack already holds "update:1:m", the same kind and object, so this command could merge
    // if it got that far. It is refused before its redo.
    QTest::newRow("invalid and merging") << "update:1:mi" << false << QStringList {"deleted update:1:mi"}
                                         << QStringList {"Invalid command pushed"};
}

// A refused push returns false and leaves the stack as it was, without a signal; the refused
// command never runs and is deleted.
void TestUndoStack::refusedPush()
{
    QFETCH(QString, spec);
    QFETCH(bool, asPlain);
    QFETCH(QStringList, journalAfter);
    QFETCH(QStringList, warnings);

    QStringList journal;
    QormUndoStack stack;
    // Gives each row a stack that is not empty, so that a change of texts or index would show.
    // Clearing the journal drops this command's redo line.
    QVERIFY(stack.push(makeCommand(&journal, "update:1:m")));
    journal.clear();
    QSignalSpy index(&stack, &QUndoStack::indexChanged);
    QSignalSpy undoText(&stack, &QUndoStack::undoTextChanged);
    QSignalSpy clean(&stack, &QUndoStack::cleanChanged);

    MessageCapture messages;
    // Keeps ownership in the test, because the stack leaves a refused plain command to its caller.
    // If the stack took it, it would be deleted twice.
    QScopedPointer<PlainCmd> plain(spec == QLatin1String("plain") ? new PlainCmd(&journal) : nullptr);
    // The condition reads as (spec.isEmpty() || plain), so both the null rows and the row with
    // Qt's own command end up with a null pointer here.
    RecordingCmd *command = spec.isEmpty() || plain ? nullptr : makeCommand(&journal, spec);
    bool taken = false;
    // The static type of the argument picks the overload: a cast to QUndoCommand sends the same
    // command through the plain one.
    if (plain)
        taken = stack.push(plain.data());
    else
        taken = asPlain ? stack.push(static_cast<QUndoCommand *>(command)) : stack.push(command);

    // From here command may point to a deleted object; only the journal is looked at.
    QVERIFY(!taken);
    // Neither run nor taken over: the caller still owns it.
    QCOMPARE(journal, journalAfter);
    QCOMPARE(messages.warnings(), warnings);
    QCOMPARE(messages.debugs(), QStringList());
    QCOMPARE(textsOf(stack), QStringList {"Update Log"});
    QCOMPARE(stack.index(), 1);
    // The spies were created after the first push, so a count of 0 means the refusal emitted
    // nothing.
    QCOMPARE(index.size(), 0);
    QCOMPARE(undoText.size(), 0);
    QCOMPARE(clean.size(), 0);
}

void TestUndoStack::obsoleteOnFirstRedo_data()
{
    QTest::addColumn<bool>("inMacro");
    QTest::newRow("alone") << false;
    QTest::newRow("inside a macro") << true;
}

// A command that finds in its first redo that it changed nothing makes itself obsolete: Qt drops
// and deletes it, and the push answers that it was not taken. The next push is judged afresh.
void TestUndoStack::obsoleteOnFirstRedo()
{
    QFETCH(bool, inMacro);

    QStringList journal;
    QormUndoStack stack;
    if (inMacro)
        stack.beginMacro(QStringLiteral("Update Logs"));
    auto *refused = new RecordingCmd(&journal, QStringLiteral("add:1"), QStringLiteral("Add Log"), QormCmd::AddLog, -1);
    // The lambda holds a raw pointer to the command that owns it. That works because it runs only
    // inside this command's own redo.
    refused->duringRedo = [refused] { refused->setObsolete(true); };

    // The pointer is dangling after this call, since the stack has deleted the command.
    QVERIFY(!stack.push(refused));
    QCOMPARE(journal, (QStringList {"redo add:1", "deleted add:1"}));

    // The refusal must not stick: the stack has to look at this command alone when it answers.
    QVERIFY(stack.push(makeCommand(&journal, "add:2")));
    if (inMacro)
        stack.endMacro();
    // The count is 1 both ways: alone it is add:2 itself, otherwise the macro with add:2 as its
    // child. This is why only the undo text differs.
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.undoText(), inMacro ? QStringLiteral("Update Logs") : QStringLiteral("Add Log"));
}

// The word in the where column chooses which run of the outer command tries the inner push; the
// other runs only leave their own line.
void TestUndoStack::pushFromWithinCommand_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QStringList>("texts");

    // The inner command is deleted between the two lines of the outer one, so the refusal happens
    // during the call and is not put off. No "redo inner" may appear.
    QTest::newRow("redo run by the push")
        << "push" << QStringList {"redo outer", "deleted inner", "outer goes on"} << QStringList {"Add Log"};
    QTest::newRow("redo inside a macro") << "macro" << QStringList {"redo outer", "deleted inner", "outer goes on"}
                                         << QStringList {"Add Logs"};
    // The last "redo outer" comes from the stack.redo() that follows in this row too; by then the
    // inner push has been tried and is not repeated.
    QTest::newRow("undo") << "undo"
                          << QStringList {"redo outer", "undo outer", "deleted inner", "outer goes on", "redo outer"}
                          << QStringList {"Add Log"};
    QTest::newRow("redo run by the stack's redo")
        << "redo" << QStringList {"redo outer", "undo outer", "redo outer", "deleted inner", "outer goes on"}
        << QStringList {"Add Log"};
}

// A command that pushes another from its own undo or redo: the inner one is refused with the
// debug line and deleted, and the outer one completes.
void TestUndoStack::pushFromWithinCommand()
{
    QFETCH(QString, where);
    QFETCH(QStringList, ran);
    QFETCH(QStringList, texts);

    QStringList journal;
    QormUndoStack stack;
    auto *outer = new RecordingCmd(&journal, "outer", "Add Log", QormCmd::AddLog, 5);
    // push() runs the first redo itself, so for these two rows the switch must be on before the
    // push.
    bool armed = where == QLatin1String("push") || where == QLatin1String("macro");
    QList<bool> innerTaken;
    // Serves as both redo and undo work, and does nothing unless armed, so one row tries exactly
    // one inner push.
    auto pushInner = [&] {
        if (!armed)
            return;
        // Switched off before the push, so a later run of the outer command finds nothing to do.
        armed = false;
        // The command is handed over for good: the stack deletes it on refusal.
        innerTaken << stack.push(new RecordingCmd(&journal, "inner", "Update Log", QormCmd::UpdateLog, 5));
        journal << "outer goes on";
    };
    outer->duringRedo = pushInner;
    outer->duringUndo = pushInner;

    MessageCapture messages;
    if (where == QLatin1String("macro"))
        stack.beginMacro("Add Logs");
    QVERIFY(stack.push(outer));
    if (where == QLatin1String("macro"))
        stack.endMacro();
    if (where == QLatin1String("undo") || where == QLatin1String("redo")) {
        // For "undo" the switch is on here and off again for the redo below; for "redo" it is the
        // other way round.
        armed = where == QLatin1String("undo");
        stack.undo();
        armed = where == QLatin1String("redo");
        stack.redo();
    }

    // One entry proves that the inner push was tried once, and its value that it was refused.
    QCOMPARE(innerTaken, QList<bool> {false});
    QCOMPARE(journal, ran);
    QCOMPARE(
        messages.debugs(), QStringList {"Pushing a qorm command from within undo() or redo() function is forbidden"});
    QCOMPARE(messages.warnings(), QStringList());
    // The refusal leaves the outer command or its macro as the single step, without the inner
    // text.
    QCOMPARE(textsOf(stack), texts);
    QVERIFY(!QormCmd::pushBlocked());
    // The block ends with the command: the next push is taken.
    QVERIFY(stack.push(makeCommand(&journal, "update:5")));
}

// Without an outer command seen ends with the flag after the step, which must be clear again. With
// one it ends with the flag inside the outer work, which must still be set.
void TestUndoStack::pushBlockedFlag_data()
{
    QTest::addColumn<QString>("outerSpec"); // empty: run the command directly
    QTest::addColumn<QString>("innerSpec");
    QTest::addColumn<QString>("innerStep");
    QTest::addColumn<QList<bool>>("seen");
    QTest::addColumn<QStringList>("ran");

    // seen: the flag inside the inner command's work, then after the inner step; with an outer
    // command, the flag in its work after the inner step.
    QTest::newRow("redo") << QString() << "add:1"
                          << "redo" << QList<bool> {true, false} << QStringList {"redo add:1"};
    QTest::newRow("undo") << QString() << "add:1"
                          << "undo" << QList<bool> {true, false} << QStringList {"undo add:1"};
    // An invalid command does no work, so the first value drops out and only the flag after the
    // step remains.
    QTest::newRow("invalidated command's redo") << QString() << "add:1:i"
                                                << "redo" << QList<bool> {false} << QStringList();
    QTest::newRow("invalidated command's undo") << QString() << "add:1:i"
                                                << "undo" << QList<bool> {false} << QStringList();
    // The invalid inner command returns early and must not clear the flag that the outer one has
    // set, hence the single true.
    QTest::newRow("invalidated command's redo inside another's redo")
        << "update:2"
        << "add:1:i"
        << "redo" << QList<bool> {true} << QStringList {"redo update:2"};
    QTest::newRow("invalidated command's undo inside another's redo")
        << "update:2"
        << "add:1:i"
        << "undo" << QList<bool> {true} << QStringList {"redo update:2"};
    // The second true is the point of this row: when the inner command ends, it puts back the
    // value it found instead of clearing the flag.
    QTest::newRow("another command run inside a redo")
        << "update:2"
        << "add:1"
        << "redo" << QList<bool> {true, true} << QStringList {"redo update:2", "redo add:1"};
    QTest::newRow("another command undone inside a redo")
        << "update:2"
        << "add:1"
        << "undo" << QList<bool> {true, true} << QStringList {"redo update:2", "undo add:1"};
}

// The flag is set exactly while some command's work runs: an invalid command leaves it as it
// was, and a command run from within another's work leaves it set for the rest of that work.
void TestUndoStack::pushBlockedFlag()
{
    QFETCH(QString, outerSpec);
    QFETCH(QString, innerSpec);
    QFETCH(QString, innerStep);
    QFETCH(QList<bool>, seen);
    QFETCH(QStringList, ran);

    QStringList journal;
    QList<bool> flags;
    // Run directly and not through a stack, so a step can be an undo without a redo before it.
    QScopedPointer<RecordingCmd> inner(makeCommand(&journal, innerSpec));
    inner->duringRedo = [&] { flags << QormCmd::pushBlocked(); };
    // Copies the function, so redo and undo record the flag in the same way.
    inner->duringUndo = inner->duringRedo;
    auto innerStepRuns = [&] {
        if (innerStep == QLatin1String("redo"))
            inner->redo();
        else
            inner->undo();
    };

    QScopedPointer<RecordingCmd> outer;
    QormUndoStack stack;
    if (outerSpec.isEmpty()) {
        QVERIFY(!QormCmd::pushBlocked());
        innerStepRuns();
        // The step is over and no other command is running, so this second value has to be false.
        flags << QormCmd::pushBlocked();
    } else {
        outer.reset(makeCommand(&journal, outerSpec));
        QList<bool> pushes;
        // Runs as the outer command's work: first the inner step, then the flag as the inner step
        // left it, then a push to show that the flag has its effect.
        outer->duringRedo = [&] {
            innerStepRuns();
            flags << QormCmd::pushBlocked();
            // This push is expected to be refused, which deletes the command and adds a "deleted"
            // line to the journal.
            pushes << stack.push(makeCommand(&journal, "template:4"));
        };
        MessageCapture messages;
        outer->redo();
        // Still blocked after the inner command: the outer one's push is refused.
        QCOMPARE(pushes, QList<bool> {false});
        // One debug line, from the refused push; running a command directly inside another one is
        // not complained about.
        QCOMPARE(messages.debugs().size(), 1);
        QCOMPARE(stack.count(), 0);
        // Checks the line of the refused command and removes it in one go, so that the journal can
        // be compared with ran below.
        QCOMPARE(journal.takeLast(), QString("deleted template:4"));
    }

    QCOMPARE(flags, seen);
    QCOMPARE(journal, ran);
    QVERIFY(!QormCmd::pushBlocked());
}

// undos is the number of steps taken back before the call, inactive holds stack positions counted
// from 0 at the bottom, and the two texts are the ones next to undo and redo afterwards.
void TestUndoStack::invalidation_data()
{
    QTest::addColumn<int>("commandId");
    QTest::addColumn<int>("objectId");
    QTest::addColumn<int>("undos");
    QTest::addColumn<QList<int>>("inactive");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QString>("redoText");

    // The stack, bottom first: Update Log 17, Update Log 18, Add Log 17, the macro "Update Logs"
    // of Update Log 17 and 18, Update Log 17, Update Marker 17.
    QTest::newRow("update log 17, below the top") << 3 << 17 << 0 << QList<int> {0, 4} << "Update Marker"
                                                  << "";
    // One undo of six puts the index at 5, so position 4, now inactive, is next to undo and the
    // marker at position 5 next to redo.
    QTest::newRow("update log 17, next to undo") << 3 << 17 << 1 << QList<int> {0, 4} << "Update Log (inactive)"
                                                 << "Update Marker";
    // With the index at 4 the macro at position 3 is next to undo. Its text stays unmarked
    // although one of its children is an Update Log for 17.
    QTest::newRow("update log 17, next to redo") << 3 << 17 << 2 << QList<int> {0, 4} << "Update Logs"
                                                 << "Update Log (inactive)";
    // Commands that are already undone are marked too. With the index at 0 there is nothing to
    // undo, so that text is empty.
    QTest::newRow("update log 17, all undone") << 3 << 17 << 6 << QList<int> {0, 4} << ""
                                               << "Update Log (inactive)";
    QTest::newRow("update log 18") << 3 << 18 << 0 << QList<int> {1} << "Update Marker"
                                   << "";
    // The same object as in the rows above but another kind: only position 2 matches, so both id
    // and object have to agree.
    QTest::newRow("add log 17") << 1 << 17 << 3 << QList<int> {2} << "Add Log (inactive)"
                                << "Update Logs";
    QTest::newRow("update marker 17") << 6 << 17 << 0 << QList<int> {5} << "Update Marker (inactive)"
                                      << "";
    QTest::newRow("no such object") << 3 << 99 << 0 << QList<int>() << "Update Marker"
                                    << "";
    QTest::newRow("no such kind") << 2 << 17 << 0 << QList<int>() << "Update Marker"
                                  << "";
    // A macro is a plain QUndoCommand, whose id is -1. The row shows that asking for -1 does not
    // mark it.
    QTest::newRow("the macro's own id") << -1 << -1 << 0 << QList<int>() << "Update Marker"
                                        << "";
}

// Invalidated commands stay on the stack, marked inactive, and do nothing when undone or redone;
// the undo and redo actions are told the texts of the commands next to undo and redo.
void TestUndoStack::invalidation()
{
    QFETCH(int, commandId);
    QFETCH(int, objectId);
    QFETCH(int, undos);
    QFETCH(QList<int>, inactive);
    QFETCH(QString, undoText);
    QFETCH(QString, redoText);

    // Holds the lines of all commands built below; it is cleared before the call under test and
    // again between the undo and redo passes.
    QStringList journal;
    QormUndoStack stack;
    QVERIFY(stack.push(makeCommand(&journal, "update:17")));
    QVERIFY(stack.push(makeCommand(&journal, "update:18")));
    QVERIFY(stack.push(makeCommand(&journal, "add:17")));
    stack.beginMacro("Update Logs");
    // The m flag makes the names differ, so the journal tells these children from the top-level
    // commands for the same objects.
    QVERIFY(stack.push(makeCommand(&journal, "update:17:m")));
    QVERIFY(stack.push(makeCommand(&journal, "update:18:m")));
    stack.endMacro();
    // Stays a step of its own: the command before it is the macro, not an Update Log.
    QVERIFY(stack.push(makeCommand(&journal, "update:17")));
    QVERIFY(stack.push(makeCommand(&journal, "updateMarker:17")));
    for (int i = 0; i < undos; ++i)
        stack.undo();
    const QStringList before = textsOf(stack);
    journal.clear();

    // Created after the undos above, so what it records comes from invalidateCommands alone.
    ActionTexts actions(&stack);
    QSignalSpy index(&stack, &QUndoStack::indexChanged);
    QSignalSpy clean(&stack, &QUndoStack::cleanChanged);
    stack.invalidateCommands(commandId, objectId);

    // The expected texts are the old ones with the mark added at the listed positions, so a mark
    // in any other place fails as well.
    QStringList texts = before;
    for (int i : inactive)
        texts[i] += " (inactive)";
    QCOMPARE(textsOf(stack), texts);
    QCOMPARE(stack.undoText(), undoText);
    QCOMPARE(stack.redoText(), redoText);
    // One pair of signals per command marked, undo first, with the texts of that moment: the
    // last pair carries the texts the actions are left with.
    QCOMPARE(actions.seen.size(), 2 * inactive.size());
    for (int i = 0; i < actions.seen.size(); ++i)
        QVERIFY(actions.seen[i].startsWith(i % 2 ? "redo:" : "undo:"));
    // Rows without a match emit nothing, so there is no last pair to compare.
    if (!inactive.isEmpty())
        QCOMPARE(actions.seen.mid(actions.seen.size() - 2), (QStringList {"undo:" + undoText, "redo:" + redoText}));
    // Marking a command neither moves the index nor touches the clean state, so the two spies must
    // stay empty.
    QCOMPARE(stack.index(), 6 - undos);
    QCOMPARE(index.size(), 0);
    QCOMPARE(clean.size(), 0);
    for (int i = 0; i < stack.count(); ++i) {
        // Gives null for the macro, because the stack creates it as a plain QUndoCommand.
        auto *command = dynamic_cast<const QormCmd *>(stack.command(i));
        if (i == 3) {
            // Commands inside a macro are not looked at.
            QVERIFY(!command);
            QCOMPARE(stack.command(i)->childCount(), 2);
            // The static_cast is right because both children were pushed above through
            // makeCommand, which builds only QormCmd types.
            for (int child = 0; child < 2; ++child)
                QVERIFY(static_cast<const QormCmd *>(stack.command(i)->child(child))->isValid());
        } else {
            QCOMPARE(command->isValid(), !inactive.contains(i));
        }
    }

    // Once inactive, a command is not marked again.
    actions.seen.clear();
    // The matching commands are invalid by now, so the second call must not add the mark twice or
    // emit a signal.
    stack.invalidateCommands(commandId, objectId);
    QCOMPARE(textsOf(stack), texts);
    QCOMPARE(actions.seen, QStringList());

    // Undoing and redoing across the stack runs only the active commands.
    const QStringList names {"update:17", "update:18", "add:17", "", "update:17", "updateMarker:17"};
    QStringList undone;
    // Starts below the index, since only commands that are done can be undone. In the row with six
    // undos the loop does not run and the list stays empty. A macro undoes its children last to
    // first, so 18 comes before 17.
    for (int i = stack.index() - 1; i >= 0; --i) {
        if (i == 3)
            undone << "undo update:18:m"
                   << "undo update:17:m";
        else if (!inactive.contains(i))
            undone << "undo " + names[i];
    }
    QStringList redone;
    // Starts at the bottom, because by the time of the redo the whole stack has been undone,
    // whatever the row's undos were.
    for (int i = 0; i < stack.count(); ++i) {
        if (i == 3)
            redone << "redo update:17:m"
                   << "redo update:18:m";
        else if (!inactive.contains(i))
            redone << "redo " + names[i];
    }
    // Undoes step by step down to the bottom. Inactive commands are still steps that the index
    // passes, but they write nothing.
    stack.setIndex(0);
    QCOMPARE(journal, undone);
    journal.clear();
    // Redoes everything, including the commands that the row had undone at the start.
    stack.setIndex(stack.count());
    QCOMPARE(journal, redone);
    QVERIFY(!QormCmd::pushBlocked());
}

void TestUndoStack::inactiveMarkIsTranslated()
{
    InactiveTranslator translator;
    // Installed before the mark is made, because the text is translated when the command is
    // invalidated.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QStringList journal;
    QormUndoStack stack;
    QVERIFY(stack.push(makeCommand(&journal, "remove:4")));
    stack.invalidateCommands(QormCmd::RemoveLog, 4);
    // Removed before the comparison, so the translated mark must already be part of the command's
    // text. The translator is a local object and must not stay installed beyond the test.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(stack.undoText(), QString("Remove Log (inaktiv)"));
}

// saved has one letter more than there are steps: the first is the state of the new stack, each
// later one the state after a step.
void TestUndoStack::savedState_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("saved"); // before the first step and after each: T or F
    QTest::addColumn<int>("count");

    QTest::newRow("new stack") << QStringList() << "T" << 0;
    // A new stack counts as saved, so the first push already leaves that state.
    QTest::newRow("edits leave it") << QStringList {"push", "push"} << "TFF" << 2;
    // The mark is set at index 2. The steps after it lead to 1, 2, 1, 0 and 1, so only the redo
    // that reaches 2 gives a T.
    QTest::newRow("mark, undo, redo") << QStringList {"push", "push", "mark", "undo", "redo", "undo", "undo", "redo"}
                                      << "TFFTFTFFF" << 2;
    // The undo returns to the empty position, which is saved from the start, so marking it there
    // changes nothing.
    QTest::newRow("marked at the bottom") << QStringList {"push", "undo", "mark", "redo", "undo"} << "TFTTFT" << 1;
    // Clearing counts as saved again, with the bottom as the new saved position: the last undo
    // returns to it. The undone command stays for redo, so the count is 1.
    QTest::newRow("cleared stack") << QStringList {"push", "mark", "push", "clear", "push", "undo"} << "TFTFTFT" << 1;
    // Once forgotten, the bottom is no longer special, and undoing back to it gives F.
    QTest::newRow("forgotten, on an empty stack") << QStringList {"forget", "push", "undo"} << "TFFF" << 1;
    // Passing the old marked position again does not bring the mark back; only the second mark
    // does.
    QTest::newRow("forgotten, then marked")
        << QStringList {"push", "mark", "forget", "undo", "redo", "mark"} << "TFTFFFT" << 1;
    QTest::newRow("forgotten, then cleared") << QStringList {"forget", "clear"} << "TFT" << 0;
    // The marked command is discarded by a new edit: neither its freed address nor the new
    // commands at its position count as saved.
    QTest::newRow("saved position discarded")
        << QStringList {"push", "push", "mark", "undo", "undo", "push", "push", "push"} << "TFFTFFFFF" << 3;
    // An edit that would fold into the marked command stays a step of its own: undoing it
    // returns to the saved state.
    QTest::newRow("edit after the mark") << QStringList {"edit", "mark", "edit", "edit", "undo", "redo"} << "TFTFFTF"
                                         << 2;
    // Without a mark in between, the three edits become one step, so the count is 1.
    QTest::newRow("edits fold before the mark") << QStringList {"edit", "edit", "edit", "mark"} << "TFFFT" << 1;
    // The whole macro is one step: a single undo crosses both of its commands and returns to the
    // mark.
    QTest::newRow("macro") << QStringList {"push", "mark", "macro", "undo", "redo"} << "TFTFTF" << 2;
    QTest::newRow("marked after a macro") << QStringList {"macro", "mark", "undo", "redo"} << "TFTFT" << 1;
}

// Whether the stack stands where it stood when the state was marked saved.
void TestUndoStack::savedState()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, saved);
    QFETCH(int, count);

    QStringList journal;
    QormUndoStack stack;
    // Counted up for each "push" and each command in a macro, so these have objects of their own.
    // They also lack the m flag; only "edit" can fold.
    int object = 100;
    QString seen = stack.isSavedState() ? "T" : "F";
    for (const QString &step : steps) {
        if (step == QLatin1String("push")) {
            QVERIFY(stack.push(makeCommand(&journal, QString("update:%1").arg(++object))));
        } else if (step == QLatin1String("edit")) {
            // The same object with the m flag each time, so consecutive edits offer themselves for
            // merging.
            QVERIFY(stack.push(makeCommand(&journal, "update:1:m")));
        } else if (step == QLatin1String("macro")) {
            stack.beginMacro("Update Logs");
            QVERIFY(stack.push(makeCommand(&journal, QString("update:%1").arg(++object))));
            QVERIFY(stack.push(makeCommand(&journal, QString("update:%1").arg(++object))));
            stack.endMacro();
        } else if (step == QLatin1String("undo")) {
            stack.undo();
        } else if (step == QLatin1String("redo")) {
            stack.redo();
        } else if (step == QLatin1String("mark")) {
            stack.markSavedState();
        } else if (step == QLatin1String("forget")) {
            stack.clearSavedState();
        } else if (step == QLatin1String("clear")) {
            stack.clear();
        } else {
            // Ends the test, so a mistyped step cannot pass unnoticed.
            QFAIL(qPrintable("unknown step " + step));
        }
        // Asked after each step, "mark" and "forget" included, so the string shows where the state
        // changes.
        seen += stack.isSavedState() ? "T" : "F";
    }
    QCOMPARE(seen, saved);
    QCOMPARE(stack.count(), count);
}

void TestUndoStack::clearDeletesEveryCommand()
{
    QStringList journal;
    QormUndoStack stack;
    QVERIFY(stack.push(makeCommand(&journal, "add:1")));
    stack.beginMacro("Remove Logs");
    QVERIFY(stack.push(makeCommand(&journal, "remove:2")));
    QVERIFY(stack.push(makeCommand(&journal, "remove:3")));
    stack.endMacro();
    QVERIFY(stack.push(makeCommand(&journal, "template:4")));
    // Leaves template:4 on the stack as a command to redo, so clear() has to delete commands on
    // both sides of the index.
    stack.undo();
    // Without this the saved state might be a leftover; now the T after clear() has to come from
    // clear() itself.
    stack.clearSavedState();
    journal.clear();
    QSignalSpy index(&stack, &QUndoStack::indexChanged);
    ActionTexts actions(&stack);

    stack.clear();

    // Sorted so that the test does not depend on the order in which the stack deletes its
    // commands.
    journal.sort();
    // Four lines for five deleted commands: the macro is a plain QUndoCommand and writes nothing.
    QCOMPARE(journal, (QStringList {"deleted add:1", "deleted remove:2", "deleted remove:3", "deleted template:4"}));
    QCOMPARE(stack.count(), 0);
    QVERIFY(stack.isSavedState());
    // The index drops from 2 to 0 in one announcement, not step by step, and no command is undone
    // on the way.
    QCOMPARE(index.size(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), 0);
    // Both texts are announced as empty, so the undo and redo actions do not keep the old ones.
    QCOMPARE(actions.seen, (QStringList {"undo:", "redo:"}));
}

// An edit of several rows: one undo step when two or more of its commands do something, the
// invalid ones refused as by push.
void TestUndoStack::pushAllGroupsValidCommands_data()
{
    // taken counts the accepted commands, not the undo steps: three commands in one macro give 3
    // but a single entry in steps.
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<int>("taken");
    QTest::addColumn<QStringList>("steps"); // top-level texts; a macro with its children's count
    // An empty edit must not leave an empty macro on the stack.
    QTest::newRow("none") << QStringList() << 0 << QStringList();
    QTest::newRow("one") << QStringList {"updateMarker:1"} << 1 << QStringList {"Update Marker"};
    QTest::newRow("three") << QStringList {"updateMarker:1", "updateMarker:2", "updateMarker:3"} << 3
                           << QStringList {"Update Markers/3"};
    // Only one command is left after the refusal, so there is no macro and the step carries the
    // command's own text, not the group's.
    QTest::newRow("one of two valid") << QStringList {"updateMarker:1:i", "updateMarker:2"} << 1
                                      << QStringList {"Update Marker"};
    // Two valid commands are enough for a macro, and the invalid one between them does not become
    // a child.
    QTest::newRow("two of three valid") << QStringList {"updateMarker:1", "updateMarker:2:i", "updateMarker:3"} << 2
                                        << QStringList {"Update Markers/2"};
    // Like an empty edit: nothing is taken, so no step may appear.
    QTest::newRow("all invalid") << QStringList {"updateMarker:1:i", "updateMarker:2:i"} << 0 << QStringList();
}

void TestUndoStack::pushAllGroupsValidCommands()
{
    QFETCH(QStringList, specs);
    QFETCH(int, taken);
    QFETCH(QStringList, steps);
    QStringList journal;
    QormUndoStack stack;
    // The unique_ptrs hand the ownership over with the vector; it must not be used again after the
    // move.
    std::vector<std::unique_ptr<QormCmd>> commands;
    for (const QString &spec : specs)
        commands.emplace_back(makeCommand(&journal, spec));
    QCOMPARE(stack.pushAll(std::move(commands), QStringLiteral("Update Markers")), taken);
    QStringList texts;
    for (int i = 0; i < stack.count(); ++i) {
        const QUndoCommand *step = stack.command(i);
        // A macro shows as its text and its number of children, for example "Update Markers/3"; a
        // single command as its text alone.
        texts << (step->childCount() ? step->text() + QLatin1Char('/') + QString::number(step->childCount())
                                     : step->text());
    }
    QCOMPARE(texts, steps);
    // One undo takes the whole edit back.
    journal.clear();
    // For the rows where nothing was taken this undo does nothing, and both sides of the next
    // comparison are 0.
    stack.undo();
    QCOMPARE(journal.filter(QStringLiteral("undo ")).size(), taken);
    // Nothing is left to undo after a single step, so the edit cannot have been split into
    // several.
    QCOMPARE(stack.canUndo(), false);
}

void TestUndoStack::oneStackForTheProgram()
{
    // The other tests use local stacks, so the shared one must still be empty here, and anything
    // pushed to it elsewhere in this program would break the count below.
    QormUndoStack *stack = QormUndoStack::instance();
    QVERIFY(stack);
    QCOMPARE(QormUndoStack::instance(), stack);
    QVERIFY(!stack->parent());
    QCOMPARE(stack->count(), 0);
    QVERIFY(stack->isSavedState());
}

// Creates a QCoreApplication, which installTranslator() needs, and does without a GUI application
// object.
QTEST_GUILESS_MAIN(TestUndoStack)
#include "tst_undostack.moc"
