/*
 * Tests how three admin records, NotificationData, ServerChannelUse and ChannelUse, are written to
 * JSON and read back. The writing tests compare exact text and then read the value back into a
 * fresh record. The reading tests start from a record that already holds values, which shows what
 * a refused reading leaves alone and what an accepted one resets. The records differ in this: a
 * refused notification stays as it was, whereas ServerChannelUse adds channels to those it has and
 * may keep some of them after a refusal.
 */
#include "MessageCapture.h"

#include "services/admin/ChannelUse.h"
#include "services/admin/NotificationData.h"
#include "util/json/JSON.h"

#include <QtTest>

using Admin::ChannelUse;
using Admin::NotificationData;
using Admin::ServerChannelUse;

namespace {

// Takes raw text so that the tables can hold values of the wrong kind, such as a list or a bare
// number.
QVariant json(const QByteArray &text)
{
    return JSON::JSONToVariant(text);
}

QByteArray text(const QVariant &value)
{
    return JSON::VariantToJSON(value);
}

// The same UUID is spelt out in the JSON literals below, without braces, so a change here has to
// be made there too.
const QString serverUuid = QStringLiteral("6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e");

// Maps channel numbers to user names; an empty name stands for a channel that nobody uses.
ServerChannelUse channelUse(const QMap<int, QString> &channels)
{
    ServerChannelUse use;
    use.server = QUuid(serverUuid);
    use.channels = channels;
    use.role = QStringLiteral("main");
    return use;
}

} // namespace

// The notification and channel-use records of the admin service.
class TestStatusRecords : public QObject
{
    Q_OBJECT

private slots:
    void notificationJSON();
    void notificationReading_data();
    void notificationReading();
    void serverChannelUseJSON();
    void serverChannelUseReading_data();
    void serverChannelUseReading();
    void channelQueries();
    void channelUseJSON_data();
    void channelUseJSON();
    void channelUseReading_data();
    void channelUseReading();
};

void TestStatusRecords::notificationJSON()
{
    // An empty notification still writes all its keys, each with null.
    QCOMPARE(text(NotificationData().toJSON()),
        QByteArray(R"({"description":null,"expires":null,"image":null,"presentation":null,"title":null,"uuid":null})"));
    NotificationData full;
    full.identity = QUuid(serverUuid);
    full.title = QStringLiteral("Upgrade");
    full.description = QStringLiteral("Tonight");
    full.presentation = QStringLiteral("banner");
    full.image = QStringLiteral("warning");
    // The 999 ms are there to be lost: the JSON holds whole seconds only.
    full.expiry = QDateTime(QDate(2026, 3, 3), QTime(22, 0, 0, 999), Qt::UTC);
    QCOMPARE(text(full.toJSON()),
        QByteArray(R"({"description":"Tonight","expires":"2026-03-03T22:00:00Z","image":"warning",)"
                   R"("presentation":"banner","title":"Upgrade","uuid":"6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e"})"));
    NotificationData back;
    QVERIFY(back.fromJSON(full.toJSON()));
    // Takes the lost milliseconds off the original, 22:00:00.999 becoming 22:00:00, as the records
    // would otherwise differ. This must come after toJSON(), so that the fraction is there when
    // the text is written.
    full.expiry = full.expiry.addMSecs(-999);
    QCOMPARE(back, full);
}

void TestStatusRecords::notificationReading_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("title");
    // Tells whether the expiry is valid after reading, not whether the input has the key.
    QTest::addColumn<bool>("expires");
    // Read over a notification titled "old" that expires.
    QTest::newRow("empty object") << QByteArray("{}") << false << "old" << true;
    // A list is refused even if it holds a usable object.
    QTest::newRow("array") << QByteArray(R"([{"title":"x"}])") << false << "old" << true;
    QTest::newRow("number") << QByteArray("3") << false << "old" << true;
    // One known key is enough for success, and all fields without a key are then cleared, so the
    // old expiry goes.
    QTest::newRow("title only resets the rest") << QByteArray(R"({"title":"new"})") << true << "new" << false;
    // The word "unlimited" is accepted and means no expiry, so the date stays null. The title is
    // absent and becomes empty.
    QTest::newRow("unlimited stays null") << QByteArray(R"({"expires":"unlimited"})") << true << "" << false;
    QTest::newRow("expiry") << QByteArray(R"({"expires":"2026-04-01T00:00:00Z"})") << true << "" << true;
}

