/*
 * Checks the JSON forms of SiteData, its marks for changed fields, and the free functions that
 * search, merge and sort lists of sites. Setters and fromJSON add marks, clearDirty removes them,
 * and toJSON with bit 1 writes the IDs plus the marked fields, while 0 gives the full form.
 * Because the setters that build a site leave marks too, slots that examine marks on a prepared
 * site call clearDirty first. The list functions at the end match sites by UUID, by database ID or
 * by the local flag.
 */
#include "records/base/SiteData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

// The fourth group starts with byte 0x12 here and with 0x80 in the two IDs below. Its top bit
// decides the variant, so this one is NCS and the others are DCE; sortByUuid depends on that
// difference.
const QUuid northId(QStringLiteral("{12345678-90ab-cdef-1234-567890abcdef}"));
const QUuid southId(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));
const QUuid eastId(QStringLiteral("{ffffffff-0000-4000-8000-000000000003}"));

// The returned site carries marks from its setters. Its values are repeated in the golden files
// and in roundTripThroughText, so they must change together.
SiteData fullSite()
{
    SiteData site;
    site.setDatabaseId(7);
    site.setUuid(northId);
    site.setName(QStringLiteral("North"));
    site.setLabel(QStringLiteral("Nord"));
    site.setColor(QColor(0x33, 0x66, 0x99));
    site.setGatewayLanAddress(QStringLiteral("10.1.2.3:8080"));
    site.setGatewayWanAddress(QStringLiteral("203.0.113.5"));
    site.setIsLocal(true);
    // The half second shows that the JSON text drops milliseconds, and local time makes the
    // written text depend on the zone.
    site.setDeleted(QDateTime(QDate(2021, 3, 4), QTime(6, 6, 7, 500), Qt::LocalTime));
    site.setConnected(true);
    // A new site has storage enabled, so false is the value that differs from the default.
    site.setStorageEnabled(false);
    return site;
}

// Fields not passed keep their defaults, and the marks left by the setters stay on the result.
SiteData siteWith(int id, const QUuid &uuid, const QString &name)
{
    SiteData site;
    site.setDatabaseId(id);
    site.setUuid(uuid);
    site.setName(name);
    return site;
}

// Reduces a list to names, so that its order and its remaining entries can be compared in one
// step.
QStringList namesOf(const QList<SiteData> &sites)
{
    QStringList names;
    for (const SiteData &site : sites)
        names << site.name();
    return names;
}

} // namespace

// No site is kept in a member; each slot builds its own, so slots do not depend on one another.
class TestSiteData : public QObject
{
    Q_OBJECT

private slots:
    void newSiteFullForm();
    void fullForm();
    void dirtyForm();
    void dirtyFormWithNothingMarked();
    void markedEmptyFieldsInFullForm_data();
    void markedEmptyFieldsInFullForm();
    void roundTripThroughText();
    void clearedColourIsSentAsNull();
    void readingResetsAndMarks();
    void readingAnEmptyMap();
    void hostnameWinsOverLanAddress();
    void settersMarkChanges();
    void replacingTheUuidWarns();
    void hostName_data();
    void hostName();
    void validity();
    void lookups();
    void takeSite();
    void combineSiteMetadata();
    void sortByUuid();
};

void TestSiteData::newSiteFullForm()
{
    QCOMPARE_GOLDEN(SiteData().toJSON(0), "records/base/golden/site-new.json");
}

void TestSiteData::fullForm()
{
    // Must stay in scope while the site is written, because the deleted time is local. POSIX zone
    // text counts west as positive, so ZUR-1 is one hour east of UTC: 06:06:07 there is 05:06:07
    // in UTC.
    const PinnedTimeZone oneHourEast("ZUR-1");
    QCOMPARE_GOLDEN(fullSite().toJSON(0), "records/base/golden/site-full.json");
    // Only the dirty-only bit changes the form.
    QCOMPARE_GOLDEN(fullSite().toJSON(0x8 | 0x20 | 0x2000), "records/base/golden/site-full.json");
}

