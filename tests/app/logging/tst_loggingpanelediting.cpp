// The logging panel's operations that change entries, offscreen over the logging model, with
// the current template served by the metadata stand-in (template 4 has the log field "shot").
#include "MessageCapture.h"
#include "PanelFixture.h"
#include "StandInTemplates.h"

#include "model/undo/QormCmd.h"
#include "ui/time/TimecodeEdit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <functional>

using namespace PanelTest;
using Logging::LogList;
using Logging::Panel;

namespace {

// A command whose redo runs what the test gives, as the log commands call the panel.
class RunCmd : public QormCmd
{
public:
    // The work is moved into the command and may run more than once, on the push and again at each
    // redo, so whatever it captures by reference must still exist whenever the stack runs it.
    explicit RunCmd(std::function<void()> work)
        : QormCmd(QStringLiteral("Run"), QormCmd::UpdateLog, -1)
        , m_work(std::move(work))
    {
    }

protected:
    // Pushing the command already runs this, before push() returns. That is how
    // noQuestionWhileACommandRuns() gets into the panel while a command is under way.
    void redoImpl() override { m_work(); }

private:
    // Called without a check: an empty std::function would throw std::bad_function_call, so a
    // command must be given real work.
    std::function<void()> m_work;
};

// Switches the question before changes of in, mark and out points. Adding an entry asks as well,
// so tests first add the entries they need and call this afterwards; otherwise the setting up
// would use up the answer meant for the step under test.
void confirmTimeChanges(bool on)
{
    Settings::instance()->setValue(key("logging/confirm-in-out-change"), on);
}

// The size is what tells one picture from another in these tests. A picture taken from the preview
// is brought to a width of 300 at the same ratio, so 600 by 300 becomes 300 by 150, while one
// given through setThumbnail() keeps its size, such as 40 by 20.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled to have defined content.
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// Each test builds its own Fixture, but the settings, the current template and the undo stack are
// shared by the whole process. init() resets the first two; for the stack, tests note its count
// beforehand and compare against that instead of expecting a fixed number.
class TestLoggingPanelEditing : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the test functions in the order of these declarations. initTestCase() still
    // comes before all of them, and init() before each one, wherever they are declared.
    void loadingShown();
    // A failed check in initTestCase() makes Qt Test skip all test functions, so none of them runs
    // without the template service.
    void initTestCase() { QVERIFY(m_templates.start()); }
    void cleanupTestCase() { m_templates.stop(); }
    void init()
    {
        clearPanelSettings();
        // Tests may leave another template current, as headerStateAcrossTemplates() does with 7.
        // Going back to 4 before each test gives the table the 13 columns, with "shot" at index
        // 12, that the others count on.
        StandInTemplates::Service::use(4);
    }

    void addEntry();
    void addEntryTakesTheGivenID();
    void addEntryThumbnail_data();
    void addEntryThumbnail();
    void thumbnailOnceTheFrameAtTheInPointShows();
    void thumbnailReadWhenThePreviewOpensElsewhere();
    void cardIsNoThumbnail();
    void addEntryRefused_data();
    void addEntryRefused();
    void confirmation_data();
    void confirmation();
    void noQuestionWhileACommandRuns();
    void removeEntryByID();
    void removeCurrentEntry();
    void settersByIDAndSelection();
    void setInPointTakesThumbnailAndSelects();
    void settersNeedingASequence();
    void customData();
    void lockedFields_data();
    void lockedFields();
    void batchAdding();
    void editors();
    void storedSequenceIsReadOnly();
    void templateChangeKeepsHiddenColumnsAndSelection();
    void templateChangeWithoutAClipShown();
    void headerStateAcrossTemplates();
    void deleteKey_data();
    void deleteKey();
    void deleteKeyRefused();
    void nextOrCreate_data();
    void nextOrCreate();
    void nextOrCreateAsksOnce_data();
    void nextOrCreateAsksOnce();
    void nextOrCreateWithoutPreview();
    void tableEditsAskThePanel_data();
    void tableEditsAskThePanel();
    void typedTimeOutOfRange_data();
    void typedTimeOutOfRange();

private:
    // Started once for the class and stopped at the end. Tests change the current template through
    // the static use(), and headerStateAcrossTemplates() adds a template of its own through this
    // object.
    StandInTemplates::Service m_templates;
};

void TestLoggingPanelEditing::addEntry()
{
    Fixture fixture;
    QSignalSpy added(&fixture.panel, &Panel::entryAdded);
    // With -1 the panel chooses the id itself and returns it. A refused entry gives -1 instead, so
    // a positive result means the entry was added.
    const int id = fixture.panel.addEntry(given("First", "10:00:30:00", "10:00:40:00"), -1);
    QVERIFY(id > 0);
    QCOMPARE(fixture.panel.count(), 1);
    const Logging::LogListEntry entry = fixture.panel.byID(id);
    QCOMPARE(entry.name(), QStringLiteral("First"));
    QCOMPARE(entry.in(), tc("10:00:30:00"));
    QCOMPARE(entry.out(), tc("10:00:40:00"));
    // The new entry is selected.
    QCOMPARE(fixture.panel.currentEntry().id(), id);
    // The selection moves on with each single addition; batchAdding() shows the case where it
    // stays.
    const int second = fixture.panel.addEntry(given("Second", "10:01:00:00"), -1);
    QCOMPARE(fixture.panel.currentEntry().id(), second);
    // An in point outside the sequence is refused by the model; the entry keeps none.
    const int outside = fixture.panel.addEntry(given("Outside", "11:00:00:00"), -1);
    // 11:00:00:00 lies past the end of the clip, which runs from 10:00:00:00 to 10:10:00:00. The
    // entry as such is still added and can be found by its id.
    QVERIFY(outside > 0);
    QVERIFY(fixture.panel.byID(outside).valid());
}

