// The marker message handler: which of the nine names it takes, which ids it reads (missing,
// zero, textual) and what the marker register emits; the bus it is installed on.
#include "model/markers/MarkerRegister.h"
#include "model/markers/MarkersMessageHandler.h"
#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Markers::MarkerRegister;

namespace {

// One spy per register signal, by name.
struct RegisterSpies
{
    // Recording starts with construction, so an instance has to exist before the message or
    // emitter call it should observe. Emissions made earlier through the shared register are not
    // seen.
    explicit RegisterSpies(MarkerRegister *hub)
    {
        add(hub, "sequenceMarkerAdded", &MarkerRegister::sequenceMarkerAdded);
        add(hub, "sequenceMarkerUpdated", &MarkerRegister::sequenceMarkerUpdated);
        add(hub, "sequenceMarkerDeleted", &MarkerRegister::sequenceMarkerDeleted);
        add(hub, "clipMarkerAdded", &MarkerRegister::clipMarkerAdded);
        add(hub, "clipMarkerUpdated", &MarkerRegister::clipMarkerUpdated);
        add(hub, "clipMarkerDeleted", &MarkerRegister::clipMarkerDeleted);
        add(hub, "clipLogEntryAdded", &MarkerRegister::clipLogEntryAdded);
        add(hub, "clipLogEntryUpdated", &MarkerRegister::clipLogEntryUpdated);
        add(hub, "clipLogEntryDeleted", &MarkerRegister::clipLogEntryDeleted);
    }

    // A template because the signals differ in their parameters. The spies are held by shared
    // pointer since a QSignalSpy cannot be copied, while QMap needs values that can be.
    template<typename Signal>
    void add(MarkerRegister *hub, const char *name, Signal signal)
    {
        spies.insert(QString::fromLatin1(name), std::make_shared<QSignalSpy>(hub, signal));
    }

    // "name(arg, arg)" for every emission.
    QStringList emitted() const
    {
        // Walks the map by key, so lines are sorted by signal name and not by time across signals.
        // Several emissions of one signal keep their order.
        QStringList lines;
        for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
            for (const QList<QVariant> &arguments : *it.value()) {
                QStringList texts;
                // Arguments are compared as text: the int 12 becomes "12" and a bool "true" or
                // "false".
                for (const QVariant &argument : arguments)
                    texts << argument.toString();
                lines << it.key() + QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
        }
        return lines;
    }

    // Keyed by the signal's name, which becomes the start of each line and decides the order of
    // emitted().
    QMap<QString, std::shared_ptr<QSignalSpy>> spies;
};

// Builds a message value from plain literals. The values are variants, so a row can give the same
// id as an int, a text, a double or a list; a repeated key would keep its last value.
QVariantMap ids(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &value : values)
        map.insert(QString::fromLatin1(value.first), value.second);
    return map;
}

} // namespace

// The tests share the one MarkerRegister of the process. Each run makes its own spies, so
// emissions from an earlier row or test do not leak into its result.
class TestMarkersMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void emittersPassArgumentsOn();
    void installedOnTheBusUntilDestroyed();
};