void TestSiteData::dirtyForm()
{
    SiteData site = fullSite();
    site.clearDirty();
    site.setName(QStringLiteral("South"));
    // Emptying a field is a change like any other, so this and the address below are marked and
    // reach the output.
    site.setDeleted(QDateTime());
    site.setGatewayLanAddress(QString());
    QCOMPARE(site.dirty(), (QSet<int> {SiteDataName, SiteDataDeleted, SiteDataGatewayLanAddress}));
    QCOMPARE_GOLDEN(site.toJSON(1), "records/base/golden/site-dirty.json");
}

// With no marks the dirty-only form still carries the identifiers, so the receiver can tell which
// site is meant.
void TestSiteData::dirtyFormWithNothingMarked()
{
    SiteData site = fullSite();
    site.clearDirty();
    QCOMPARE_GOLDEN(site.toJSON(1), "records/base/golden/site-ids.json");
    // An ID of 0 is written too; only -1 means none.
    site.setDatabaseId(0);
    QCOMPARE(site.toJSON(1).toMap().value(QStringLiteral("site_id")), QVariant(0));
}

// A marked address or deleted time is written in the full form too, even when empty: the
// server learns that it was cleared.
void TestSiteData::markedEmptyFieldsInFullForm_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVariant>("value");
    // The LAN address is written under two keys, and both must appear.
    QTest::newRow("LAN address") << int(SiteDataGatewayLanAddress)
                                 << QStringList {QStringLiteral("gateway_lan_address"), QStringLiteral("hostname")}
                                 << QVariant(QString());
    QTest::newRow("WAN address") << int(SiteDataGatewayWanAddress)
                                 << QStringList {QStringLiteral("gateway_wan_address")} << QVariant(QString());
    // The invalid QVariant in the last column stands for null and picks the second branch in the
    // test.
    QTest::newRow("deleted time") << int(SiteDataDeleted) << QStringList {QStringLiteral("deleted")} << QVariant();
}

void TestSiteData::markedEmptyFieldsInFullForm()
{
    QFETCH(int, field);
    QFETCH(QStringList, keys);
    QFETCH(QVariant, value);
    SiteData site;
    // First shows that an unmarked empty field writes none of its keys; otherwise finding them
    // later would prove nothing about the mark.
    for (const QString &key : keys)
        QVERIFY2(!site.toJSON(0).toMap().contains(key), qPrintable(key));
    // Marked directly, so that the field stays empty while its mark is set.
    site.markDirty(field);
    const QVariantMap map = site.toJSON(0).toMap();
    for (const QString &key : keys) {
        // Needed before the value is looked at: a missing key gives an invalid QVariant, which
        // isNullValue accepts as null.
        QVERIFY2(map.contains(key), qPrintable(key));
        if (value.isValid())
            QCOMPARE(map.value(key), value);
        else
            QVERIFY(SystemData::isNullValue(map.value(key)));
    }
}

// Follows a cleared colour out as text and back in. The target starts with a colour of its own,
// because a key that is merely absent would leave that colour in place, as readingAnEmptyMap
// shows.
void TestSiteData::clearedColourIsSentAsNull()
{
    SiteData site = fullSite();
    site.clearDirty();
    site.setColor(QColor());
    const QByteArray text = JSON::VariantToJSON(site.toJSON(1));
    QVERIFY2(text.contains("\"color\":null"), text.constData());
    SiteData read = fullSite();
    QVERIFY(read.fromJSON(JSON::JSONToVariant(text)));
    QVERIFY(!read.color().isValid());
    QVERIFY(read.isDirty(SiteDataColor));
}