// A provider that waits on the service reads the entries in the background: the table shows a
// busy cursor and says it is loading until they come.
void TestLoggingPanelEditing::loadingShown()
{
    // With false the fixture leaves the connecting to the test. The provider can so be told to
    // work in the background and be given an entry before setSequence() makes the model read.
    Fixture fixture(false);
    fixture.provider->onWorker = true;
    fixture.provider->store("stored", tc("10:01:00:00"), tc("10:02:00:00"));
    fixture.panel.setLogDataProviderInterface(fixture.provider);
    fixture.panel.setSequence(fixture.sequence);
    fixture.panel.setInterface(&fixture.preview);
    // No events are processed between setSequence() and these three checks, so they see the
    // loading state. The entries come in once QTRY_COMPARE below lets the event loop run.
    QCOMPARE(fixture.table()->viewport()->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(fixture.table()->accessibleDescription(), QStringLiteral("Loading log entries..."));
    QCOMPARE(fixture.panel.count(), 0);
    QTRY_COMPARE(fixture.panel.count(), 1);
    QCOMPARE(fixture.table()->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(fixture.table()->accessibleDescription(), QString());
    // The fixture is destroyed when the function returns, so the test first waits until the model
    // has no flush running.
    QTRY_VERIFY(!fixture.model()->impl()->flushRunning());
}

void TestLoggingPanelEditing::addEntryTakesTheGivenID()
{
    Fixture fixture;
    // An id other than -1 is used as it is and handed back. deleteKey() and nextOrCreate() rely on
    // the same from the undo side: an entry that is brought back is found under its former id.
    QCOMPARE(fixture.panel.addEntry(given("Again", "10:00:00:00"), 5007), 5007);
    QCOMPARE(fixture.panel.byID(5007).name(), QStringLiteral("Again"));
}

void TestLoggingPanelEditing::addEntryThumbnail_data()
{
    QTest::addColumn<QString>("thumbnailID");
    QTest::addColumn<bool>("withPreviewPicture");
    QTest::addColumn<QSize>("thumbnail");
    // The picture is 600 by 300 and is halved to 300 by 150. A row with an invalid QSize() expects
    // the entry to have no thumbnail at all.
    QTest::newRow("preview picture, 300 wide") << QString() << true << QSize(300, 150);
    QTest::newRow("empty id takes it too") << QStringLiteral("") << true << QSize(300, 150);
    QTest::newRow("other id takes it") << QStringLiteral("thumb-1") << true << QSize(300, 150);
    // This one id keeps the preview's picture from being taken. The match is exact, as the row
    // after it shows with capitals.
    QTest::newRow("pending keeps none") << QStringLiteral("_pending_") << true << QSize();
    QTest::newRow("pending is case-sensitive") << QStringLiteral("_PENDING_") << true << QSize(300, 150);
    QTest::newRow("no picture") << QString() << false << QSize();
}

void TestLoggingPanelEditing::addEntryThumbnail()
{
    QFETCH(QString, thumbnailID);
    QFETCH(bool, withPreviewPicture);
    QFETCH(QSize, thumbnail);
    Fixture fixture;
    if (withPreviewPicture)
        fixture.preview.image = picture(600, 300);
    Logging::LogListEntry entry = given("Pictured", "10:00:00:00");
    // A null string stands for an entry whose thumbnail id was never set, so the setter is not
    // called for it.
    if (!thumbnailID.isNull())
        entry.setThumbnailID(thumbnailID);
    const int id = fixture.panel.addEntry(entry, -1);
    QVERIFY(id > 0);
    const QImage taken = fixture.model()->entry(id)->thumbnail();
    // A null QImage reports a size of 0 by 0, which is not equal to the invalid QSize() (-1 by -1)
    // in the data rows, so it is translated before the comparison.
    QCOMPARE(taken.isNull() ? QSize() : taken.size(), thumbnail);
}

// An entry typed while the preview shows no picture yet gets the picture at its in point once the
// preview shows it (not one at another time), in the table and in what is sent to the service; a
// later picture leaves it alone, and a picture given to an entry first is not replaced.
void TestLoggingPanelEditing::thumbnailOnceTheFrameAtTheInPointShows()
{
    Fixture fixture;
    fixture.preview.time = tc("10:00:05:00");
    const QList<int> ids = fixture.add({"10:00:05:00", "10:03:00:00"});
    const int early = ids.at(0);
    const int given = ids.at(1);
    QVERIFY(fixture.model()->entry(early)->thumbnail().isNull());
    // Given by hand before any frame is shown, this picture must survive the frame at 10:03:00:00
    // further down.
    fixture.panel.setThumbnail(picture(40, 20), given);
    // Runs the flush now instead of waiting for the model's timer. With both entries stored
    // beforehand, a thumbnail that comes later has to go out as an update of a stored entry.
    fixture.model()->impl()->onTimeout();
    QTRY_COMPARE(fixture.provider->stored.size(), 2);
    // Empties the provider's record of calls, so the comparison after the next flush sees only
    // what the new thumbnail caused.
    fixture.provider->takeCalls();

    // A picture at another time is not the entry's.
    fixture.preview.time = tc("10:00:04:00");
    fixture.preview.image = picture(600, 300);
    // The panel has dealt with the frame by the time emit returns, as the check after the next
    // emit shows, so this check that nothing was taken needs no waiting.
    emit fixture.preview.frameShown();
    QVERIFY(fixture.model()->entry(early)->thumbnail().isNull());

    fixture.preview.time = tc("10:00:05:00");
    emit fixture.preview.frameShown();
    QCOMPARE(fixture.model()->entry(early)->thumbnail().size(), QSize(300, 150));
    const QModelIndex cell = fixture.model()->indexForEntry(early, Logging::ColumnThumb);
    // The table gets its picture from the model's decoration role, so the cell is checked apart
    // from the entry itself.
    QCOMPARE(fixture.model()->data(cell, Qt::DecorationRole).value<QImage>().size(), QSize(300, 150));
    fixture.model()->impl()->onTimeout();
    // An entry has a local id in the model and another one at the provider. databaseID(7) gives
    // the second, which the provider uses in the calls it records and as the key of what it has
    // stored.
    const int stored = fixture.model()->entry(early)->databaseID(7);
    QTRY_COMPARE(fixture.provider->callsMade(), QStringList {QStringLiteral("update %1").arg(stored)});
    QCOMPARE(fixture.provider->stored.value(stored).thumbnail().size(), QSize(300, 150));

    // Taken once; the given picture stays.
    fixture.preview.image = picture(600, 600);
    fixture.preview.time = tc("10:03:00:00");
    emit fixture.preview.frameShown();
    fixture.preview.time = tc("10:00:05:00");
    emit fixture.preview.frameShown();
    QCOMPARE(fixture.model()->entry(early)->thumbnail().size(), QSize(300, 150));
    QCOMPARE(fixture.model()->entry(given)->thumbnail().size(), QSize(40, 20));
}

// An entry typed while the clip opens, whose preview then opens elsewhere (it was moved on
// meanwhile) and so may never show the frame at the in point: that frame is read for it, once, and
// taken when it comes, in the table and in what is sent to the service; a picture read at another
// time is not the entry's, and the read of an in point moved meanwhile is not taken, the new in
// point being read instead.
void TestLoggingPanelEditing::thumbnailReadWhenThePreviewOpensElsewhere()
{
    Fixture fixture;
    fixture.preview.time = tc("10:00:05:00");
    fixture.preview.image = picture(600, 300);
    // The preview stands at the first entry's in point and has an image. Only this flag keeps the
    // image from being taken when the entry is added.
    fixture.preview.card = true;
    const QList<int> ids = fixture.add({"10:00:05:00", "10:01:00:00"});
    const int typed = ids.at(0);
    const int moved = ids.at(1);
    fixture.model()->impl()->onTimeout();
    QTRY_COMPARE(fixture.provider->stored.size(), 2);
    fixture.provider->takeCalls();
    // A card shown elsewhere asks nothing: the clip is still opening.
    fixture.preview.time = tc("10:00:07:00");
    emit fixture.preview.frameShown();
    // calls holds other calls to the preview too, so the list is filtered for the text of the read
    // requests.
    QVERIFY(fixture.preview.calls.filter("readPicture").isEmpty());

    // Opened two seconds on, and on from there: each in point is read once.
    fixture.preview.card = false;
    emit fixture.preview.frameShown();
    fixture.preview.time = tc("10:00:08:00");
    emit fixture.preview.frameShown();
    // Two frames were shown since the clip opened, at 10:00:07:00 and 10:00:08:00, yet each in
    // point is asked for once. The second frame must not repeat a request that is still waiting
    // for its picture.
    QCOMPARE(fixture.preview.calls.filter("readPicture"),
        QStringList({"readPicture 10:00:05:00", "readPicture 10:01:00:00"}));
    QVERIFY(fixture.model()->entry(typed)->thumbnail().isNull());

    // The second entry's in point moves before its picture is read.
    fixture.panel.setInPoint(tc("10:01:02:00"), moved, Logging::LogList::KeepThumbnail);
    // Neither of these pictures has a taker: no entry starts at 10:00:07:00, and the one that
    // started at 10:01:00:00 has moved to 10:01:02:00. A picture is matched by the in point an
    // entry has when it arrives, not by the one it had when asked for.
    emit fixture.preview.pictureRead(tc("10:00:07:00"), picture(800, 400));
    emit fixture.preview.pictureRead(tc("10:01:00:00"), picture(800, 400));
    QVERIFY(fixture.model()->entry(typed)->thumbnail().isNull());
    QVERIFY(fixture.model()->entry(moved)->thumbnail().isNull());
    // The picture that fits is square, 600 by 600, and becomes 300 by 300. The refused ones, 800
    // by 400, would have given 300 by 150, so the size tells which was taken.
    emit fixture.preview.pictureRead(tc("10:00:05:00"), picture(600, 600));
    QCOMPARE(fixture.model()->entry(typed)->thumbnail().size(), QSize(300, 300));
    const QModelIndex cell = fixture.model()->indexForEntry(typed, Logging::ColumnThumb);
    QCOMPARE(fixture.model()->data(cell, Qt::DecorationRole).value<QImage>().size(), QSize(300, 300));
    fixture.model()->impl()->onTimeout();
    const int stored = fixture.model()->entry(typed)->databaseID(7);
    // Looks for the update among the calls instead of comparing the whole list, since the other
    // entry's moved in point may go out in the same flush.
    QTRY_VERIFY(fixture.provider->callsMade().contains(QStringLiteral("update %1").arg(stored)));
    QCOMPARE(fixture.provider->stored.value(stored).thumbnail().size(), QSize(300, 300));

    // The moved in point is read at the next frame; taken once.
    fixture.preview.calls.clear();
    fixture.preview.time = tc("10:00:09:00");
    emit fixture.preview.frameShown();
    QCOMPARE(fixture.preview.calls.filter("readPicture"), QStringList({"readPicture 10:01:02:00"}));
    // 600 by 150 becomes 300 by 75, a shape no other picture in this test has.
    emit fixture.preview.pictureRead(tc("10:01:02:00"), picture(600, 150));
    QCOMPARE(fixture.model()->entry(moved)->thumbnail().size(), QSize(300, 75));
    emit fixture.preview.pictureRead(tc("10:00:05:00"), picture(800, 400));
    emit fixture.preview.frameShown();
    QCOMPARE(fixture.model()->entry(typed)->thumbnail().size(), QSize(300, 300));
    // Still the single request for 10:01:02:00: once both entries have pictures, the last frame
    // asks for nothing more.
    QCOMPARE(fixture.preview.calls.filter("readPicture").size(), 1);
}

// An entry typed while the preview shows its card ("Opening..." as the clip opens) does not take
// the card as its picture: it waits for the frame at its in point, in the table and on the service.
void TestLoggingPanelEditing::cardIsNoThumbnail()
{
    Fixture fixture;
    fixture.preview.time = tc("10:00:05:00");
    fixture.preview.image = picture(600, 300);
    // The image and the time would both suit the entry, so the card flag alone decides that
    // nothing is taken.
    fixture.preview.card = true;
    const int id = fixture.add({"10:00:05:00"}).value(0);
    QVERIFY(fixture.model()->entry(id)->thumbnail().isNull());
    fixture.model()->impl()->onTimeout();
    QTRY_COMPARE(fixture.provider->stored.size(), 1);
    const int stored = fixture.model()->entry(id)->databaseID(7);
    // The entry reaches the provider without a picture first, so the picture has to follow later
    // in an update of its own.
    QVERIFY(fixture.provider->stored.value(stored).thumbnail().isNull());
    fixture.provider->takeCalls();

    // Another card at the in point is no frame either.
    emit fixture.preview.frameShown();
    QVERIFY(fixture.model()->entry(id)->thumbnail().isNull());

    fixture.preview.card = false;
    fixture.preview.image = picture(600, 600);
    // The same signal at the same time as before, but now with the card gone, so this time the
    // picture is taken.
    emit fixture.preview.frameShown();
    QCOMPARE(fixture.model()->entry(id)->thumbnail().size(), QSize(300, 300));
    fixture.model()->impl()->onTimeout();
    QTRY_COMPARE(fixture.provider->callsMade(), QStringList {QStringLiteral("update %1").arg(stored)});
    QCOMPARE(fixture.provider->stored.value(stored).thumbnail().size(), QSize(300, 300));
}

void TestLoggingPanelEditing::addEntryRefused_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("no sequence") << "no sequence";
    QTest::newRow("invalid sequence") << "invalid sequence";
    QTest::newRow("read-only") << "read-only";
}

void TestLoggingPanelEditing::addEntryRefused()
{
    QFETCH(QString, why);
    Fixture fixture;
    // A sequence can be missing in two ways: a null pointer, or a pointer to a sequence built from
    // an empty list of ids, which counts as invalid. addEntry() has to refuse both, as well as a
    // panel set to read-only.
    if (why == QLatin1String("no sequence"))
        fixture.panel.setSequence(Qorm::SequencePtr());
    else if (why == QLatin1String("invalid sequence"))
        fixture.panel.setSequence(
            Qorm::SequencePtr(new Qorm::Sequence(QList<int> {}, Qorm::Sequence::SEQUENCE_LOGGING)));
    else
        fixture.panel.setReadOnly(true);
    // -1 tells the caller of the refusal. The row count is asked of the model itself, to show that
    // no row went in despite it.
    QCOMPARE(fixture.panel.addEntry(given("Refused", "10:00:00:00"), -1), -1);
    QCOMPARE(fixture.model()->rowCount(), 0);
}

void TestLoggingPanelEditing::confirmation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("changed");
    // Each of the four operations that touch a time gets three rows. "in: Cancel", for example,
    // has the setting on, expects one box, answers it with Cancel and expects the in point to
    // stay.
    for (const char *operation : {"add", "in", "mark", "out"}) {
        QTest::addRow("%s: setting off", operation) << operation << false << 0 << 0 << true;
        QTest::addRow("%s: OK", operation) << operation << true << int(QMessageBox::Ok) << 1 << true;
        QTest::addRow("%s: Cancel", operation) << operation << true << int(QMessageBox::Cancel) << 1 << false;
    }
    // The setting is on for these rows and no answer is prepared, so a question would show at once
    // in the number of boxes, which has to be 0.
    for (const char *operation : {"name", "comment", "rating"})
        QTest::addRow("%s never asks", operation) << operation << true << 0 << 0 << true;
}

