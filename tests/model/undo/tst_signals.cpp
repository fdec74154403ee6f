// The application's signal hub: each emit function reaches its own signal, at once and with its
// argument, and the signals carry the signatures that other parts connect by name.
#include "model/undo/QormSignals.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using Emitter = void (QormSignals::*)(int);
using Signal = void (QormSignals::*)(int);

// Ties a signal's name to the function that emits it and to the signal itself, so that one test
// body serves all signals with an int argument.
struct IdSignal
{
    // Must equal the method name in the meta-object, because the spies are looked up by it.
    const char *name;
    Emitter emitter;
    Signal signal;
};

// signalSequenceSelectionChanged is not in this table: it carries a list, does not fit the two
// pointer types and has a test of its own.
const IdSignal gIdSignals[] = {
    {"signalMarkerAdded", &QormSignals::emitSignalMarkerAdded, &QormSignals::signalMarkerAdded},
    {"signalMarkerRemoved", &QormSignals::emitSignalMarkerRemoved, &QormSignals::signalMarkerRemoved},
    {"signalMarkerUpdated", &QormSignals::emitSignalMarkerUpdated, &QormSignals::signalMarkerUpdated},
    {"signalMarkerInProximity", &QormSignals::emitSignalMarkerInProximity, &QormSignals::signalMarkerInProximity},
    {"signalLogAdded", &QormSignals::emitSignalLogAdded, &QormSignals::signalLogAdded},
    {"signalLogRemoved", &QormSignals::emitSignalLogRemoved, &QormSignals::signalLogRemoved},
    {"signalLogUpdated", &QormSignals::emitSignalLogUpdated, &QormSignals::signalLogUpdated},
    {"signalTemplateChanged", &QormSignals::emitSignalTemplateChanged, &QormSignals::signalTemplateChanged},
};

// A spy on every signal of the hub, by name.
class AllSignals
{
public:
    // Finds the signals through the meta-object, so a signal added to the hub is watched without a
    // change here.
    explicit AllSignals(QormSignals *hub)
    {
        const QMetaObject &meta = QormSignals::staticMetaObject;
        // methodOffset() skips what is inherited from QObject, so signals such as destroyed() are
        // not spied on.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            // The meta-object lists slots and invokable methods as well, and a spy can only follow
            // a signal.
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(QString::fromLatin1(method.name()), std::make_unique<QSignalSpy>(hub, method));
        }
    }
    // The names of the signals that fired, with how often.
    QMap<QString, int> fired() const
    {
        // Silent signals get no entry, so comparing with a map of one entry also proves that no
        // other signal of the hub fired.
        QMap<QString, int> result;
        for (const auto &spy : m_spies) {
            if (!spy.second->isEmpty())
                result.insert(spy.first, spy.second->size());
        }
        return result;
    }
    // Returns null for an unknown name. The spy still belongs to this object.
    QSignalSpy *spy(const QString &name) const
    {
        for (const auto &spy : m_spies) {
            if (spy.first == name)
                return spy.second.get();
        }
        return nullptr;
    }

private:
    // A QSignalSpy cannot be copied, so the vector holds pointers and can grow while the spies
    // stay where they are.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

// The slots that other parts connect by text.
class Follower : public QObject
{
    Q_OBJECT
public:
    // All slots write into this one list, so the order between different signals can be compared
    // too.
    QStringList calls;

public slots:
    // Two overloads, so that a connection by text must pick the one whose argument list it names.
    void onTemplateChanged() { calls << "template"; }
    void onTemplateChanged(int id) { calls << QString("template %1").arg(id); }
    void onSequenceSelectionChanged(const QList<int> &ids)
    {
        QStringList texts;
        for (int id : ids)
            texts << QString::number(id);
        calls << "selection " + texts.join(',');
    }
    void onLogOrMarkerAdded(int id) { calls << QString("added %1").arg(id); }
};

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT

private slots:
    void idSignals_data();
    void idSignals();
    void sequenceSelection_data();
    void sequenceSelection();
    void signalsInDeclarationOrder();
    void connectionsByText();
    void oneHubForTheProgram();
};

void TestSignals::idSignals_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("id");

    // The row number travels as the test data instead of the member pointers. The eight entries
    // with two ids each give sixteen rows; -1 checks that a negative id passes through unchanged.
    for (int row = 0; row < int(std::size(gIdSignals)); ++row) {
        QTest::addRow("%s", gIdSignals[row].name) << row << 17;
        QTest::addRow("%s, no id", gIdSignals[row].name) << row << -1;
    }
}

