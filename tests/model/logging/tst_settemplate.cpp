// The undoable switch of the current template over the templates of the metadata stand-in: which
// ids are refused, what redo and undo tell the custom-field provider, the log and marker lists
// and the signal hub.
#include "CustomUIWait.h"
#include "StandInTemplates.h"
#include "logging/MemoryLogList.h"
#include "markers/MemoryMarkerList.h"

#include "model/logging/QormCmdSetTemplate.h"
#include "model/markers/QormCmdAddSequenceMarker.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The current template as the custom-field provider holds it: -1 when none is valid.
int currentTemplate()
{
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    return configuration.isValid() ? configuration.id() : -1;
}

// Reads the ids out of the spy and empties it, so each call returns just what was announced since
// the previous call. switchUndoRedo() relies on this to check every step against a single id.
QList<int> announced(QSignalSpy &spy)
{
    QList<int> ids;
    for (const QList<QVariant> &arguments : qAsConst(spy))
        ids.append(arguments.at(0).toInt());
    spy.clear();
    return ids;
}

} // namespace

class TestSetTemplate : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, as they all need the service for their
    // templates.
    void initTestCase() { QVERIFY(m_service.start()); }
    void cleanupTestCase() { m_service.stop(); }
    void init();
    void cleanup();

    void refused_data();
    void refused();
    void switchUndoRedo_data();
    void switchUndoRedo();
    void leavesTheStackAlone();

private:
    QormUndoStack *stack() const { return QormUndoStack::instance(); }

    StandInTemplates::Service m_service;
};

// The stack is emptied before the template is chosen, so no command of an earlier test is left on
// it. The comparison follows directly, so use() has to return with template 4 already held by the
// provider.
void TestSetTemplate::init()
{
    stack()->clear();
    QVERIFY(StandInTemplates::Service::use(4));
    QCOMPARE(currentTemplate(), 4);
}

// Runs after a failed test as well. The lists are locals of the tests, so by now they are
// destroyed and must have taken themselves off as the process's instance.
void TestSetTemplate::cleanup()
{
    stack()->clear();
    QCOMPARE(Logging::LogList::instance(), nullptr);
    QCOMPARE(Markers::MarkerList::instance(), nullptr);
}

void TestSetTemplate::refused_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("templateId");

    QTest::newRow("the current one") << 4 << 4;
    QTest::newRow("another current one") << 5 << 5;
    QTest::newRow("not on the service") << 4 << 99;
    QTest::newRow("negative") << 4 << -1;
}

// The lists and the spy are created after use(), so choosing the starting template can't show up
// among their records. The command is read only before push(), because a refused one may not
// outlive it.
void TestSetTemplate::refused()
{
    QFETCH(int, current);
    QFETCH(int, templateId);

    QVERIFY(StandInTemplates::Service::use(current));
    Logging::MemoryLogList logs;
    Markers::MemoryMarkerList markers;
    QSignalSpy changes(QormSignals::instance(), &QormSignals::signalTemplateChanged);

    auto *command = new QormCmdSetTemplate(templateId);
    QCOMPARE(command->newTemplateId(), templateId);
    QVERIFY(!command->isValid());
    QVERIFY(!stack()->push(command));
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(currentTemplate(), current);
    QCOMPARE(logs.operations(), QStringList());
    QCOMPARE(markers.operations(), QStringList());
    QCOMPARE(changes.count(), 0);
}

void TestSetTemplate::switchUndoRedo_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("oldTemplateId");
    QTest::addColumn<bool>("withLogList");
    QTest::addColumn<bool>("withMarkerList");

    QTest::newRow("another template") << 4 << 5 << 4 << true << true;
    // 0 is no template at all: no record of that id is needed.
    QTest::newRow("none") << 4 << 0 << 4 << true << true;
    // With template 0 current the provider holds no valid configuration, so the old id is -1 and
    // not 0. Undo then hands -1 to the lists and the signal.
    QTest::newRow("from none") << 0 << 6 << -1 << true << true;
    QTest::newRow("no markers list") << 4 << 6 << 4 << true << false;
    QTest::newRow("no lists") << 5 << 4 << 5 << false << false;
}