void TestLoggingPanelEditing::confirmation()
{
    QFETCH(QString, operation);
    QFETCH(bool, setting);
    QFETCH(int, answer);
    QFETCH(int, asked);
    QFETCH(bool, changed);
    Fixture fixture;
    // Added while the setting is still off. Adding with it on would ask a question of its own and
    // spoil the count of boxes.
    const int id = fixture.panel.addEntry(given("Entry", "10:00:10:00", "10:00:20:00"), -1);
    confirmTimeChanges(setting);
    // 0 is QMessageBox::NoButton and means that no question is expected, so no answer is queued.
    if (answer)
        fixture.calls.answerNext(QMessageBox::StandardButton(answer));
    const Logging::LogListEntry before = fixture.panel.byID(id);
    bool done = false;
    if (operation == QLatin1String("add")) {
        done = fixture.panel.addEntry(given("New", "10:01:00:00"), -1) > 0;
    } else if (operation == QLatin1String("in")) {
        // The new times all fit the entry, which runs from 10:00:10:00 to 10:00:20:00: in at
        // second 5, mark at 15, out at 25. If a change does not come about, the answer is the only
        // reason.
        fixture.panel.setInPoint(tc("10:00:05:00"), id, LogList::KeepThumbnail);
        done = fixture.panel.byID(id).in() != before.in();
    } else if (operation == QLatin1String("mark")) {
        fixture.panel.setMarkPoint(tc("10:00:15:00"), id);
        done = fixture.panel.byID(id).mark() != before.mark();
    } else if (operation == QLatin1String("out")) {
        fixture.panel.setOutPoint(tc("10:00:25:00"), id, LogList::KeepThumbnail);
        done = fixture.panel.byID(id).out() != before.out();
    } else if (operation == QLatin1String("name")) {
        fixture.panel.setName(QStringLiteral("Renamed"), id);
        done = fixture.panel.byID(id).name() == QLatin1String("Renamed");
    } else if (operation == QLatin1String("comment")) {
        fixture.panel.setComment(QStringLiteral("Noted"), id);
        done = fixture.panel.byID(id).comments() == QLatin1String("Noted");
    } else {
        fixture.panel.setRating(5, id);
        done = fixture.panel.byID(id).rating() == 5;
    }
    QCOMPARE(done, changed);
    QCOMPARE(fixture.calls.boxes().size(), asked);
    QCOMPARE(fixture.calls.unexpected(), QStringList());
    if (asked) {
        const ModalCalls::MessageBox box = fixture.calls.boxes().constFirst();
        QCOMPARE(box.title, QStringLiteral("confirm adjusting in/out points"));
        QCOMPARE(box.text, QStringLiteral("are you sure you want to modify the in or out point?"));
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        // Cancel is the default button, so pressing Return without reading leaves the times alone.
        QCOMPARE(box.defaultButton, QMessageBox::Cancel);
        QCOMPARE(box.parent, nullptr);
    }
    if (operation == QLatin1String("add"))
        QCOMPARE(fixture.panel.count(), changed ? 2 : 1);
}