void TestStatusRecords::notificationReading()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, read);
    QFETCH(QString, title);
    QFETCH(bool, expires);
    NotificationData notification;
    notification.title = QStringLiteral("old");
    notification.image = QStringLiteral("old");
    // With a valid date and no time QDateTime takes midnight, so this is a valid expiry.
    notification.expiry = QDateTime(QDate(2026, 1, 1), QTime(), Qt::UTC);
    QCOMPARE(notification.fromJSON(json(value)), read);
    QCOMPARE(notification.title, title);
    QCOMPARE(notification.expiry.isValid(), expires);
    // No row has an image, so this field shows whether the record was reset or left alone.
    QCOMPARE(notification.image, read ? QString() : QStringLiteral("old"));
    // No row has a uuid either, so an accepted notification must not be given an identity.
    if (read)
        QVERIFY(notification.identity.isNull());
}

void TestStatusRecords::serverChannelUseJSON()
{
    // Unlike a notification, this record writes no nulls: a missing server becomes the zero UUID
    // and a missing role an empty text.
    QCOMPARE(text(ServerChannelUse().toJSON()),
        QByteArray(R"({"channels":{},"role":"","server":"00000000-0000-0000-0000-000000000000"})"));
    // Channel numbers become text keys in JSON, so "10" is written before "2". Channel 2 has a
    // user and channel 10 has none, and both are kept.
    const ServerChannelUse use = channelUse({{2, "ada"}, {10, ""}});
    QCOMPARE(text(use.toJSON()),
        QByteArray(
            R"({"channels":{"10":"","2":"ada"},"role":"main","server":"6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e"})"));
    ServerChannelUse back;
    QVERIFY(back.fromJSON(use.toJSON()));
    QCOMPARE(back, use);
}

void TestStatusRecords::serverChannelUseReading_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("channels"); // after reading over {5: "kept"}, as "n=user" joined by ","
    QTest::addColumn<QString>("role");
    const QByteArray server = R"("server":"6f1c2c53-86c4-4b4e-9b1e-0a5c2f3b4d5e")";
    // The role is turned to lower case, "MaIn" giving "main", and the channels read are added to
    // channel 5, which was there before.
    QTest::newRow("whole, role folded") << QByteArray("{" + server + R"(,"channels":{"1":"ada","3":""},"role":"MaIn"})")
                                        << true << QStringList() << "1=ada,3=,5=kept"
                                        << "main";
    // A missing role is refused without a warning, and before any channel is stored.
    QTest::newRow("no role: quiet") << QByteArray("{" + server + R"(,"channels":{"1":"ada"}})") << false
                                    << QStringList() << "5=kept"
                                    << "old";
    QTest::newRow("server no uuid") << QByteArray(R"({"server":"x","channels":{"1":"a"},"role":"r"})") << false
                                    << QStringList {"invalid server id"} << "5=kept"
                                    << "old";
    // An empty channel map is an error, although toJSON() writes one for a default record.
    QTest::newRow("no channels") << QByteArray("{" + server + R"(,"channels":{},"role":"r"})") << false
                                 << QStringList {"no channels specified"} << "5=kept"
                                 << "old";
    // Channel numbers start at 1.
    QTest::newRow("channel 0") << QByteArray("{" + server + R"(,"channels":{"0":"a"},"role":"r"})") << false
                               << QStringList {"invalid channel 0"} << "5=kept"
                               << "old";
    // Keys are visited in text order, where "-1" comes before "3", so the reading ends before
    // channel 3 is stored.
    QTest::newRow("-1 comes first in text order")
        << QByteArray("{" + server + R"(,"channels":{"-1":"a","3":"b"},"role":"r"})") << false
        << QStringList {"invalid channel -1"} << "5=kept"
        << "old";
    // Channels are stored one by one as they are checked, so channel 1 remains although the
    // reading fails. The role is set after them and is still the old one.
    QTest::newRow("1 stored before x") << QByteArray("{" + server + R"(,"channels":{"1":"a","x":"b"},"role":"r"})")
                                       << false << QStringList {"invalid channel x"} << "1=a,5=kept"
                                       << "old";
    // For a number that is already there, the new user wins.
    QTest::newRow("replaces a number") << QByteArray("{" + server + R"(,"channels":{"5":"new"},"role":"r"})") << true
                                       << QStringList() << "5=new"
                                       << "r";
    // The number does not fit an int, whose maximum is 2147483647. It is refused and reported with
    // its full text, not cut down to some other channel.
    QTest::newRow("a number beyond int") << QByteArray("{" + server + R"(,"channels":{"99999999999":"a"},"role":"r"})")
                                         << false << QStringList {"invalid channel 99999999999"} << "5=kept"
                                         << "old";
}

void TestStatusRecords::serverChannelUseReading()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, read);
    QFETCH(QStringList, warnings);
    QFETCH(QString, channels);
    QFETCH(QString, role);
    ServerChannelUse use;
    use.channels.insert(5, QStringLiteral("kept"));
    use.role = QStringLiteral("old");
    MessageCapture capture;
    QCOMPARE(use.fromJSON(json(value)), read);
    QCOMPARE(capture.warnings(), warnings);
    QStringList shown;
    // QMap iterates by ascending number, so the joined text is the same whatever the order of
    // insertion.
    for (auto it = use.channels.cbegin(); it != use.channels.cend(); ++it)
        shown.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
    QCOMPARE(shown.join(QLatin1Char(',')), channels);
    QCOMPARE(use.role, role);
}