void TestSiteData::roundTripThroughText()
{
    const SiteData written = fullSite();
    SiteData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(written.toJSON(0)))));
    QCOMPARE(read.databaseId(), 7);
    QCOMPARE(read.uuid(), northId);
    QCOMPARE(read.name(), QStringLiteral("North"));
    QCOMPARE(read.label(), QStringLiteral("Nord"));
    QCOMPARE(read.color(), QColor(0x33, 0x66, 0x99));
    QCOMPARE(read.gatewayLanAddress(), QStringLiteral("10.1.2.3:8080"));
    QCOMPARE(read.gatewayWanAddress(), QStringLiteral("203.0.113.5"));
    QVERIFY(read.isLocal());
    // QDateTime compares instants, whatever their time spec, so no pinned zone is needed here;
    // what the text loses is the half second.
    QCOMPARE(read.deleted(), SystemData::stripMilliseconds(written.deleted()));
    QVERIFY(read.connected());
    QVERIFY(!read.storageEnabled());
    // A field is marked when its key was in the map that was read.
    QCOMPARE(read.dirty(), (QSet<int> {1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
}

void TestSiteData::readingResetsAndMarks()
{
    SiteData site = fullSite();
    site.clearDirty();
    MessageCapture capture;
    // Values that cannot be read do not make fromJSON fail: the UUID ends null, and the colour and
    // the time end invalid.
    QVERIFY(site.fromJSON(QVariantMap {{QStringLiteral("uuid"), QStringLiteral("not a uuid")},
        {QStringLiteral("color"), QStringLiteral("nocolour")}, {QStringLiteral("storage"), false},
        {QStringLiteral("deleted"), QStringLiteral("yesterday")}}));
    QVERIFY(site.uuid().isNull());
    QVERIFY(!site.color().isValid());
    QVERIFY(!site.storageEnabled());
    QVERIFY(!site.deleted().isValid());
    // Of the three unreadable values, just the date leads to this message.
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("invalid date string:")), 1);
    // The mark follows the presence of the key, so fields with unusable values are marked as well.
    QCOMPARE(site.dirty(), (QSet<int> {SiteDataUuid, SiteDataColor, SiteDataStorageEnabled, SiteDataDeleted}));
    // Marks add to those already there.
    site.setName(QStringLiteral("x"));
    // This map has no name, so the name is reset, yet the mark set just before survives.
    site.fromJSON(QVariantMap {{QStringLiteral("connected"), true}});
    QVERIFY(site.isDirty(SiteDataName));
    QVERIFY(site.isDirty(SiteDataConnected));
    QVERIFY(!site.isDirty(SiteDataDatabaseId));
}

// Missing keys reset most fields to the defaults of a new site, such as -1 for the ID and true for
// storage, even though the site held other values.
void TestSiteData::readingAnEmptyMap()
{
    SiteData site = fullSite();
    site.clearDirty();
    QVERIFY(site.fromJSON(QVariantMap()));
    QCOMPARE(site.databaseId(), -1);
    QVERIFY(site.uuid().isNull());
    QVERIFY(site.name().isEmpty());
    QVERIFY(site.label().isEmpty());
    QVERIFY(!site.isLocal());
    QVERIFY(site.deleted().isNull());
    QVERIFY(!site.connected());
    QVERIFY(site.storageEnabled());
    // Colour and gateway addresses are not reset.
    QCOMPARE(site.color(), QColor(0x33, 0x66, 0x99));
    QCOMPARE(site.gatewayLanAddress(), QStringLiteral("10.1.2.3:8080"));
    QCOMPARE(site.gatewayWanAddress(), QStringLiteral("203.0.113.5"));
    // Values changed but no key was present, so nothing is marked.
    QVERIFY(!site.isDirty());
    // Anything but a map reads as an empty one.
    QVERIFY(site.fromJSON(QVariant(QStringLiteral("text"))));
    QCOMPARE(site.databaseId(), -1);
}

// Both keys feed the same field. QVariantMap sorts by key, so the order in the braces has no
// influence on which one wins.
void TestSiteData::hostnameWinsOverLanAddress()
{
    SiteData site;
    site.fromJSON(QVariantMap {{QStringLiteral("gateway_lan_address"), QStringLiteral("10.0.0.1")},
        {QStringLiteral("hostname"), QStringLiteral("gateway.local")}});
    QCOMPARE(site.gatewayLanAddress(), QStringLiteral("gateway.local"));
    QCOMPARE(site.dirty(), QSet<int> {SiteDataGatewayLanAddress});
}

