/*
 * Pins the static knowledge about storage types: what each capability requires, which capabilities
 * each type has by default, and which types can be copied or moved to which others. Qt Test calls
 * a slot once per row that its matching _data slot has filled in, and the slot reads the row with
 * QFETCH. Types and flags sit in the tables as plain ints and become enums at the call, so values
 * outside the enums can be tried as well. The last tests then state rules that hold across the
 * copy and move tables, and check their JSON form. No state passes from one slot to another.
 */
#include "records/mediaspaces/Capability.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

// Converts the types to ints in their given order, so a comparison with the expected lists also
// pins the order of the destinations, not just their membership.
QList<int> numbers(const QList<MediaSpaceType> &types)
{
    QList<int> result;
    for (MediaSpaceType type : types)
        result << int(type);
    return result;
}

// Gives each of the eight JSON keys the same value, and rows then override single keys. Whole maps
// are compared, so a key that is missing or added fails a test just as a wrong value does.
QVariantMap allFlags(bool value)
{
    QVariantMap map;
    for (const char *name : {"scan", "ingest", "zdw", "full_copy", "partial_copy", "upload", "download", "delete_file"})
        map.insert(QString::fromLatin1(name), value);
    return map;
}

} // namespace

class TestCapabilities : public QObject
{
    Q_OBJECT

private slots:
    void flags_data();
    void flags();
    void unknownFlags();
    void capabilitiesJSON_data();
    void capabilitiesJSON();
    void readCapabilities_data();
    void readCapabilities();
    void defaultCapabilities_data();
    void defaultCapabilities();
    void rowCapability();
    void namedRow();
    void copyMatrix_data();
    void copyMatrix();
    void moveMatrix_data();
    void moveMatrix();
    void matrixAsymmetries();
    void unknownSourceType();
    void rowJSON();
};

// Each flag is one bit, from 1 to 128, so sets can be written as sums. The features column is a
// bit mask: ingest's 5 is 4 | 1, two features, while the others name one bit or none.
void TestCapabilities::flags_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("features");
    QTest::addColumn<int>("access");
    QTest::addColumn<bool>("write");

    QTest::newRow("scan") << 1 << "scan" << 128 << 1 << false;
    QTest::newRow("ingest") << 2 << "ingest" << 5 << 2 << true;
    // A feature mask of 0 means that no feature is required; zdw still needs access level 2 and a
    // writable space.
    QTest::newRow("zdw") << 4 << "zdw" << 0 << 2 << true;
    QTest::newRow("full_copy") << 8 << "full_copy" << 2048 << 2 << false;
    QTest::newRow("partial_copy") << 16 << "partial_copy" << 2048 << 2 << false;
    QTest::newRow("upload") << 32 << "upload" << 1024 << 2 << true;
    QTest::newRow("download") << 64 << "download" << 2048 << 2 << false;
    QTest::newRow("delete_file") << 128 << "delete_file" << 64 << 2 << true;
}

void TestCapabilities::flags()
{
    QFETCH(int, flag);
    QFETCH(QString, name);
    QFETCH(int, features);
    QFETCH(int, access);
    QFETCH(bool, write);

    const auto capability = Capability(flag);
    QCOMPARE(capabilityToInternalString(capability), name);
    // The name must lead back to the same flag, since JSON is read and written by these names.
    QCOMPARE(capabilityFromInternalString(name), capability);
    QCOMPARE(getRequiredFeatureForCapabilify(capability), features);
    QCOMPARE(int(getRequiredAccessLevelForCapabilify(capability)), access);
    QCOMPARE(requiresWriteAccessForCapabilify(capability), write);
    QVERIFY(allCapabilities().contains(capability));
}