void TestLoggingPanelEditing::noQuestionWhileACommandRuns()
{
    Fixture fixture;
    const int id = fixture.panel.addEntry(given("Entry", "10:00:10:00", "10:00:20:00"), -1);
    confirmTimeChanges(true);
    int added = -1;
    // Each of the three calls would ask if made directly with the setting on. No answer is queued
    // here, and the box count of 0 below shows that the running command keeps the questions back.
    QVERIFY(QormUndoStack::instance()->push(new RunCmd([&] {
        fixture.panel.setInPoint(tc("10:00:05:00"), id, LogList::KeepThumbnail);
        fixture.panel.setOutPoint(tc("10:00:30:00"), id, LogList::KeepThumbnail);
        added = fixture.panel.addEntry(given("Redone", "10:02:00:00"), -1);
    })));
    QCOMPARE(fixture.calls.boxes().size(), 0);
    QCOMPARE(fixture.panel.byID(id).in(), tc("10:00:05:00"));
    QCOMPARE(fixture.panel.byID(id).out(), tc("10:00:30:00"));
    QVERIFY(added > 0);
    // Outside a command it asks, and the caller's answer holds.
    QVERIFY(!QormCmd::pushBlocked());
    fixture.calls.answerNext(QMessageBox::Cancel);
    QVERIFY(!fixture.panel.confirmTimeChange());
    fixture.calls.answerNext(QMessageBox::Ok);
    QVERIFY(fixture.panel.confirmTimeChange());
    // Read-only never confirms.
    fixture.panel.setReadOnly(true);
    QVERIFY(!fixture.panel.confirmTimeChange());
    // Two boxes for the two questions answered above. The read-only call returned false without
    // opening a third.
    QCOMPARE(fixture.calls.boxes().size(), 2);
}

void TestLoggingPanelEditing::removeEntryByID()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    // An id no entry has removes nothing, although the model has rows.
    QVERIFY(!fixture.panel.removeEntry(9999));
    QCOMPARE(fixture.panel.count(), 3);
    QVERIFY(fixture.panel.removeEntry(ids.at(1)));
    QCOMPARE(fixture.panel.count(), 2);
    QVERIFY(!fixture.panel.byID(ids.at(1)).valid());
    // The row that took its place is selected.
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(2));
    // Removing the same id a second time reports failure and leaves the other entries in place.
    QVERIFY(!fixture.panel.removeEntry(ids.at(1)));
    // This is now the last row, so nothing moves up into its place and the selection goes to the
    // row before it.
    QVERIFY(fixture.panel.removeEntry(ids.at(2)));
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(0));
    fixture.panel.setReadOnly(true);
    QVERIFY(!fixture.panel.removeEntry(ids.at(0)));
    QCOMPARE(fixture.panel.count(), 1);
}

void TestLoggingPanelEditing::removeCurrentEntry()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    // -1 clears the selection here, whereas in the setters the same value means the selected
    // entry.
    fixture.panel.selectEntryByID(-1);
    // Without an argument removeEntry() works on the selected entry and returns the id it removed,
    // or -1 if it removed none. The overload that takes an id returns a bool.
    QCOMPARE(fixture.panel.removeEntry(), -1);
    fixture.panel.selectEntryByID(ids.at(0));
    QCOMPARE(fixture.panel.removeEntry(), ids.at(0));
    QCOMPARE(fixture.panel.count(), 1);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(1));
    fixture.panel.setReadOnly(true);
    QCOMPARE(fixture.panel.removeEntry(), -1);
    fixture.panel.setReadOnly(false);
    QCOMPARE(fixture.panel.removeEntry(), ids.at(1));
    QCOMPARE(fixture.panel.removeEntry(), -1);
}

void TestLoggingPanelEditing::settersByIDAndSelection()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    fixture.panel.selectEntryByID(ids.at(0));
    // -1 is the selected row.
    fixture.panel.setName(QStringLiteral("Selected"), -1);
    fixture.panel.setEventName(QStringLiteral("Kick-off"), -1);
    fixture.panel.setColor(QColor(Qt::red), -1);
    fixture.panel.setRating(4, -1);
    const Logging::LogListEntry first = fixture.panel.byID(ids.at(0));
    QCOMPARE(first.name(), QStringLiteral("Selected"));
    QCOMPARE(first.event(), QStringLiteral("Kick-off"));
    QCOMPARE(first.color(), QColor(Qt::red));
    QCOMPARE(first.rating(), 4);
    // An id reaches its entry whatever is selected.
    fixture.panel.setThumbnail(picture(40, 20), ids.at(1));
    QCOMPARE(fixture.model()->entry(ids.at(1))->thumbnail().size(), QSize(40, 20));
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(0));
    fixture.panel.setComment(QStringLiteral("Second"), ids.at(1));
    QCOMPARE(fixture.panel.byID(ids.at(1)).comments(), QStringLiteral("Second"));
    // With nothing (or several) selected, -1 reaches nothing.
    fixture.panel.selectEntryByID(-1);
    fixture.panel.setName(QStringLiteral("Nobody"), -1);
    // An id that no entry has is ignored; it does not fall back to the selected entry.
    fixture.panel.setName(QStringLiteral("Nobody"), 9999);
    QCOMPARE(fixture.panel.byID(ids.at(0)).name(), QStringLiteral("Selected"));
    // The name the fixture's add() gave the second entry, so neither of the two calls above
    // reached it.
    QCOMPARE(fixture.panel.byID(ids.at(1)).name(), QStringLiteral("B"));
    fixture.panel.setCurrentTemplate(5);
    // setCurrentTemplate() on the panel leaves the table's columns alone: "shot" is still at 12,
    // though template 5 has no such field. In templateChangeKeepsHiddenColumnsAndSelection() the
    // columns change when the service switches the template.
    QCOMPARE(fixture.model()->customColumn(QStringLiteral("shot")), 12);
}