// The first half sets equal values, which leaves no mark. The database ID goes from 7 to 9 and
// still marks nothing, because that setter does not mark.
void TestSiteData::settersMarkChanges()
{
    SiteData site = fullSite();
    site.clearDirty();
    site.setName(QStringLiteral("North"));
    site.setColor(QColor(0x33, 0x66, 0x99));
    site.setIsLocal(true);
    site.setStorageEnabled(false);
    site.setUuid(northId);
    site.setDatabaseId(9);
    QVERIFY(!site.isDirty());

    site.setLabel(QStringLiteral("Norte"));
    site.setColor(QColor(Qt::green));
    site.setIsLocal(false);
    site.setGatewayWanAddress(QStringLiteral("198.51.100.1"));
    site.setGatewayLanAddress(QStringLiteral("10.9.9.9"));
    site.setDeleted(QDateTime());
    site.setConnected(false);
    site.setStorageEnabled(true);
    // Eight setters were called with new values and eight numbers are expected; the name, set
    // again to North, is not among them.
    QCOMPARE(site.dirty(), (QSet<int> {3, 4, 6, 7, 8, 9, 10, 11}));
}

// Giving a null UUID its first value is silent. Replacing one warns but is still carried out.
void TestSiteData::replacingTheUuidWarns()
{
    SiteData site;
    MessageCapture capture;
    site.setUuid(northId);
    QVERIFY(capture.warnings().isEmpty());
    // Removes the mark of the first call, so the mark checked at the end must come from the
    // second.
    site.clearDirty();
    site.setUuid(southId);
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("SiteData::setUuid replacing non-null uuid")});
    QCOMPARE(site.uuid(), southId);
    QCOMPARE(site.dirty(), QSet<int> {SiteDataUuid});
}

// The host is the text before the first colon: a:b:c gives a, and :8080 gives an empty string.
void TestSiteData::hostName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::newRow("with port") << "10.1.2.3:8080"
                               << "10.1.2.3";
    QTest::newRow("without") << "gateway.local"
                             << "gateway.local";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("leading colon") << ":8080"
                                   << "";
    QTest::newRow("two colons") << "a:b:c"
                                << "a";
}

void TestSiteData::hostName()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    SiteData site;
    site.setGatewayLanAddress(address);
    QCOMPARE(site.hostName(), host);
}

// A valid site needs a database ID above 0 and a UUID that is not null; an empty name does not
// matter.
void TestSiteData::validity()
{
    QVERIFY(!SiteData().isValid());
    QVERIFY(siteWith(1, northId, QString()).isValid());
    QVERIFY(!siteWith(0, northId, QString()).isValid());
    QVERIFY(!siteWith(1, QUuid(), QString()).isValid());
    SiteData site = siteWith(1, northId, QString());
    site.clearDirty();
    // Puts the ID back to -1, again without a mark.
    site.detachFromDatabase();
    QCOMPARE(site.databaseId(), -1);
    QVERIFY(!site.isDirty());
}

void TestSiteData::lookups()
{
    // When nothing matches, the result is a site like a new one, so callers can test it with
    // isValid.
    QVERIFY(!findSite(northId, {}).isValid());
    QCOMPARE(findSite(northId, {}).databaseId(), -1);
    QVERIFY(findSite(northId, {}).uuid().isNull());

    SiteData local = siteWith(3, eastId, QStringLiteral("E"));
    local.setIsLocal(true);
    // northId occurs twice, to show that the first match wins, and X has the ID -1 and a null
    // UUID.
    const QList<SiteData> sites {siteWith(1, northId, QStringLiteral("N")), siteWith(-1, QUuid(), QStringLiteral("X")),
        siteWith(2, southId, QStringLiteral("S")), local, siteWith(4, northId, QStringLiteral("N2"))};
    QCOMPARE(findSite(northId, sites).name(), QStringLiteral("N"));
    // Given a site, the search goes by its UUID; the ID of 0 passed here plays no part.
    QCOMPARE(findSite(siteWith(0, southId, QString()), sites).name(), QStringLiteral("S"));
    QCOMPARE(findSite(2, sites).name(), QStringLiteral("S"));
    // -1 and the null UUID are searched for like any other value, so they find X instead of giving
    // up early.
    QCOMPARE(findSite(-1, sites).name(), QStringLiteral("X"));
    QCOMPARE(findSite(QUuid(), sites).name(), QStringLiteral("X"));
    QCOMPARE(findLocalSite(sites).name(), QStringLiteral("E"));
    // The first three sites leave out the local one, so there is nothing to find.
    QVERIFY(!findLocalSite(sites.mid(0, 3)).isValid());
    // A copy, marks included.
    QVERIFY(findLocalSite(sites).isDirty(SiteDataIsLocal));
}