// Fixes the full list of capabilities and its order, then the neutral answers for values that are
// not exactly one known flag.
void TestCapabilities::unknownFlags()
{
    QCOMPARE(allCapabilities(),
        (QList<Capability> {CapabilityScan, CapabilityIngest, CapabilityZdw, CapabilityFullCopy, CapabilityPartialCopy,
            CapabilityUpload, CapabilityDownload, CapabilityDeleteFile}));
    // None of these is a single flag: 0 has no bit, 3 is scan and ingest together (1 | 2), and 256
    // is the first bit above delete_file. The lookups therefore have to match the whole value, not
    // test for bits in it.
    for (int value : {0, 3, 256}) {
        QCOMPARE(capabilityToInternalString(Capability(value)), QString("unknown"));
        QCOMPARE(getRequiredFeatureForCapabilify(Capability(value)), 0);
        QCOMPARE(getRequiredAccessLevelForCapabilify(Capability(value)), AccessNone);
        QCOMPARE(requiresWriteAccessForCapabilify(Capability(value)), false);
    }
    // Names are matched with their case, so a capital letter is enough to make a name unknown.
    QCOMPARE(capabilityFromInternalString("Scan"), CapabilityNone);
    QCOMPARE(capabilityFromInternalString(""), CapabilityNone);
}

void TestCapabilities::capabilitiesJSON_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QVariantMap>("json");

    QVariantMap some = allFlags(false);
    some["scan"] = true;
    some["delete_file"] = true;
    QTest::newRow("empty") << 0 << allFlags(false);
    QTest::newRow("all") << 255 << allFlags(true);
    QTest::newRow("outside the flags") << 256 << allFlags(false);
    // 1 | 128 | 512 is 641. Bits 1 and 128 turn on scan and delete_file, and 512 has no key, so
    // nothing of it reaches the JSON.
    QTest::newRow("some with an outside bit") << (1 | 128 | 512) << some;
}

// Writes a set and reads it back. Bits without a key are lost on the way, so the result is the set
// masked with 255: 641 comes back as 129, and 256 as 0.
void TestCapabilities::capabilitiesJSON()
{
    QFETCH(int, set);
    QFETCH(QVariantMap, json);

    const QVariant written = capabilitiesToJSON(Capabilities(set));
    QCOMPARE(written.toMap(), json);
    // The capture starts after the writing, so the check below is about warnings from reading.
    MessageCapture capture;
    QCOMPARE(int(capabilitiesFromJSON(written)), set & 255);
    QVERIFY(capture.warnings().isEmpty());
}

void TestCapabilities::readCapabilities_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("set");
    QTest::addColumn<bool>("warns");

    // A map with content but no known key reads quietly as an empty set, whereas an empty map
    // gives the same set with a warning. The warning is about the shape of the input, not about
    // unknown keys.
    QTest::newRow("unknown key only") << QVariant(QVariantMap {{"Scan", true}}) << 0 << false;
    QTest::newRow("empty map") << QVariant(QVariantMap()) << 0 << true;
    QTest::newRow("not a map") << QVariant(QStringLiteral("scan")) << 0 << true;
    QTest::newRow("null") << QVariant() << 0 << true;
    // Values are converted to bool instead of being required to be one: the text "true" and the
    // number 1 both switch a flag on. Here that gives scan and upload, 1 | 32.
    QTest::newRow("texts and numbers") << QVariant(QVariantMap {{"scan", "true"}, {"upload", 1}, {"zdw", false}})
                                       << (1 | 32) << false;
}

void TestCapabilities::readCapabilities()
{
    QFETCH(QVariant, value);
    QFETCH(int, set);
    QFETCH(bool, warns);

    MessageCapture capture;
    QCOMPARE(int(capabilitiesFromJSON(value)), set);
    // The list is compared whole, so bad input has to give exactly one warning with exactly this
    // text, and good input none.
    QCOMPARE(capture.warnings(), warns ? QStringList {"StorageCapabilities::fromJSON - invalid JSON"} : QStringList());
}