// Each row gives a message name, its value, whether handleMessage() must return true, and the
// exact emissions expected. "Taken" depends on the name alone: a known name with unusable ids is
// still taken but emits nothing. Where an expected signal ends in a flag, it is false here;
// emittersPassArgumentsOn() covers true.
void TestMarkersMessageHandler::messages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("emitted");

    const QString seqAdded = QStringLiteral("sequence:marker:added");
    const QString seqUpdated = QStringLiteral("sequence:marker:updated");
    const QString seqDeleted = QStringLiteral("sequence:marker:deleted");
    const QString capAdded = QStringLiteral("capture:marker:added");
    const QString capUpdated = QStringLiteral("capture:marker:updated");
    const QString capDeleted = QStringLiteral("capture:marker:deleted");
    const QString logAdded = QStringLiteral("capture:logging:added");
    const QString logUpdated = QStringLiteral("capture:logging:updated");
    const QString logDeleted = QStringLiteral("capture:logging:deleted");

    // Sequence markers: added needs the sequence, the others the marker.
    QTest::newRow("sequence added") << seqAdded << QVariant(ids({{"sequence_id", 12}, {"sequence_marker_id", 40}}))
                                    << true << QStringList {"sequenceMarkerAdded(12, 40, false)"};
    // A missing marker id is passed on as 0 and does not hold the signal back, because the
    // sequence id alone decides.
    QTest::newRow("sequence added without marker id") << seqAdded << QVariant(ids({{"sequence_id", 12}})) << true
                                                      << QStringList {"sequenceMarkerAdded(12, 0, false)"};
    QTest::newRow("sequence added without sequence id")
        << seqAdded << QVariant(ids({{"sequence_marker_id", 40}})) << true << QStringList();
    // Zero counts as missing, although the key is there and the marker id is usable.
    QTest::newRow("sequence added with sequence 0")
        << seqAdded << QVariant(ids({{"sequence_id", 0}, {"sequence_marker_id", 40}})) << true << QStringList();
    // The sequence id is given but does not travel: the signal carries marker 40 alone. The next
    // row shows that it may be left out altogether.
    QTest::newRow("sequence updated") << seqUpdated << QVariant(ids({{"sequence_id", 12}, {"sequence_marker_id", 40}}))
                                      << true << QStringList {"sequenceMarkerUpdated(40, false)"};
    QTest::newRow("sequence updated without sequence id") << seqUpdated << QVariant(ids({{"sequence_marker_id", 40}}))
                                                          << true << QStringList {"sequenceMarkerUpdated(40, false)"};
    // The usable sequence id 12 does not make up for a marker id of 0.
    QTest::newRow("sequence updated with marker 0")
        << seqUpdated << QVariant(ids({{"sequence_id", 12}, {"sequence_marker_id", 0}})) << true << QStringList();
    QTest::newRow("sequence updated without marker id")
        << seqUpdated << QVariant(ids({{"sequence_id", 12}})) << true << QStringList();
    // An id may arrive as text; "41" is converted to the number 41.
    QTest::newRow("sequence deleted, textual id") << seqDeleted << QVariant(ids({{"sequence_marker_id", "41"}})) << true
                                                  << QStringList {"sequenceMarkerDeleted(41, false)"};
    // The converted number must be above zero, so testing for non-zero alone would wrongly let -3
    // through.
    QTest::newRow("sequence deleted, negative id")
        << seqDeleted << QVariant(ids({{"sequence_marker_id", -3}})) << true << QStringList();

    // Capture markers need both ids; added carries the capture's.
    QTest::newRow("capture marker added") << capAdded << QVariant(ids({{"capture_id", 5}, {"marker_id", 9}})) << true
                                          << QStringList {"clipMarkerAdded(5, false)"};
    // The signal would carry just the capture id, 5, which is present; the missing marker id stops
    // it all the same.
    QTest::newRow("capture marker added without marker id")
        << capAdded << QVariant(ids({{"capture_id", 5}})) << true << QStringList();
    // Unlike the added signal, this one carries the marker's id: 9 goes out, while capture 5 is
    // required but not passed on.
    QTest::newRow("capture marker updated") << capUpdated << QVariant(ids({{"capture_id", 5}, {"marker_id", 9}}))
                                            << true << QStringList {"clipMarkerUpdated(9, false)"};
    QTest::newRow("capture marker updated with capture 0")
        << capUpdated << QVariant(ids({{"capture_id", 0}, {"marker_id", 9}})) << true << QStringList();
    QTest::newRow("capture marker deleted, textual ids")
        << capDeleted << QVariant(ids({{"capture_id", "5"}, {"marker_id", "9"}})) << true
        << QStringList {"clipMarkerDeleted(9, false)"};
    // Text that does not convert reads as 0 and so ends up like a missing id.
    QTest::newRow("capture marker deleted, text that is no number")
        << capDeleted << QVariant(ids({{"capture_id", 5}, {"marker_id", "nine"}})) << true << QStringList();

    // Log entries need both ids and carry both.
    QTest::newRow("log entry added") << logAdded << QVariant(ids({{"capture_id", 7}, {"log_entry_id", 8}})) << true
                                     << QStringList {"clipLogEntryAdded(7, 8)"};
    QTest::newRow("log entry updated") << logUpdated << QVariant(ids({{"capture_id", 7}, {"log_entry_id", 8}})) << true
                                       << QStringList {"clipLogEntryUpdated(7, 8)"};
    // Both ids are checked before emitting, so no signal goes out with a 0 in place of the
    // capture.
    QTest::newRow("log entry updated without capture")
        << logUpdated << QVariant(ids({{"log_entry_id", 8}})) << true << QStringList();
    QTest::newRow("log entry deleted, decimal text")
        << logDeleted << QVariant(ids({{"capture_id", "7"}, {"log_entry_id", "8"}})) << true
        << QStringList {"clipLogEntryDeleted(7, 8)"};
    QTest::newRow("log entry deleted with entry 0")
        << logDeleted << QVariant(ids({{"capture_id", 7}, {"log_entry_id", 0}})) << true << QStringList();
    // Qt's JSON classes hand out numbers as doubles, so 7.0 has to be read as the id 7.
    QTest::newRow("log entry added, ids as numbers of the JSON reader")
        << logAdded << QVariant(ids({{"capture_id", 7.0}, {"log_entry_id", 8.0}})) << true
        << QStringList {"clipLogEntryAdded(7, 8)"};
    // A list has no conversion to a number, so it is treated as no id even though its one element
    // is 7.
    QTest::newRow("log entry added, a list for an id")
        << logAdded << QVariant(ids({{"capture_id", QVariantList {7}}, {"log_entry_id", 8}})) << true << QStringList();

    // A value that is no object reads as no ids.
    QTest::newRow("value is a number") << seqUpdated << QVariant(40) << true << QStringList();
    // An invalid variant gives an empty set of ids; the name is still taken.
    QTest::newRow("value is missing") << logAdded << QVariant() << true << QStringList();

    // Names are compared exactly.
    const QVariant full(ids(
        {{"sequence_id", 12}, {"sequence_marker_id", 40}, {"capture_id", 5}, {"marker_id", 9}, {"log_entry_id", 8}}));
    // "full" holds a usable value for each id key, so a refusal in this and the following rows can
    // come from the name alone.
    QTest::newRow("upper case") << QStringLiteral("SEQUENCE:MARKER:ADDED") << full << false << QStringList();
    QTest::newRow("mixed case") << QStringLiteral("Capture:Logging:Deleted") << full << false << QStringList();
    // The name is not trimmed: one space at the end makes it unknown.
    QTest::newRow("trailing space") << QStringLiteral("capture:marker:added ") << full << false << QStringList();
    QTest::newRow("other name") << QStringLiteral("sequence:refresh") << full << false << QStringList();
    QTest::newRow("empty name") << QString() << full << false << QStringList();
}