void TestStatusRecords::channelQueries()
{
    // Covers the cases that matter: a user with two channels, a channel without a user, and gaps
    // such as 3.
    const ServerChannelUse use = channelUse({{1, "ada"}, {2, ""}, {4, "ada"}, {7, "grace"}});
    QStringList users = use.users();
    // Sorted first, so the test does not depend on the order in which users() returns names. "ada"
    // is expected once despite two channels, and the empty name is counted as well.
    users.sort();
    QCOMPARE(users, QStringList({"", "ada", "grace"}));
    QCOMPARE(use.usedChannels(), QList<int>({1, 4, 7}));
    QCOMPARE(use.unusedChannels(), QList<int>({2}));
    QCOMPARE(use.usedBy(4), QStringLiteral("ada"));
    // A free channel and, below, an unknown one give the same empty name, so usedBy() cannot tell
    // them apart.
    QCOMPARE(use.usedBy(2), QString());
    QCOMPARE(use.usedBy(3), QString());
}

void TestStatusRecords::channelUseJSON_data()
{
    // A column of this type works only because ChannelUse is known to Qt's meta-type system.
    QTest::addColumn<ChannelUse>("use");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("valid");
    // The channel's id and name are left out when unset, while user and time are written as null
    // and the application as "none".
    QTest::newRow("default") << ChannelUse() << QByteArray(R"({"acquired":null,"app":"none","user":null})") << false;
    ChannelUse full;
    full.channelId = 3;
    full.channelName = QStringLiteral("Studio A");
    full.application = Qorm::AppZuredi;
    full.user = QStringLiteral("ada");
    full.acquired = QDateTime(QDate(2026, 3, 2), QTime(8, 30), Qt::UTC);
    QTest::newRow("full") << full
                          << QByteArray(R"({"acquired":"2026-03-02T08:30:00Z","app":"zuredi","channel_id":3,)"
                                        R"("channel_name":"Studio A","user":"ada"})")
                          << true;
    // Changes a copy, so the row differs from the full one just in what is cleared here. A user
    // alone does not make the record valid; it needs an application too.
    ChannelUse noApp = full;
    noApp.application = Qorm::AppNone;
    noApp.channelId = 0;
    noApp.channelName.clear();
    QTest::newRow("user without application")
        << noApp << QByteArray(R"({"acquired":"2026-03-02T08:30:00Z","app":"none","user":"ada"})") << false;
}

void TestStatusRecords::channelUseJSON()
{
    QFETCH(ChannelUse, use);
    QFETCH(QByteArray, written);
    QFETCH(bool, valid);
    QCOMPARE(text(use.toJSON()), written);
    QCOMPARE(use.isValid(), valid);
    ChannelUse back;
    MessageCapture quiet; // "none" is no application name
    // Reading the expected text must give back the original, so the omitted id and name have to
    // come back as 0 and empty.
    QVERIFY(back.fromJSON(json(written)));
    QCOMPARE(back, use);
}

void TestStatusRecords::channelUseReading_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("acquired");
    // An empty object is refused like a list, and the preset channel 9 and its time stay.
    QTest::newRow("empty object") << QByteArray("{}") << false << 9 << true;
    QTest::newRow("list") << QByteArray("[]") << false << 9 << true;
    // A number given as text is accepted. The time has no key here and is reset.
    QTest::newRow("id as text") << QByteArray(R"({"channel_id":"12"})") << true << 12 << false;
    // An id that cannot be converted does not fail the reading; it becomes 0.
    QTest::newRow("id not a number") << QByteArray(R"({"channel_id":"twelve"})") << true << 0 << false;
    // A number too large for an int also ends as 0, not as the largest int.
    QTest::newRow("id beyond int") << QByteArray(R"({"channel_id":1e300})") << true << 0 << false;
    QTest::newRow("unlimited") << QByteArray(R"({"channel_id":4,"acquired":"unlimited"})") << true << 4 << false;
}

void TestStatusRecords::channelUseReading()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, read);
    QFETCH(int, channel);
    QFETCH(bool, acquired);
    ChannelUse use;
    // Neither an accepted row nor a reset gives 9, so finding it means that the record was not
    // touched.
    use.channelId = 9;
    use.acquired = QDateTime(QDate(2026, 1, 1), QTime(), Qt::UTC);
    QCOMPARE(use.fromJSON(json(value)), read);
    QCOMPARE(use.channelId, channel);
    QCOMPARE(use.acquired.isValid(), acquired);
}

QTEST_GUILESS_MAIN(TestStatusRecords)
#include "tst_statusrecords.moc"