// Sets are sums of the flag bits. 255 is everything, 251 is all but zdw (255 - 4), 249 also lacks
// ingest (251 - 2), 152 is full copy, partial copy and delete (8 + 16 + 128), 136 is full copy and
// delete, and 8 is full copy alone. Rows with -1 are not compared for notes and productionReady,
// as the test returns before that.
void TestCapabilities::defaultCapabilities_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("set"); // -1: no entry
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("productionReady");

    QTest::newRow("0") << 0 << -1 << "" << false;
    QTest::newRow("1 own") << 1 << 255 << "" << true;
    QTest::newRow("2 smb") << 2 << 251 << "" << true;
    QTest::newRow("3 nfs") << 3 << 251 << "" << true;
    QTest::newRow("4 isis") << 4 << 251 << "" << true;
    QTest::newRow("5 local") << 5 << -1 << "" << false;
    QTest::newRow("6 s3") << 6 << 249 << "" << true;
    QTest::newRow("7 glacier") << 7 << 8 << "" << true;
    QTest::newRow("8 flashnet") << 8 << 152 << "FlashNet partial file restore" << true;
    QTest::newRow("9 zrt") << 9 << -1 << "" << false;
    QTest::newRow("10 stornext") << 10 << -1 << "" << false;
    QTest::newRow("11 storagedna") << 11 << 8 << "" << true;
    QTest::newRow("12 generic s3") << 12 << 249 << "" << true;
    QTest::newRow("13 object matrix") << 13 << -1 << "" << false;
    QTest::newRow("14 xendata") << 14 << -1 << "" << false;
    // This type and generic san have an entry although they are not production ready, so having an
    // entry and being ready are two separate things.
    QTest::newRow("15 blackpearl") << 15 << 136 << "" << false;
    QTest::newRow("16 archiware") << 16 << 8 << "" << true;
    QTest::newRow("17 azure") << 17 << 251 << "" << true;
    QTest::newRow("18 backblaze") << 18 << 136 << "" << true;
    QTest::newRow("19 generic san") << 19 << 251 << "" << false;
    QTest::newRow("20 keb") << 20 << -1 << "" << false;
    QTest::newRow("21 massstore") << 21 << 8 << "" << true;
    QTest::newRow("22 harmonic") << 22 << 251 << "Requires install of OMFS drivers" << true;
    QTest::newRow("23 storiqone") << 23 << 8 << "" << true;
    // One past the highest type that has a row of its own, to check the upper edge of the lookup.
    QTest::newRow("24") << 24 << -1 << "" << false;
}

// Looks up one type and checks either the whole entry or the fallback that stands for having no
// entry.
void TestCapabilities::defaultCapabilities()
{
    QFETCH(int, type);
    QFETCH(int, set);
    QFETCH(QString, notes);
    QFETCH(bool, productionReady);

    const SpaceTypeCapability row = spaceTypeCapability(MediaSpaceType(type));
    if (set < 0) {
        QVERIFY(!row.isValid());
        // The fallback reports SpaceTypeUnknown, not the type that was asked for, so a caller
        // cannot learn the requested type from it. The copy and move rows differ here and keep the
        // requested type.
        QCOMPARE(row.type, SpaceTypeUnknown);
        QCOMPARE(int(row.capabilities), 0);
        return;
    }
    QVERIFY(row.isValid());
    QCOMPARE(int(row.type), type);
    QCOMPARE(row.typeName, uiStringFromType(MediaSpaceType(type)));
    QCOMPARE(int(row.capabilities), set);
    QCOMPARE(row.notes, notes);
    QCOMPARE(row.productionReady, productionReady);
    // Only the own shared storage offers ZDW.
    QCOMPARE(row.capability(CapabilityZdw), type == 1);
}