void TestLoggingPanelEditing::setInPointTakesThumbnailAndSelects()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    // Set only after both entries were added, since adding can take the preview's picture by
    // itself. A thumbnail found later must then come from setInPoint().
    fixture.preview.image = picture(900, 450);
    fixture.panel.selectEntryByID(ids.at(1));
    // The other entry is selected at this point, so the check below shows that setInPoint() moves
    // the selection to the entry it changed.
    fixture.panel.setInPoint(tc("10:00:02:00"), ids.at(0), LogList::TakeThumbnail);
    QCOMPARE(fixture.panel.byID(ids.at(0)).in(), tc("10:00:02:00"));
    QCOMPARE(fixture.model()->entry(ids.at(0))->thumbnail().width(), 300);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(0));
    // Keeping the picture leaves it alone; the mark point selects too.
    fixture.panel.setInPoint(tc("10:01:02:00"), ids.at(1), LogList::KeepThumbnail);
    QVERIFY(fixture.model()->entry(ids.at(1))->thumbnail().isNull());
    fixture.panel.setMarkPoint(tc("10:01:30:00"), ids.at(1));
    QCOMPARE(fixture.panel.byID(ids.at(1)).mark(), tc("10:01:30:00"));
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(1));
    // The out point selects nothing.
    fixture.panel.setOutPoint(tc("10:00:50:00"), ids.at(0), LogList::TakeThumbnail);
    QCOMPARE(fixture.panel.byID(ids.at(0)).out(), tc("10:00:50:00"));
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(1));
}

void TestLoggingPanelEditing::settersNeedingASequence()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00"});
    // Reads the entry directly from the model, so the checks do not depend on how the panel
    // behaves without a valid sequence. The pointer may be kept because nothing below adds or
    // removes a row. The sequence is swapped in the panel's private data, not through
    // setSequence(), which is why the rows stay.
    Logging::LogListEntry *entry = fixture.model()->entry(ids.at(0));
    // Invalid from now on: the model keeps its rows, the panel shows no sequence.
    fixture.d()->sequence = Qorm::SequencePtr(new Qorm::Sequence(QList<int> {}, Qorm::Sequence::SEQUENCE_LOGGING));
    fixture.panel.setName(QStringLiteral("No"), ids.at(0));
    fixture.panel.setComment(QStringLiteral("No"), ids.at(0));
    fixture.panel.setInPoint(tc("10:00:01:00"), ids.at(0), LogList::KeepThumbnail);
    QCOMPARE(entry->name(), QStringLiteral("A"));
    QVERIFY(entry->comments() != QLatin1String("No"));
    QCOMPARE(entry->in(), tc("10:00:00:00"));
    // The others need none.
    fixture.panel.setRating(5, ids.at(0));
    fixture.panel.setEventName(QStringLiteral("Yes"), ids.at(0));
    QCOMPARE(entry->rating(), 5);
    QCOMPARE(entry->event(), QStringLiteral("Yes"));
}

void TestLoggingPanelEditing::customData()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    // Template 5 leaves 12 columns, at indexes 0 to 11, so the one log field of template 4 comes
    // next, at 12.
    QCOMPARE(fixture.model()->customColumn(QStringLiteral("shot")), 12);
    fixture.panel.setCustomData(QStringLiteral("shot"), QStringLiteral("close"), ids.at(1));
    QCOMPARE(fixture.panel.customData(QStringLiteral("shot"), ids.at(1)).toString(), QStringLiteral("close"));
    fixture.panel.selectEntryByID(ids.at(1));
    QCOMPARE(fixture.panel.customData(QStringLiteral("shot"), -1).toString(), QStringLiteral("close"));
    // An unknown entry simply gives an invalid value. An unknown column, as below, also logs a
    // warning.
    QVERIFY(!fixture.panel.customData(QStringLiteral("shot"), 9999).isValid());
    // Has to be announced before the call. Qt Test fails the test if the message does not come, so
    // this also checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, "Logging::Panel::customData - unknown column: \"weather\"");
    QVERIFY(!fixture.panel.customData(QStringLiteral("weather"), ids.at(1)).isValid());
    QTest::ignoreMessage(QtWarningMsg, "Logging::Panel::setCustomData - unknown column: \"weather\"");
    fixture.panel.setCustomData(QStringLiteral("weather"), QStringLiteral("rain"), ids.at(1));
    QVERIFY(!fixture.panel.byID(ids.at(1)).customData().contains(QStringLiteral("weather")));
}

void TestLoggingPanelEditing::lockedFields_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("select");
    // An invalid QVariant in the last two columns means that the selected entry has no value for
    // the field, or that the new entry must not get one.
    QTest::addColumn<QVariant>("selectedValue");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("locked, carried") << true << true << QVariant(QStringLiteral("2")) << QVariant(QStringLiteral("2"));
    QTest::newRow("locked, selected has none") << true << true << QVariant() << QVariant();
    QTest::newRow("locked, nothing selected") << true << false << QVariant(QStringLiteral("2")) << QVariant();
    QTest::newRow("not locked") << false << true << QVariant(QStringLiteral("2")) << QVariant();
}

void TestLoggingPanelEditing::lockedFields()
{
    QFETCH(bool, locked);
    QFETCH(bool, select);
    QFETCH(QVariant, selectedValue);
    QFETCH(QVariant, expected);
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00"});
    if (selectedValue.isValid())
        fixture.panel.setCustomData(QStringLiteral("shot"), selectedValue, ids.at(0));
    fixture.panel.lockField(QStringLiteral("shot"), locked);
    // "other" is locked but is no field of template 4; locking it must not disturb the carrying
    // over of "shot".
    fixture.panel.lockField(QStringLiteral("other"), true);
    QCOMPARE(fixture.panel.fieldIsLocked(QStringLiteral("shot")), locked);
    fixture.panel.selectEntryByID(select ? ids.at(0) : -1);
    // The locked value is taken from the entry selected when addEntry() is called. The selection
    // has to be set before, since afterwards the new entry is the selected one.
    const int id = fixture.panel.addEntry(given("New", "10:02:00:00"), -1);
    // value() gives an invalid QVariant for a missing key, which is what the rows without a
    // carried value expect.
    QCOMPARE(fixture.panel.byID(id).customData().value(QStringLiteral("shot")), expected);
    fixture.panel.lockField(QStringLiteral("shot"), false);
    QVERIFY(!fixture.panel.fieldIsLocked(QStringLiteral("shot")));
}

void TestLoggingPanelEditing::batchAdding()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00"});
    fixture.panel.selectEntryByID(ids.at(0));
    fixture.d()->batchAdding = true;
    const QList<int> batch = fixture.add({"10:01:00:00", "10:02:00:00"});
    // While the flag is set, the ids of new entries are gathered here in the order of adding and
    // the selection stays where it was. The entry added before the flag was set is not in the
    // list.
    QCOMPARE(fixture.d()->batchAddedIDs, batch);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(0));
}

void TestLoggingPanelEditing::editors()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    // Hidden: nothing.
    fixture.panel.selectEntryByID(ids.at(1));
    fixture.panel.editComment();
    QVERIFY(!editorOpen(fixture.table()));
    // The checks from here on need a visible panel, or editComment() would do nothing just for
    // being hidden and the refusals below would prove nothing.
    fixture.host.show();
    QApplication::setActiveWindow(&fixture.host);
    QVERIFY(QTest::qWaitForWindowActive(&fixture.host));
    QVERIFY(fixture.panel.isVisible());
    // Several selected: nothing.
    fixture.selectRows({0, 1});
    QTest::ignoreMessage(QtWarningMsg, "LoggingPanel - multiple selected rows");
    fixture.panel.edit(Logging::ColumnComment);
    QVERIFY(!editorOpen(fixture.table()));
    // Read-only: nothing.
    fixture.panel.selectEntryByID(ids.at(1));
    fixture.panel.setReadOnly(true);
    fixture.panel.editComment();
    QVERIFY(!editorOpen(fixture.table()));
    fixture.panel.setReadOnly(false);
    fixture.panel.editComment();
    QVERIFY(editorOpen(fixture.table()));
    // The comment cell's editor.
    QWidget *editor = fixture.table()->viewport()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(editor);
    // The editor is a child of the viewport and shares its coordinates, so the cell under its
    // centre tells which cell it was opened on.
    QCOMPARE(fixture.table()->indexAt(editor->geometry().center()).column(), int(Logging::ColumnComment));
    QCOMPARE(fixture.table()->indexAt(editor->geometry().center()).row(), fixture.panel.currentRow());
}