// Each emit function fires its own signal once, with the id, before it returns; no other.
void TestSignals::idSignals()
{
    QFETCH(int, row);
    QFETCH(int, id);
    const IdSignal &entry = gIdSignals[row];

    // A hub of the test's own, so nothing connected to the shared instance can take part.
    QormSignals hub;
    AllSignals all(&hub);
    QList<int> heard;
    QObject receiver;
    // Hub and receiver live in the same thread, so the lambda runs inside the emit call. No event
    // loop runs here: a queued delivery would leave heard empty at the comparison below.
    connect(&hub, entry.signal, &receiver, [&heard](int value) { heard << value; });

    (hub.*entry.emitter)(id);

    QCOMPARE(heard, QList<int> {id});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside
    // QMap<QString, int>.
    QCOMPARE(all.fired(), (QMap<QString, int> {{entry.name, 1}}));
    // The first at(0) picks the first emission, the second its first argument.
    QCOMPARE(all.spy(entry.name)->at(0).at(0).toInt(), id);
}

void TestSignals::sequenceSelection_data()
{
    QTest::addColumn<QList<int>>("ids");

    // An empty list must still fire the signal, since it tells the listeners that nothing is
    // selected any more.
    QTest::newRow("nothing selected") << QList<int>();
    QTest::newRow("one entry") << QList<int> {4};
    QTest::newRow("several, in the sender's order") << QList<int> {9, 2, 7};
    QTest::newRow("repeated ids kept") << QList<int> {3, 3};
}

void TestSignals::sequenceSelection()
{
    QFETCH(QList<int>, ids);

    QormSignals hub;
    AllSignals all(&hub);

    hub.emitSignalSequenceSelectionChanged(ids);

    QCOMPARE(all.fired(), (QMap<QString, int> {{"signalSequenceSelectionChanged", 1}}));
    QCOMPARE(all.spy("signalSequenceSelectionChanged")->at(0).at(0).value<QList<int>>(), ids);
}

void TestSignals::signalsInDeclarationOrder()
{
    // Reads the signals from the meta-object in the order the class declares them, so adding,
    // renaming or moving one fails the comparison.
    const QMetaObject &meta = QormSignals::staticMetaObject;
    QStringList signatures;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            signatures << QString::fromLatin1(method.methodSignature());
    }
    // Qt keeps normalized signatures: a parameter of type const QList<int> & is listed as
    // QList<int>.
    QCOMPARE(signatures,
        (QStringList {"signalMarkerAdded(int)", "signalMarkerRemoved(int)", "signalMarkerUpdated(int)",
            "signalMarkerInProximity(int)", "signalLogAdded(int)", "signalLogRemoved(int)", "signalLogUpdated(int)",
            "signalSequenceSelectionChanged(QList<int>)", "signalTemplateChanged(int)"}));
}

// Other parts connect by the signatures' texts, some with a slot that takes no argument.
void TestSignals::connectionsByText()
{
    QormSignals hub;
    Follower follower;
    // The digits are the codes that SIGNAL (2) and SLOT (1) put before the text. connect()
    // normalizes the signature, so the blanks around int do no harm, and a slot may take fewer
    // arguments than the signal.
    QVERIFY(QObject::connect(&hub, "2signalTemplateChanged( int )", &follower, "1onTemplateChanged()"));
    QVERIFY(QObject::connect(&hub, SIGNAL(signalTemplateChanged(int)), &follower, SLOT(onTemplateChanged(int))));
    QVERIFY(QObject::connect(&hub, SIGNAL(signalSequenceSelectionChanged(const QList<int> &)), &follower,
        SLOT(onSequenceSelectionChanged(const QList<int> &))));
    QVERIFY(QObject::connect(&hub, SIGNAL(signalLogAdded(int)), &follower, SLOT(onLogOrMarkerAdded(int))));
    QVERIFY(QObject::connect(&hub, SIGNAL(signalMarkerAdded(int)), &follower, SLOT(onLogOrMarkerAdded(int))));

    // Two connections hang on this signal and run in the order they were made, hence "template"
    // before "template 12".
    hub.emitSignalTemplateChanged(12);
    hub.emitSignalSequenceSelectionChanged({5, 6});
    hub.emitSignalLogAdded(1);
    hub.emitSignalMarkerAdded(2);
    // Nothing is connected to this signal, so it must leave no entry in calls.
    hub.emitSignalLogUpdated(3);

    QCOMPARE(follower.calls, (QStringList {"template", "template 12", "selection 5,6", "added 1", "added 2"}));
}

void TestSignals::oneHubForTheProgram()
{
    QormSignals *hub = QormSignals::instance();
    QVERIFY(hub);
    QCOMPARE(QormSignals::instance(), hub);
    QVERIFY(!hub->parent());

    // This spy sits on the shared hub; emitting through a second instance() call shows that both
    // calls reach the same object.
    QSignalSpy spy(hub, &QormSignals::signalTemplateChanged);
    QormSignals::instance()->emitSignalTemplateChanged(0);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