void TestCapabilities::rowCapability()
{
    const SpaceTypeCapability own = spaceTypeCapability(SpaceTypeVelmorant);
    // Asking for CapabilityNone is not trivially true: it is false for a row that has capabilities
    // and true for a default-constructed row, whose set is empty.
    QVERIFY(!own.capability(CapabilityNone));
    QVERIFY(own.capability(CapabilityDeleteFile));
    QVERIFY(SpaceTypeCapability().capability(CapabilityNone));
    QVERIFY(!SpaceTypeCapability().capability(CapabilityScan));
    QVERIFY(!spaceTypeCapability(SpaceTypeGlacier).capability(CapabilityScan));

    // Set 152 written out key by key: 8, 16 and 128 give the three true values. Flags that are off
    // are still written as false, and the expected object has no key for productionReady.
    QCOMPARE_JSON(spaceTypeCapability(SpaceTypeFlashNet).toJSON(),
        QJsonObject({{"type_name", "Masstech FlashNet"},
            {"capabilities",
                QJsonObject({{"scan", false}, {"ingest", false}, {"zdw", false}, {"full_copy", true},
                    {"partial_copy", true}, {"upload", false}, {"download", false}, {"delete_file", true}})},
            {"notes", "FlashNet partial file restore"}}));
}

// A row can also be built from a name instead of a type. It must count as valid while its type
// stays SpaceTypeUnknown, so validity cannot be judged by the type alone.
void TestCapabilities::namedRow()
{
    const SpaceTypeCapability row(QStringLiteral("Proxy"), Capabilities(CapabilityDownload), QString(), true);
    QVERIFY(row.isValid());
    QCOMPARE(row.type, SpaceTypeUnknown);
    QCOMPARE(row.productionReady, true);
    QCOMPARE(row.toJSON().toMap().value("notes").toString(), QString(""));
    // Needed beside the check above, because value() on a missing key also converts to an empty
    // text. This one proves that a null note still writes its key.
    QVERIFY(row.toJSON().toMap().contains("notes"));
}

// One row per source type, with the destinations in the exact order expected. The numbers are the
// ones that defaultCapabilities_data pairs with names.
void TestCapabilities::copyMatrix_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("destinations");
    QTest::addColumn<QString>("notes");

    // The order is not numeric (22 follows 3) and is part of what is checked. The shared list
    // below is this one without 8, 21 and 23.
    const QList<int> wide {1, 2, 3, 22, 4, 6, 12, 7, 8, 11, 16, 17, 18, 15, 19, 21, 23};
    const QList<int> shared {1, 2, 3, 22, 4, 6, 12, 7, 11, 16, 17, 18, 15, 19};
    QTest::newRow("0") << 0 << QList<int>() << "";
    QTest::newRow("1") << 1 << wide << "";
    QTest::newRow("2") << 2 << wide << "";
    QTest::newRow("3") << 3 << shared << "";
    QTest::newRow("4") << 4 << shared << "";
    QTest::newRow("5") << 5 << QList<int>() << "";
    QTest::newRow("6") << 6 << QList<int> {1, 2, 3, 22, 4, 6, 17, 19} << "Copy within the same region only";
    // Type 6 can copy to itself but not to 12, and row 12 mirrors that. The note carries a limit
    // that the list of types cannot express.
    QTest::newRow("7") << 7 << QList<int> {1, 2, 3, 22, 4, 17, 19} << "";
    QTest::newRow("8") << 8 << QList<int> {1, 2} << "";
    QTest::newRow("9") << 9 << QList<int>() << "";
    QTest::newRow("10") << 10 << QList<int>() << "";
    QTest::newRow("11") << 11 << QList<int> {1, 2, 3, 22, 4, 17, 19} << "";
    QTest::newRow("12") << 12 << QList<int> {1, 2, 3, 22, 4, 12, 17, 19} << "Copy to same generic S3 only";
    QTest::newRow("13") << 13 << QList<int>() << "";
    QTest::newRow("14") << 14 << QList<int>() << "";
    QTest::newRow("15") << 15 << QList<int> {1, 2, 3, 22, 4, 17, 19} << "";
    QTest::newRow("16") << 16 << QList<int> {1, 2, 3, 22, 4, 17, 19} << "";
    QTest::newRow("17") << 17 << shared << "";
    QTest::newRow("18") << 18 << QList<int> {1, 2, 3, 22, 4, 17, 19} << "";
    // Close to the shared list but without 11 and 18, and with 17 ahead of 16 and 15, so that list
    // cannot be reused here.
    QTest::newRow("19") << 19 << QList<int> {1, 2, 3, 22, 4, 6, 12, 7, 17, 16, 15, 19} << "";
    QTest::newRow("20") << 20 << QList<int> {1} << "";
    QTest::newRow("21") << 21 << QList<int> {1, 2} << "";
    QTest::newRow("22") << 22 << wide << "";
    QTest::newRow("23") << 23 << QList<int> {1, 2} << "";
}