// Calls the handler directly, with no bus behind it, so the result depends on the handler and the
// register alone.
void TestMarkersMessageHandler::messages()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, taken);
    QFETCH(QStringList, emitted);
    // Lives for one row, as do the spies after it, so each row starts with nothing recorded.
    MarkersMessageHandler handler(MarkerRegister::instance(), nullptr);
    const RegisterSpies spies(MarkerRegister::instance());
    QCOMPARE(handler.handleMessage(name, value), taken);
    // Compares the whole list, so a second or unrelated emission fails the row just as a missing
    // one does.
    QCOMPARE(spies.emitted(), emitted);
}

void TestMarkersMessageHandler::emittersPassArgumentsOn()
{
    MarkerRegister *hub = MarkerRegister::instance();
    // The handler and the spies fetch the register separately elsewhere in these tests; they meet
    // only if instance() returns the same object each time.
    QCOMPARE(MarkerRegister::instance(), hub);
    const RegisterSpies spies(hub);
    // The numbers 1 to 13 are each used once, so swapped arguments or a call that reaches the
    // wrong signal would show in the text.
    hub->emitSequenceMarkerAdded(1, 2, true);
    hub->emitSequenceMarkerUpdated(3, true);
    hub->emitSequenceMarkerDeleted(4, false);
    hub->emitClipMarkerAdded(5, true);
    hub->emitClipMarkerUpdated(6, false);
    hub->emitClipMarkerDeleted(7, true);
    hub->emitClipLogEntryAdded(8, 9);
    hub->emitClipLogEntryUpdated(10, 11);
    hub->emitClipLogEntryDeleted(12, 13);
    // Listed in the alphabetical order that emitted() produces, not in the order of the calls:
    // "Deleted" comes before "Updated" although it was emitted after it.
    QStringList expected {"clipLogEntryAdded(8, 9)", "clipLogEntryDeleted(12, 13)", "clipLogEntryUpdated(10, 11)",
        "clipMarkerAdded(5, true)", "clipMarkerDeleted(7, true)", "clipMarkerUpdated(6, false)",
        "sequenceMarkerAdded(1, 2, true)", "sequenceMarkerDeleted(4, false)", "sequenceMarkerUpdated(3, true)"};
    QCOMPARE(spies.emitted(), expected);
}

// Covers the handler's lifetime on a bus: constructing it with the bus installs it, destroying it
// takes it off again.
void TestMarkersMessageHandler::installedOnTheBusUntilDestroyed()
{
    SystemMessageHandlerEnvironment environment;
    // Keeps the bus's timers from starting; the test hands over its messages itself and needs no
    // event loop.
    environment.startTimers = false;
    SystemMessageHandler bus(QStringLiteral("markers_handler_test"), environment);
    const RegisterSpies spies(MarkerRegister::instance());
    // The last argument differs from the name the bus was created with. The same message object is
    // sent twice, so the two results differ only through the handler's presence.
    const SystemMessage message(QStringLiteral("sequence:marker:deleted"),
        QVariantMap {{QStringLiteral("sequence_marker_id"), 41}}, QStringLiteral("another-client"));
    {
        // The inner block ends the handler's life while the bus still exists, which is the order
        // the second half of the test needs.
        auto handler = std::make_unique<MarkersMessageHandler>(MarkerRegister::instance(), &bus);
        // Delivery happens within this call, so the emission can be checked on the next line
        // without waiting.
        bus.handleMessage(message);
        QCOMPARE(spies.emitted(), QStringList {"sequenceMarkerDeleted(41, false)"});
    }
    // Gone from the bus with the handler: nothing is called any more.
    bus.handleMessage(message);
    // The spies still hold the first emission, so one line means nothing was added. A handler that
    // had stayed installed would have made it two.
    QCOMPARE(spies.emitted(), QStringList {"sequenceMarkerDeleted(41, false)"});
}

// Uses a QCoreApplication, which is enough because nothing here draws or opens a window.
QTEST_GUILESS_MAIN(TestMarkersMessageHandler)
#include "tst_markersmessagehandler.moc"