void TestLoggingPanelEditing::storedSequenceIsReadOnly()
{
    Fixture fixture;
    // Stored under sequence 77, the id the database sequence below is made with. The provider
    // answers at once here, as onWorker is not set, so the count can be checked without waiting.
    fixture.provider->store(QStringLiteral("stored"), tc("10:00:10:00"), tc("10:00:20:00"), 77);
    fixture.panel.setSequence(Qorm::SequencePtr(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, 77)));
    QCOMPARE(fixture.panel.count(), 1);
    const Logging::LogListEntry shown = fixture.panel.at(0);
    QCOMPARE(fixture.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(fixture.panel.addEntry(given("New", "10:00:30:00"), -1), -1);
    // The rating can be set even with an invalid sequence, as settersNeedingASequence() shows, but
    // not here: read-only stops the setters that need no sequence too.
    fixture.panel.setRating(1, shown.id());
    fixture.panel.setName(QStringLiteral("changed"), shown.id());
    QCOMPARE(fixture.panel.byID(shown.id()).rating(), shown.rating());
    QCOMPARE(fixture.panel.byID(shown.id()).name(), QStringLiteral("stored"));
    QVERIFY(!fixture.panel.removeEntry(shown.id()));
    fixture.panel.selectEntryByID(shown.id());
    QCOMPARE(fixture.panel.removeEntry(), -1);
    QVERIFY(!fixture.panel.confirmTimeChange());
    // Shown so that editComment() is stopped by the read-only state and not by the panel being
    // hidden.
    fixture.host.show();
    fixture.panel.editComment();
    QVERIFY(!editorOpen(fixture.table()));
    // A logging sequence takes edits again.
    fixture.panel.setSequence(fixture.sequence);
    QVERIFY(fixture.table()->editTriggers() & QAbstractItemView::DoubleClicked);
}

void TestLoggingPanelEditing::templateChangeKeepsHiddenColumnsAndSelection()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    fixture.panel.showColumn(Logging::ColumnMark, false);
    fixture.panel.selectEntryByID(ids.at(1));
    QCOMPARE(fixture.model()->columnCount(), 13);
    StandInTemplates::Service::use(5);
    // Template 5 has no "shot", so one column goes. The hidden Mark column and the selected row
    // have to outlast this change of columns and the one back.
    QCOMPARE(fixture.model()->columnCount(), 12);
    QVERIFY(fixture.header()->isSectionHidden(Logging::ColumnMark));
    QCOMPARE(fixture.panel.currentRow(), 1);
    StandInTemplates::Service::use(4);
    QCOMPARE(fixture.model()->columnCount(), 13);
    QVERIFY(fixture.header()->isSectionHidden(Logging::ColumnMark));
}

// A template that comes while no clip is shown (as at the start) gives the table its columns at
// once, and asking for a field's value with no entry to read is no fault.
void TestLoggingPanelEditing::templateChangeWithoutAClipShown()
{
    Fixture fixture(false);
    // Collects the warnings from here on. With an entry to read, an unknown column is reported, as
    // customData() checks; with none, neither template may lead to that warning.
    MessageCapture capture;
    StandInTemplates::Service::use(5);
    QCOMPARE(fixture.model()->customColumn(QStringLiteral("shot")), -1);
    QVERIFY(!fixture.panel.customData(QStringLiteral("shot"), -1).isValid());
    StandInTemplates::Service::use(4);
    QCOMPARE(fixture.model()->customColumn(QStringLiteral("shot")), 12);
    QCOMPARE(fixture.model()->columnCount(), 13);
    QVERIFY(!fixture.panel.customData(QStringLiteral("shot"), -1).isValid());
    QVERIFY2(!capture.mentions(QStringLiteral("unknown column")), qPrintable(capture.warnings().join('\n')));
}

// A clip whose template adds a column stores the header with it. At the next start the default
// template has one column less: the columns both have take their widths at once, the added one
// when a clip of its template comes, and what is stored meanwhile keeps its width.
void TestLoggingPanelEditing::headerStateAcrossTemplates()
{
    using StandInTemplates::field;
    using F = Qorm::CustomMetaDataFieldData;
    // Both fields are for logs, so they take the columns after the fixed ones: "shot" at 12 and
    // "angle" at 13, which makes 14 in all.
    m_templates.putTemplate(7,
        {field(4, QStringLiteral("shot"), QVariant::String, F::Logs),
            field(8, QStringLiteral("angle"), QVariant::String, F::Logs)});
    // Writes the visible sections as "section:width" separated by blanks, such as "12:150 13:210",
    // so one comparison covers both widths and hidden columns and a failure shows which section
    // differs.
    const auto widths = [](const Fixture &fixture) {
        QStringList shown;
        for (int section = 0; section < fixture.header()->count(); ++section) {
            if (!fixture.header()->isSectionHidden(section))
                shown << QStringLiteral("%1:%2").arg(section).arg(fixture.header()->sectionSize(section));
        }
        return shown.join(QLatin1Char(' '));
    };
    QVERIFY(StandInTemplates::Service::use(7));
    QString left;
    {
        // The inner block ends this fixture before the next one is made. The header it leaves has
        // to be in the settings by then, as the next restore() reads it from there.
        Fixture fixture;
        QCOMPARE(fixture.model()->columnCount(), 14);
        fixture.header()->resizeSection(Logging::ColumnComment, 260);
        fixture.header()->resizeSection(13, 210);
        // Noted while the fixture still exists, to be compared with the table of the next one.
        left = widths(fixture);
    }

    QVERIFY(StandInTemplates::Service::use(4));
    {
        // The template of a clip comes while the table is shown.
        Fixture fixture;
        MessageCapture capture;
        fixture.panel.restore();
        QCOMPARE(fixture.model()->columnCount(), 13);
        QCOMPARE(fixture.header()->sectionSize(Logging::ColumnComment), 260);
        // The width of section 13 could not be applied under template 4, which has no such column.
        // It must have been kept aside and take effect now that the column appears.
        QVERIFY(StandInTemplates::Service::use(7));
        QCOMPARE(fixture.model()->columnCount(), 14);
        QCOMPARE(widths(fixture), left);
        QVERIFY2(!capture.mentions(QStringLiteral("not restored")), qPrintable(capture.warnings().join('\n')));
    }

    QVERIFY(StandInTemplates::Service::use(4));
    {
        // A change under the template with fewer columns.
        Fixture fixture;
        // Restoring first puts the stored widths in place, so this fixture changes only section 12
        // and the Comment column goes on with its 260.
        fixture.panel.restore();
        fixture.header()->resizeSection(12, 150);
    }
    QVERIFY(StandInTemplates::Service::use(7));
    Fixture fixture;
    fixture.panel.restore();
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnComment), 260);
    // Section 12 has the width set last, under template 4, while 13 still has the one from the
    // first block. Storing the header with fewer columns must not drop what was known about the
    // missing one.
    QCOMPARE(fixture.header()->sectionSize(12), 150);
    QCOMPARE(fixture.header()->sectionSize(13), 210);
}