void TestCapabilities::copyMatrix()
{
    QFETCH(int, type);
    QFETCH(QList<int>, destinations);
    QFETCH(QString, notes);

    MessageCapture capture;
    const SpaceTypeRow row = spaceTypeCopyCapability(MediaSpaceType(type));
    QCOMPARE(int(row.sourceType), type);
    QCOMPARE(row.sourceTypeName, uiStringFromType(MediaSpaceType(type)));
    QCOMPARE(numbers(row.destinations), destinations);
    QCOMPARE(row.notes, notes);
    // kebDisk and kebTape are flags of their own beside the destinations, and must be off for each
    // source type in the table.
    QVERIFY(!row.kebDisk && !row.kebTape);
}

void TestCapabilities::moveMatrix_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("destinations");

    // Not the same as the list of that name for copies: 15 is missing and 17 comes before 16.
    // Since order is compared, the two tables cannot share their lists.
    const QList<int> wide {1, 2, 3, 22, 4, 6, 12, 7, 8, 11, 17, 16, 18, 19, 21, 23};
    const QList<int> local {1, 2, 3, 22, 4, 17};
    QTest::newRow("0") << 0 << QList<int>();
    QTest::newRow("1") << 1 << wide;
    QTest::newRow("2") << 2 << wide;
    QTest::newRow("3") << 3 << QList<int> {1, 2, 3, 22, 4, 6, 12, 7, 11, 17, 16, 18, 19};
    QTest::newRow("4") << 4 << QList<int> {1, 2, 3, 22, 4, 6, 12, 7, 17, 16, 18, 19};
    // Differs from row 3 by the missing 11; matrixAsymmetries checks that 4 can still copy there.
    QTest::newRow("5") << 5 << QList<int>();
    QTest::newRow("6") << 6 << QList<int> {1, 2, 3, 22, 4, 6, 17};
    QTest::newRow("7") << 7 << QList<int>();
    QTest::newRow("8") << 8 << QList<int> {1, 2};
    QTest::newRow("9") << 9 << QList<int>();
    QTest::newRow("10") << 10 << QList<int>();
    QTest::newRow("11") << 11 << QList<int>();
    QTest::newRow("12") << 12 << local;
    QTest::newRow("13") << 13 << QList<int>();
    QTest::newRow("14") << 14 << QList<int>();
    QTest::newRow("15") << 15 << local;
    QTest::newRow("16") << 16 << QList<int>();
    QTest::newRow("17") << 17 << QList<int> {1, 2, 3, 22, 4, 6, 12, 7, 11, 17, 16, 18, 19};
    QTest::newRow("18") << 18 << local;
    QTest::newRow("19") << 19 << QList<int> {1, 2, 3, 22, 4, 6, 12, 7, 17, 16, 15, 18, 19};
    QTest::newRow("20 keb") << 20 << QList<int>();
    QTest::newRow("21") << 21 << QList<int>();
    QTest::newRow("22") << 22 << wide;
    QTest::newRow("23") << 23 << QList<int>();
}

void TestCapabilities::moveMatrix()
{
    QFETCH(int, type);
    QFETCH(QList<int>, destinations);

    MessageCapture capture;
    const SpaceTypeRow row = spaceTypeMoveCapability(MediaSpaceType(type));
    QCOMPARE(int(row.sourceType), type);
    QCOMPARE(row.sourceTypeName, uiStringFromType(MediaSpaceType(type)));
    QCOMPARE(numbers(row.destinations), destinations);
    // Move rows carry no note, not even for types 6 and 12, whose copy rows have one.
    QCOMPARE(row.notes, QString());
}