void TestSetTemplate::switchUndoRedo()
{
    QFETCH(int, current);
    QFETCH(int, templateId);
    QFETCH(int, oldTemplateId);
    QFETCH(bool, withLogList);
    QFETCH(bool, withMarkerList);

    // The starting template is set before the lists and the spy exist; otherwise its own switch
    // could be counted as a step of the command.
    QVERIFY(StandInTemplates::Service::use(current));
    std::unique_ptr<Logging::MemoryLogList> logs;
    std::unique_ptr<Markers::MemoryMarkerList> markers;
    if (withLogList)
        logs = std::make_unique<Logging::MemoryLogList>();
    if (withMarkerList)
        markers = std::make_unique<Markers::MemoryMarkerList>();
    QSignalSpy changes(QormSignals::instance(), &QormSignals::signalTemplateChanged);
    // What each present list was told, in order.
    const auto told = [&]() {
        QList<int> ids;
        if (logs)
            ids.append(logs->currentTemplate());
        if (markers)
            ids.append(markers->currentTemplate());
        return ids;
    };
    // Gives the expected counterpart of told(), with one id per list present. In the row without a
    // marker list both(6) is {6}, and with no lists it is empty.
    const auto both = [&](int id) {
        QList<int> ids;
        for (int n = int(withLogList) + int(withMarkerList); n > 0; --n)
            ids.append(id);
        return ids;
    };

    auto *command = new QormCmdSetTemplate(templateId);
    QCOMPARE(command->text(), QStringLiteral("Set Template"));
    QCOMPARE(command->id(), int(QormCmd::SetTemplate));
    QCOMPARE(command->objectId(), templateId);
    // The old id is already known before the push, so the command takes it when it is constructed
    // and not when it first runs.
    QCOMPARE(command->oldTemplateId(), oldTemplateId);
    QVERIFY(command->isValid());
    QVERIFY(stack()->push(command));
    // Applied once the provider has loaded it.
    QVERIFY(CustomUIWait::settled());
    // Template 0 leaves the provider without a valid configuration, which reads as -1, while the
    // lists and the signal are given the 0 itself.
    QCOMPARE(currentTemplate(), templateId == 0 ? -1 : templateId);
    QCOMPARE(told(), both(templateId));
    QCOMPARE(announced(changes), QList<int> {templateId});

    stack()->undo();
    QVERIFY(CustomUIWait::settled());
    QCOMPARE(currentTemplate(), oldTemplateId);
    QCOMPARE(told(), both(oldTemplateId));
    QCOMPARE(announced(changes), QList<int> {oldTemplateId});

    stack()->redo();
    QVERIFY(CustomUIWait::settled());
    QCOMPARE(currentTemplate(), templateId == 0 ? -1 : templateId);
    QCOMPARE(told(), both(templateId));
    QCOMPARE(announced(changes), QList<int> {templateId});
    // Once per step, nothing else.
    const QStringList threeTimes {"setCurrentTemplate", "setCurrentTemplate", "setCurrentTemplate"};
    if (logs)
        QCOMPARE(logs->operations(), threeTimes);
    if (markers)
        QCOMPARE(markers->operations(), threeTimes);
}

// Clearing the stack before a switch is the caller's business: the command keeps what came before.
void TestSetTemplate::leavesTheStackAlone()
{
    // The marker command needs a registered list to be valid, and this one has to outlive both
    // steps.
    Markers::MemoryMarkerList markers;
    QVERIFY(stack()->push(new QormCmdAddSequenceMarker(Markers::MarkerListEntry(
        Media::Timecode(10, 0, 0, 0, Media::FrameRate(25, 1, false)), QStringLiteral("Goal"), QColor(Qt::red)))));
    QVERIFY(stack()->push(new QormCmdSetTemplate(5)));
    QCOMPARE(stack()->count(), 2);
    QCOMPARE(markers.count(), 1);

    // Steps come back in reverse order: the first undo returns from template 5 to 4, the second
    // takes the marker out.
    stack()->undo();
    QVERIFY(CustomUIWait::settled());
    QCOMPARE(currentTemplate(), 4);
    stack()->undo();
    QCOMPARE(markers.count(), 0);
    // Drops the commands while the list they worked on still exists, since the local list goes
    // away before cleanup() runs.
    stack()->clear();
}

QTEST_MAIN(TestSetTemplate)
#include "tst_settemplate.moc"