namespace {

// The window active and the table focused, as when the user works in it.
bool focusTable(Fixture &fixture)
{
    // Qt gives shortcuts to the active window and its focused widget, so both are waited for
    // before the Delete key is sent. The result is false if either does not come in time, and
    // callers check it with QVERIFY.
    fixture.host.show();
    QApplication::setActiveWindow(&fixture.host);
    if (!QTest::qWaitForWindowActive(&fixture.host))
        return false;
    fixture.table()->setFocus();
    return QTest::qWaitFor([&fixture] { return fixture.table()->hasFocus(); });
}

} // namespace

void TestLoggingPanelEditing::deleteKey_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("commands");
    // The number is the count of child commands: a single removal is pushed by itself and has
    // none, while several are bundled in a macro with one child each.
    QTest::newRow("one row: no macro") << QList<int> {1} << "Remove Log" << 0;
    QTest::newRow("three rows: one macro") << QList<int> {0, 2, 3} << "Remove Logs" << 3;
}

void TestLoggingPanelEditing::deleteKey()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, text);
    QFETCH(int, commands);
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00", "10:03:00:00"});
    QVERIFY(focusTable(fixture));
    fixture.selectRows(rows);
    QormUndoStack *stack = QormUndoStack::instance();
    // Counted after the entries were added, so the key press alone accounts for the difference.
    const int before = stack->count();
    QTest::keyClick(fixture.table(), Qt::Key_Delete);
    // One command on the stack for one row or for three, so that a single undo takes back the
    // whole key press.
    QCOMPARE(stack->count(), before + 1);
    const QUndoCommand *pushed = stack->command(stack->count() - 1);
    QCOMPARE(pushed->text(), text);
    QCOMPARE(pushed->childCount(), commands);
    QCOMPARE(fixture.panel.count(), 4 - rows.size());
    // Rows 0, 2 and 3 are not adjacent, and row numbers shift as entries go: once row 0 is
    // removed, the old row 2 is row 1. Checking by id shows that exactly the selected entries were
    // removed.
    for (int row : rows)
        QVERIFY(!fixture.panel.byID(ids.at(row)).valid());
    // One undo brings every one back under its local id.
    stack->undo();
    QCOMPARE(fixture.panel.count(), 4);
    for (int id : ids)
        QVERIFY(fixture.panel.byID(id).valid());
    stack->redo();
    QCOMPARE(fixture.panel.count(), 4 - rows.size());
}

void TestLoggingPanelEditing::deleteKeyRefused()
{
    Fixture fixture;
    fixture.add({"10:00:00:00", "10:01:00:00"});
    QVERIFY(focusTable(fixture));
    QormUndoStack *stack = QormUndoStack::instance();
    const int before = stack->count();
    fixture.panel.selectEntryByID(-1);
    QTest::keyClick(fixture.table(), Qt::Key_Delete);
    fixture.selectRows({0});
    fixture.panel.setReadOnly(true);
    QTest::keyClick(fixture.table(), Qt::Key_Delete);
    // Each press has one obstacle of its own: nothing selected, then read-only, then the shortcuts
    // switched off. The former obstacle is lifted each time, so it cannot hide that the next one
    // fails to stop the key.
    fixture.panel.setReadOnly(false);
    fixture.panel.setShortcutsEnabled(false);
    QTest::keyClick(fixture.table(), Qt::Key_Delete);
    QCOMPARE(stack->count(), before);
    QCOMPARE(fixture.panel.count(), 2);
}

void TestLoggingPanelEditing::nextOrCreate_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("lastOut");
    QTest::newRow("nothing selected: only the new entry") << "none" << 3 << "";
    // The preview stands at 10:05:00:00, so the open last entry gets that time as its out point,
    // and the new entry starts there too.
    QTest::newRow("last without out point: closed first") << "last open" << 3 << "10:05:00:00";
    QTest::newRow("last with out point: only the new entry") << "last closed" << 3 << "10:02:30:00";
    // From the first entry the second one is selected and nothing is created, so the count stays
    // at 2.
    QTest::newRow("not the last: the next one") << "first" << 2 << "";
}

void TestLoggingPanelEditing::nextOrCreate()
{
    QFETCH(QString, selected);
    QFETCH(int, count);
    QFETCH(QString, lastOut);
    Fixture fixture;
    fixture.preview.time = tc("10:05:00:00");
    const int first = fixture.panel.addEntry(given("A", "10:00:00:00", "10:00:30:00"), -1);
    const int last = fixture.panel.addEntry(
        given("B", "10:02:00:00", selected == QLatin1String("last closed") ? "10:02:30:00" : ""), -1);
    // Both "last" cases need no selecting, because the entry added last is already the selected
    // one.
    if (selected == QLatin1String("none"))
        fixture.panel.selectEntryByID(-1);
    else if (selected == QLatin1String("first"))
        fixture.panel.selectEntryByID(first);
    QormUndoStack *stack = QormUndoStack::instance();
    const int before = stack->count();

    fixture.panel.goToNextEntry(LogList::NextOrCreate);
    QCOMPARE(fixture.panel.count(), count);
    QCOMPARE(fixture.panel.byID(last).out(), tc(lastOut));
    if (count == 2) {
        // Moving to an existing entry changes no data, so it leaves nothing to undo.
        QCOMPARE(stack->count(), before);
        QCOMPARE(fixture.panel.currentEntry().id(), last);
        return;
    }
    // Closing the last entry and adding the new one count as a single command, so one undo takes
    // back both.
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(stack->command(stack->count() - 1)->text(), QStringLiteral("Add Log"));
    // The new entry starts at the preview's time and is selected.
    const Logging::LogListEntry created = fixture.panel.currentEntry();
    QVERIFY(created.valid());
    QVERIFY(created.id() != first && created.id() != last);
    QCOMPARE(created.in(), tc("10:05:00:00"));
    stack->undo();
    QCOMPARE(fixture.panel.count(), 2);
    stack->redo();
    // Redo brings the entry back under the same id as at its creation; later commands on the stack
    // that refer to this id would otherwise miss it.
    QCOMPARE(fixture.panel.byID(created.id()).in(), tc("10:05:00:00"));
}

void TestLoggingPanelEditing::nextOrCreateAsksOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("count");
    QTest::newRow("OK") << int(QMessageBox::Ok) << 2;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << 1;
}

void TestLoggingPanelEditing::nextOrCreateAsksOnce()
{
    QFETCH(int, answer);
    QFETCH(int, count);
    Fixture fixture;
    fixture.preview.time = tc("10:05:00:00");
    const int open = fixture.panel.addEntry(given("Open", "10:00:00:00"), -1);
    // Switched on only now, so that adding the open entry above asks nothing and the prepared
    // answer goes to goToNextEntry().
    confirmTimeChanges(true);
    fixture.calls.answerNext(QMessageBox::StandardButton(answer));
    QormUndoStack *stack = QormUndoStack::instance();
    const int before = stack->count();
    fixture.panel.goToNextEntry(LogList::NextOrCreate);
    // One question for the closing out point and the new entry together.
    QCOMPARE(fixture.calls.boxes().size(), 1);
    QCOMPARE(fixture.panel.count(), count);
    // With OK there are 2 entries and one new command; with Cancel there is 1 entry and the stack
    // is as before.
    QCOMPARE(stack->count(), before + count - 1);
    // After Cancel the open entry must not be closed either: the answer holds for both changes,
    // and the out point stays the empty Timecode.
    QCOMPARE(fixture.panel.byID(open).out(), count == 2 ? tc("10:05:00:00") : Media::Timecode());
    if (count == 2) {
        // Undo and redo of the command never ask.
        stack->undo();
        stack->redo();
        QCOMPARE(fixture.calls.boxes().size(), 1);
        QCOMPARE(fixture.panel.count(), 2);
    }
    QCOMPARE(fixture.calls.unexpected(), QStringList());
}