// States the relations between the two matrices, so a change to one table that forgets the other
// shows up here by rule and not just by row.
void TestCapabilities::matrixAsymmetries()
{
    // The helpers return a bool and leave the checking to the caller, because the QVERIFY macros
    // return without a value and so need a void function.
    const auto copies = [](int from, int to) {
        return spaceTypeCopyCapability(MediaSpaceType(from)).destinations.contains(MediaSpaceType(to));
    };
    const auto moves = [](int from, int to) {
        return spaceTypeMoveCapability(MediaSpaceType(from)).destinations.contains(MediaSpaceType(to));
    };
    // The one move without a matching copy.
    QVERIFY(moves(19, 18) && !copies(19, 18));
    // Wherever a move is allowed, the copy must be allowed too. The range runs to 24, one past the
    // last type of the tables, and the pair 19 to 18 is skipped as the exception checked above.
    for (int from = 0; from <= 24; ++from) {
        for (int to = 0; to <= 24; ++to) {
            if (from == 19 && to == 18)
                continue;
            if (moves(from, to))
                QVERIFY2(copies(from, to), qPrintable(QString("%1 to %2").arg(from).arg(to)));
        }
    }
    // These sources can copy to 19 but must not move there.
    for (int source : {6, 12, 15, 18})
        QVERIFY(copies(source, 19) && !moves(source, 19));
    QVERIFY(copies(4, 11) && !moves(4, 11));
    QVERIFY(copies(12, 12) && !moves(12, 12));
    // Type 15 can be moved to from 19 alone, and the six types below are not a copy destination
    // for any source from 0 to 23.
    for (int source = 0; source <= 23; ++source) {
        if (source != 19)
            QVERIFY(!moves(source, 15));
        for (int never : {5, 9, 10, 13, 14, 20})
            QVERIFY(!copies(source, never));
    }
}

// A source without a row still gives a usable result: the number is kept, the list is empty and
// the name falls back to "Unknown". The single warning comes from the name lookup.
void TestCapabilities::unknownSourceType()
{
    MessageCapture capture;
    const SpaceTypeRow row = spaceTypeCopyCapability(MediaSpaceType(30));
    QCOMPARE(int(row.sourceType), 30);
    QCOMPARE(row.sourceTypeName, QString("Unknown"));
    QVERIFY(row.destinations.isEmpty());
    QCOMPARE(capture.warnings(), QStringList {"uiStringFromType: no ui text for space type 30"});
}

void TestCapabilities::rowJSON()
{
    const SpaceTypeRow row = spaceTypeCopyCapability(SpaceTypeVelmorant);
    const QVariantMap map = row.toJSON().toMap();
    QCOMPARE(map.value("source_type_name").toString(), QString("Velmorant"));
    QVERIFY(map.contains("notes"));
    const QVariantMap destinations = map.value("destinations").toMap();
    // Destinations that are not production ready have no key.
    QVERIFY(!destinations.contains("blackpearl"));
    QVERIFY(!destinations.contains("generic_san"));
    // The count is tied to productionReadySpaceTypes(), so it follows when that list grows or
    // shrinks; the 2 stands for the keys written on top of that list.
    QCOMPARE(destinations.size(), productionReadySpaceTypes().size() + 2);
    QCOMPARE(destinations.value("keb_disk"), QVariant(false));
    QCOMPARE(destinations.value("keb_tape"), QVariant(false));
    QCOMPARE(destinations.value("keb"), QVariant(false));
    QCOMPARE(destinations.value("smb"), QVariant(true));
    QCOMPARE(destinations.value("storiqone"), QVariant(true));

    // FlashNet copies to types 1 and 2 alone, so s3 must read as false here, while the own storage
    // above has true for its destinations.
    const QVariantMap flashNet = spaceTypeCopyCapability(SpaceTypeFlashNet).toJSON().toMap();
    QCOMPARE(flashNet.value("destinations").toMap().value("s3"), QVariant(false));
}

// Provides a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCapabilities)
#include "tst_capabilities.moc"