void TestSiteData::takeSite()
{
    QList<SiteData> sites {siteWith(1, northId, QStringLiteral("N")), siteWith(2, southId, QStringLiteral("S")),
        siteWith(3, northId, QStringLiteral("N2"))};
    // The qualifier is required: inside this class the plain name means the test slot, which hides
    // the free function. The first match is removed and a later one with the same UUID stays.
    QCOMPARE(Qorm::takeSite(northId, sites).name(), QStringLiteral("N"));
    QCOMPARE(namesOf(sites), (QStringList {QStringLiteral("S"), QStringLiteral("N2")}));
    // With no match the result is an invalid site and the list is left as it was.
    QVERIFY(!Qorm::takeSite(eastId, sites).isValid());
    QCOMPARE(sites.size(), 2);
}

void TestSiteData::combineSiteMetadata()
{
    SiteData listed = siteWith(-1, northId, QStringLiteral("N"));
    listed.setColor(QColor(Qt::red));
    SiteData unmatched = siteWith(-1, eastId, QStringLiteral("E"));
    SiteData sameValues = siteWith(-1, southId, QStringLiteral("S"));
    // Pointers let the loop change the three sites themselves. With their marks gone, any mark on
    // the result comes from the merge.
    for (SiteData *site : {&listed, &unmatched, &sameValues})
        site->clearDirty();

    // Differs from the listed site in each field set here, so the checks below show which ones
    // cross over: ID, colour, connected and storage do, name and the local flag do not.
    SiteData stored = siteWith(11, northId, QStringLiteral("stored name"));
    stored.setColor(QColor(Qt::blue));
    stored.setConnected(true);
    stored.setStorageEnabled(false);
    stored.setIsLocal(true);
    const SiteData storedSame = siteWith(12, southId, QString());
    const SiteData noRow = siteWith(0, eastId, QString());

    // The result follows the order of the first list; the second is deliberately in another order,
    // as matching goes by UUID.
    const QList<SiteData> combined
        = Qorm::combineSiteMetadata({listed, unmatched, sameValues}, {noRow, stored, storedSame});
    QCOMPARE(combined.size(), 3);
    QCOMPARE(combined[0].databaseId(), 11);
    QCOMPARE(combined[0].color(), QColor(Qt::blue));
    QVERIFY(combined[0].connected());
    QVERIFY(!combined[0].storageEnabled());
    QCOMPARE(combined[0].name(), QStringLiteral("N"));
    QVERIFY(!combined[0].isLocal());
    // The new database ID is taken over without a mark.
    QCOMPARE(combined[0].dirty(), (QSet<int> {SiteDataColor, SiteDataConnected, SiteDataStorageEnabled}));
    // A counterpart without a database row is ignored.
    QCOMPARE(combined[1].databaseId(), -1);
    QVERIFY(!combined[1].isDirty());
    // Equal values mark nothing, but the ID is still taken.
    QCOMPARE(combined[2].databaseId(), 12);
    QVERIFY(!combined[2].isDirty());
    // A counterpart with a null UUID is ignored too.
    const QList<SiteData> nullUuid
        = Qorm::combineSiteMetadata({siteWith(-1, QUuid(), QString())}, {siteWith(5, QUuid(), QString())});
    QCOMPARE(nullUuid[0].databaseId(), -1);
}

void TestSiteData::sortByUuid()
{
    QList<SiteData> sites {siteWith(1, eastId, QStringLiteral("E")), siteWith(2, northId, QStringLiteral("N")),
        siteWith(3, QUuid(), QStringLiteral("null")), siteWith(4, southId, QStringLiteral("S"))};
    // QUuid's order: the variant first (null, then NCS before DCE), then the fields.
    sortSitesByUuid(sites);
    // N comes before S although 12345678 is greater than 00000000, because its NCS variant is
    // compared first. S and E share a variant, so their first fields decide.
    QCOMPARE(namesOf(sites),
        (QStringList {QStringLiteral("null"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E")}));
    QVERIFY(sortbyUUID(sites[0], sites[1]));
    // Equal elements must compare as false, as a sort requires of its ordering.
    QVERIFY(!sortbyUUID(sites[1], sites[1]));
}

// QColor is a plain value and needs no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSiteData)
#include "tst_sitedata.moc"