void TestLoggingPanelEditing::nextOrCreateWithoutPreview()
{
    // Only the sequence is set afterwards, not the preview, so this warning cannot be due to a
    // missing sequence.
    Fixture fixture(false);
    fixture.panel.setSequence(fixture.sequence);
    QormUndoStack *stack = QormUndoStack::instance();
    const int before = stack->count();
    QTest::ignoreMessage(QtWarningMsg, "Logging::Panel::goToNextEntry: no preview to take the time from");
    fixture.panel.goToNextEntry(LogList::NextOrCreate);
    QCOMPARE(stack->count(), before);
    QCOMPARE(fixture.panel.count(), 0);
}

void TestLoggingPanelEditing::tableEditsAskThePanel_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("in");
    QTest::newRow("OK") << int(QMessageBox::Ok) << "10:00:02:00";
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "10:00:01:00";
}

void TestLoggingPanelEditing::tableEditsAskThePanel()
{
    QFETCH(int, answer);
    QFETCH(QString, in);
    Fixture fixture;
    const int id = fixture.panel.addEntry(given("A", "10:00:01:00", "10:00:03:00"), -1);
    confirmTimeChanges(true);
    fixture.calls.answerNext(QMessageBox::StandardButton(answer));
    QormUndoStack *stack = QormUndoStack::instance();
    const int before = stack->count();
    // An in point typed into the table's editor.
    QWidget parent;
    // The delegate works on the table's model, which is the sort model, so an index of the logging
    // model has to be mapped before it is handed over.
    const QModelIndex cell
        = fixture.d()->sortModel->mapFromSource(fixture.model()->indexForEntry(id, Logging::ColumnIn));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 90, 24);
    // The delegate is driven directly, in the order a view would use: create the editor, fill it
    // from the cell, then write it back. No window or focus is needed, and the editor is deleted
    // with its parent.
    QWidget *editor = fixture.d()->delegate->createEditor(&parent, option, cell);
    QVERIFY(editor);
    fixture.d()->delegate->setEditorData(editor, cell);
    auto *time = qobject_cast<TimecodeEdit *>(editor);
    QVERIFY(time);
    // One second after the old in point and before the out point at 10:00:03:00, so the time
    // itself is acceptable and only the answer decides.
    time->setTimecode(tc("10:00:02:00"));
    fixture.d()->delegate->setModelData(editor, fixture.d()->sortModel, cell);
    // Asked once, through the panel, before the push; the command's redo asks nothing.
    QCOMPARE(fixture.calls.boxes().size(), 1);
    QCOMPARE(fixture.panel.byID(id).in(), tc(in));
    QCOMPARE(stack->count(), before + (answer == QMessageBox::Ok ? 1 : 0));
    if (answer == QMessageBox::Ok) {
        stack->undo();
        QCOMPARE(fixture.panel.byID(id).in(), tc("10:00:01:00"));
        stack->redo();
        // Still the one box from the edit: undo and redo changed the in point back and forth
        // without asking again.
        QCOMPARE(fixture.calls.boxes().size(), 1);
    }
}

void TestLoggingPanelEditing::typedTimeOutOfRange_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    const QString kept = QStringLiteral(" Nothing was changed.");
    // The typed digits fill hours, minutes, seconds and frames two at a time, so 09000100 is
    // 09:00:01:00. The last two columns are the times the entry has afterwards, here the unchanged
    // ones.
    QTest::newRow("in before the clip")
        << int(Logging::ColumnIn) << "09000100"
        << "The in point 09:00:01:00 lies outside the clip, which runs from 10:00:00:00 to 10:10:00:00." + kept
        << "10:00:01:00"
        << "10:00:03:00";
    QTest::newRow("out after the clip")
        << int(Logging::ColumnOut) << "10200000"
        << "The out point 10:20:00:00 lies outside the clip, which runs from 10:00:00:00 to 10:10:00:00." + kept
        << "10:00:01:00"
        << "10:00:03:00";
    QTest::newRow("in after the out point")
        << int(Logging::ColumnIn) << "10000500"
        << "The in point 10:00:05:00 is not before the out point 10:00:03:00." + kept << "10:00:01:00"
        << "10:00:03:00";
    // 10000012 is 10:00:00:12, the twelfth frame after the start of the clip: inside the clip, but
    // before the in point at 10:00:01:00.
    QTest::newRow("out before the in point")
        << int(Logging::ColumnOut) << "10000012"
        << "The out point 10:00:00:12 is not after the in point 10:00:01:00." + kept << "10:00:01:00"
        << "10:00:03:00";
    // An empty message stands for no warning, and the in point takes the typed time.
    QTest::newRow("in that fits") << int(Logging::ColumnIn) << "10000200" << QString() << "10:00:02:00"
                                  << "10:00:03:00";
}

// A time typed into the table's editor and finished with Return: one that does not fit its entry
// leaves the entry as it was and the user is told why, once; the keystrokes on the way, which
// pass through times that do not fit either, tell nothing.
void TestLoggingPanelEditing::typedTimeOutOfRange()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, in);
    QFETCH(QString, out);
    Fixture fixture;
    // The question about time changes is not switched on in this test, so a box that appears is
    // the one about the range.
    const int id = fixture.panel.addEntry(given("A", "10:00:01:00", "10:00:03:00"), -1);
    fixture.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.host));
    QTableView *table = fixture.table();
    const QModelIndex cell
        = fixture.d()->sortModel->mapFromSource(fixture.model()->indexForEntry(id, Logging::Column(column)));
    table->setCurrentIndex(cell);
    QTest::keyClick(table, Qt::Key_F2);
    // Gives the editor the view has opened on this cell, or null if F2 opened none, which the next
    // check catches.
    auto *time = qobject_cast<TimecodeEdit *>(table->indexWidget(cell));
    QVERIFY(time);
    // Typing has to start at the hours; from another section the digits would land in the wrong
    // fields.
    time->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(time, typed);
    // Checked before Return, as the boxes counted below would not tell whether one had already
    // come during typing.
    QCOMPARE(fixture.calls.boxes().size(), 0);
    QTest::keyClick(time, Qt::Key_Return);
    QTRY_VERIFY(!editorOpen(table));

    const QList<ModalCalls::MessageBox> boxes = fixture.calls.boxes();
    QCOMPARE(boxes.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(boxes.first().icon, QMessageBox::Warning);
        QCOMPARE(boxes.first().title, QStringLiteral("Timecode out of range"));
        QCOMPARE(boxes.first().text, message);
        // This warning belongs to the table, unlike the question in confirmation(), which has no
        // parent.
        QCOMPARE(boxes.first().parent, table);
    }
    QCOMPARE(fixture.panel.byID(id).in(), tc(in));
    QCOMPARE(fixture.panel.byID(id).out(), tc(out));
    // The cell has to show the time the entry really has, so a refused time must not stay visible
    // in the table.
    QCOMPARE(cell.data().toString(), column == Logging::ColumnIn ? in : out);
}

// QTEST_MAIN creates a QApplication, which widgets need. As the class with Q_OBJECT is defined in
// a .cpp, the output of moc has to be included after it, or its meta-object code would be missing
// when linking.
QTEST_MAIN(TestLoggingPanelEditing)
#include "tst_loggingpanelediting.moc"
