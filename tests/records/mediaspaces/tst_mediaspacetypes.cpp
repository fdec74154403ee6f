/*
 * Pins the tables behind media space types and vendors: database names, user texts, the older
 * texts still parsed, the lists offered, the combined key and the JSON of a type and vendor pair.
 * Expected values are written out by number and not taken from the functions under test, so a
 * renamed or renumbered entry fails. Unknown input does not stop these functions: they give a
 * fallback and log a warning, which is often the only sign of failure. That is why most tests open
 * a MessageCapture first and compare the warnings, in order, at the end.
 */
#include "records/mediaspaces/MediaSpaceType.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QJsonObject>
#include <QTest>

using namespace Qorm;

// The macro specialises a Qt template, so it has to stand outside any namespace and needs the
// qualified names.
Q_DECLARE_METATYPE(Qorm::MediaSpaceType)
Q_DECLARE_METATYPE(Qorm::MediaSpaceVendor)

class TestMediaSpaceTypes : public QObject
{
    Q_OBJECT

private slots:
    void typeTexts_data();
    void typeTexts();
    void unknownType();
    void typeFromText_data();
    void typeFromText();
    void typesFromTexts();
    void uiTextList();
    void vendorTexts_data();
    void vendorTexts();
    void vendorFromText_data();
    void vendorFromText();
    void lists();
    void keys_data();
    void keys();
    void typeAndVendorJSON();
    void readTypeAndVendor();
};

void TestMediaSpaceTypes::typeTexts_data()
{
    // Types travel as plain numbers and are cast in the test, which ties every row to the stored
    // number and not to an enum name.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QStringList>("accepted");

    // Independent copy of the stored names, the user texts and the older texts still accepted.
    QTest::newRow("1") << 1 << "velmorant"
                       << "Velmorant" << QStringList {"auto", "Velmorant"};
    // The current user text SMB is missing from the accepted ones on purpose of the table:
    // typeFromText_data shows that it does not parse.
    QTest::newRow("2") << 2 << "smb"
                       << "SMB" << QStringList {"cifs", "Windows/SMB Mediaspace", "SMB Mediaspace"};
    QTest::newRow("3") << 3 << "nfs"
                       << "NFS" << QStringList {"NFS Mediaspace"};
    QTest::newRow("4") << 4 << "isis"
                       << "Avid" << QStringList {"Avid ISIS Mediaspace"};
    // Here the accepted text has no suffix, unlike in most rows, and is the same as the user text.
    QTest::newRow("5") << 5 << "local"
                       << "Local Directory" << QStringList {"Local Directory"};
    QTest::newRow("6") << 6 << "s3"
                       << "Amazon S3" << QStringList {"Amazon S3 Mediaspace"};
    QTest::newRow("7") << 7 << "glacier"
                       << "Amazon Glacier" << QStringList {"Amazon Glacier Mediaspace"};
    QTest::newRow("8") << 8 << "flashnet"
                       << "Masstech FlashNet" << QStringList {"SGL FlashNet Mediaspace"};
    // Type 9 keeps its texts and still parses, although lists() shows that it is no longer among
    // the types offered.
    QTest::newRow("9") << 9 << "zrt"
                       << "Velmorant ZRT" << QStringList {"Velmorant ZRT Mediaspace"};
    QTest::newRow("10") << 10 << "stornext"
                        << "Quantum Stornext" << QStringList {"Quantum Stornext Mediaspace"};
    QTest::newRow("11") << 11 << "storagedna"
                        << "StorageDNA" << QStringList {"StorageDNA Mediaspace"};
    QTest::newRow("12") << 12 << "generic_s3"
                        << "Generic S3" << QStringList {"Generic S3 Mediaspace"};
    QTest::newRow("13") << 13 << "object_matrix"
                        << "Object Matrix" << QStringList {"Object Matrix Mediaspace"};
    QTest::newRow("14") << 14 << "xendata"
                        << "XenData" << QStringList {"XenData Mediaspace"};
    QTest::newRow("15") << 15 << "blackpearl"
                        << "BlackPearl" << QStringList {"BlackPearl Mediaspace"};
    QTest::newRow("16") << 16 << "archiware"
                        << "Archiware" << QStringList {"Archiware Mediaspace"};
    // The accepted text need not follow the user text: Azure Files is shown, but Azure SMB
    // Mediaspace is what parses.
    QTest::newRow("17") << 17 << "azure_smb"
                        << "Azure Files" << QStringList {"Azure SMB Mediaspace"};
    QTest::newRow("18") << 18 << "backblaze"
                        << "BackBlaze" << QStringList {"BackBlaze Mediaspace"};
    QTest::newRow("19") << 19 << "generic_san"
                        << "Generic SAN" << QStringList {"Generic SAN Mediaspace"};
    QTest::newRow("20") << 20 << "keb"
                        << "Keb" << QStringList {"Keb"};
    QTest::newRow("21") << 21 << "massstore"
                        << "Masstech MassStore" << QStringList {"Masstech MassStore Mediaspace"};
    QTest::newRow("22") << 22 << "harmonic"
                        << "Harmonic MediaGrid" << QStringList {"Harmonic MediaGrid Mediaspace"};
    QTest::newRow("23") << 23 << "storiqone"
                        << "Intellique StorIQ One" << QStringList {"Intellique StorIQ One Mediaspace"};
}

// Only the database name has to survive the way out and back. The accepted texts are checked in
// one direction, from text to type.
void TestMediaSpaceTypes::typeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, databaseName);
    QFETCH(QString, userText);
    QFETCH(QStringList, accepted);

    MessageCapture capture;
    const auto spaceType = MediaSpaceType(type);
    QCOMPARE(stringFromType(spaceType), databaseName);
    QCOMPARE(uiStringFromType(spaceType), userText);
    // The flag adds the suffix to the plain user text. The result is for display; for several
    // types it does not parse back.
    QCOMPARE(uiStringFromType(spaceType, true), userText + " Mediaspace");
    QCOMPARE(typeFromString(databaseName), spaceType);
    for (const QString &text : accepted)
        QCOMPARE(typeFromString(text), spaceType);
    // One capture spans all calls, so a known type must not log anything on any of these ways.
    QVERIFY(capture.warnings().isEmpty());
}

void TestMediaSpaceTypes::unknownType()
{
    MessageCapture capture;
    QCOMPARE(stringFromType(SpaceTypeUnknown), QString("unknown"));
    QCOMPARE(typeFromString("unknown"), SpaceTypeUnknown);
    // The text "unknown" is a fallback, not a stored name: reading it back gives the unknown type
    // only because parsing fails, and so it logs a second warning.
    QCOMPARE(capture.warnings(),
        (QStringList {"no db name for media space type 0", "Unknown media space type: \"unknown\""}));

    MessageCapture second;
    // The values 24 and -1 lie just outside the known range of 1 to 23. The suffix is added to the
    // fallback text as well.
    QCOMPARE(uiStringFromType(MediaSpaceType(24), true), QString("Unknown Mediaspace"));
    QCOMPARE(uiStringFromType(MediaSpaceType(-1)), QString("Unknown"));
    QCOMPARE(stringFromType(MediaSpaceType(24)), QString("unknown"));
    QCOMPARE(second.warnings(),
        (QStringList {"uiStringFromType: no ui text for space type 24",
            "uiStringFromType: no ui text for space type -1", "no db name for media space type 24"}));
}

void TestMediaSpaceTypes::typeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");

    QTest::newRow("lower own") << "velmorant" << 1;
    QTest::newRow("keb") << "keb" << 20;
    // Matching is exact and regards case: smb parses, but SMB and S3 do not.
    QTest::newRow("current SMB text") << "SMB" << 0;
    QTest::newRow("upper database name") << "S3" << 0;
    // The rows with a suffix are what uiStringFromType gives with its flag set. They fail because
    // the accepted text is another one, such as Avid ISIS Mediaspace.
    QTest::newRow("Avid with suffix") << "Avid Mediaspace" << 0;
    QTest::newRow("FlashNet with suffix") << "Masstech FlashNet Mediaspace" << 0;
    QTest::newRow("Azure with suffix") << "Azure Files Mediaspace" << 0;
    QTest::newRow("Keb with suffix") << "Keb Mediaspace" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestMediaSpaceTypes::typeFromText()
{
    QFETCH(QString, text);
    QFETCH(int, type);

    MessageCapture capture;
    QCOMPARE(int(typeFromString(text)), type);
    // A failed parse must warn exactly once and a successful one not at all, since the returned 0
    // says nothing about the text.
    QCOMPARE(capture.count(QtWarningMsg, "Unknown media space type:"), type == 0 ? 1 : 0);
}

void TestMediaSpaceTypes::typesFromTexts()
{
    MessageCapture capture;
    // Unknown texts are dropped and not turned into the unknown type, so the result can be shorter
    // than the input: four texts give three types. Order and duplicates are kept.
    QCOMPARE(typesFromStrings({"smb", "nonsense", "smb", "s3"}),
        (QList<MediaSpaceType> {SpaceTypeSmb, SpaceTypeSmb, SpaceTypeS3}));
    QCOMPARE(capture.warnings(), QStringList {"Unknown media space type: \"nonsense\""});
}

void TestMediaSpaceTypes::uiTextList()
{
    const QList<MediaSpaceType> types {SpaceTypeS3, SpaceTypeVelmorant, SpaceTypeSmb, SpaceTypeVelmorant};
    // Without the suffix the own storage comes first and only once, though it is in the list
    // twice; the rest is sorted by text. Four types thus give three texts, so positions do not
    // match the input list.
    QCOMPARE(uiStringsFromTypeList(types, false), (QStringList {"Velmorant", "Amazon S3", "SMB"}));
    // With the suffix the own storage's text is no longer the plain one and keeps its sorted place.
    QCOMPARE(uiStringsFromTypeList(types, true),
        (QStringList {"Amazon S3 Mediaspace", "SMB Mediaspace", "Velmorant Mediaspace", "Velmorant Mediaspace"}));
    // Upper case sorts before lower case.
    QCOMPARE(uiStringsFromTypeList({SpaceTypeBackBlaze, SpaceTypeBlackPearl}, false),
        (QStringList {"BackBlaze", "BlackPearl"}));
    // An empty list stays empty; the own storage is moved to the front only if it was there.
    QCOMPARE(uiStringsFromTypeList({}, false), QStringList());
}

void TestMediaSpaceTypes::vendorTexts_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("databaseName"); // empty: none
    QTest::addColumn<QString>("userText");

    // A vendor's number is its position plus one, so a row put in between would shift all that
    // follow. An empty first text means that the vendor has no database name.
    const QList<QPair<QString, QString>> table {
        {"wasabi", "Wasabi"},
        {"cloudian", "Cloudian"},
        {"isilon", "Isilon"},
        {"facilis", "Facilis"},
        {"synology", "Synology"},
        {"qnap", "QNAP"},
        {"lumaforge", "LumaForge"},
        {"quadrus", "Quadrus"},
        {"elements", "ELEMENTS"},
        {"", "Velmorant"},
        {"", "Avid"},
        {"", "Amazon Glacier"},
        {"", "Masstech FlashNet"},
        {"", "Quantum Stornext"},
        {"", "StorageDNA"},
        {"", "Amazon S3"},
        {"object_matrix", "Object Matrix"},
        {"", "XenData"},
        {"", "BlackPearl"},
        {"", "Archiware"},
        {"", "Azure Files"},
        {"backblaze", "BackBlaze"},
        {"", "Masstech MassStore"},
        {"", "Harmonic"},
        {"", "StorIQOne"},
        {"huawei", "Huawei"},
    };
    // Index 0 becomes vendor 1 and the row name "1", up to 26 for the last entry.
    for (int index = 0; index < table.size(); ++index) {
        QTest::addRow("%d", index + 1) << index + 1 << table.at(index).first << table.at(index).second;
    }
}

void TestMediaSpaceTypes::vendorTexts()
{
    QFETCH(int, vendor);
    QFETCH(QString, databaseName);
    QFETCH(QString, userText);

    MessageCapture capture;
    const auto spaceVendor = MediaSpaceVendor(vendor);
    QCOMPARE(uiStringFromVendor(spaceVendor), userText);
    // A vendor without a database name is written as "unknown" with one warning, so it cannot be
    // read back. The single expected warning also proves that the user text lookup before it was
    // silent.
    if (databaseName.isEmpty()) {
        QCOMPARE(stringFromVendor(spaceVendor), QString("unknown"));
        QCOMPARE(capture.warnings(), QStringList {QString("no db name for media space vendor %1").arg(vendor)});
    } else {
        QCOMPARE(stringFromVendor(spaceVendor), databaseName);
        QCOMPARE(vendorFromString(databaseName), spaceVendor);
        QVERIFY(capture.warnings().isEmpty());
    }
}

void TestMediaSpaceTypes::vendorFromText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    // Only database names parse. Wasabi is a user text, and avid belongs to a vendor that has a
    // user text but no database name.
    QTest::newRow("user text") << "Wasabi";
    QTest::newRow("unknown") << "unknown";
    QTest::newRow("vendor without db name") << "avid";
}

void TestMediaSpaceTypes::vendorFromText()
{
    QFETCH(QString, text);

    MessageCapture capture;
    QCOMPARE(vendorFromString(text), VendorNone);
    // The warning quotes the text as it came in, so even an empty one leaves a trace.
    QCOMPARE(capture.warnings(), QStringList {QString("no ui name for media space vendor \"%1\"").arg(text)});

    MessageCapture second;
    QCOMPARE(uiStringFromVendor(VendorNone), QString("unknown"));
    // 27 is one above the highest vendor. It is handled like VendorNone, which has no text of its
    // own either.
    QCOMPARE(uiStringFromVendor(MediaSpaceVendor(27)), QString("unknown"));
    QCOMPARE(stringFromVendor(VendorNone), QString("unknown"));
    QCOMPARE(second.warnings(),
        (QStringList {"no ui name for media space vendor 0", "no ui name for media space vendor 27",
            "no db name for media space vendor 0"}));
}

void TestMediaSpaceTypes::lists()
{
    const QList<MediaSpaceType> all = spaceTypes();
    // The known types run from 1 to 23, and type 9 is left out, which gives 22.
    QCOMPARE(all.size(), 22);
    QVERIFY(!all.contains(SpaceTypeUnknown));
    QVERIFY(!all.contains(SpaceTypeZrt));
    QCOMPARE(all.first(), SpaceTypeVelmorant);
    QCOMPARE(all.last(), SpaceTypeStorIqOne);

    const QList<MediaSpaceType> thirdParty = thirdPartySpaceTypes();
    // One fewer than above, because the own storage is not third party.
    QCOMPARE(thirdParty.size(), 21);
    QVERIFY(!thirdParty.contains(SpaceTypeVelmorant));
    QVERIFY(!thirdParty.contains(SpaceTypeZrt));
    QCOMPARE(thirdParty.first(), SpaceTypeSmb);

    // The order is part of the contract and does not follow the numbers throughout: StorIqOne (23)
    // stands before Harmonic (22).
    QCOMPARE(productionReadySpaceTypes(),
        (QList<MediaSpaceType> {SpaceTypeVelmorant, SpaceTypeSmb, SpaceTypeNfs, SpaceTypeIsis, SpaceTypeS3,
            SpaceTypeGlacier, SpaceTypeFlashNet, SpaceTypeStorageDna, SpaceTypeGenericS3, SpaceTypeArchiware,
            SpaceTypeAzureSmb, SpaceTypeBackBlaze, SpaceTypeKeb, SpaceTypeMassStore, SpaceTypeStorIqOne,
            SpaceTypeHarmonic}));

    const QStringList values = spaceTypeValues();
    QCOMPARE(values.size(), 22);
    QCOMPARE(values.first(), QString("velmorant"));
    // Since type 9 is missing, positions and numbers drift apart: types 1 to 8 fill positions 0 to
    // 7, and position 8 holds type 10.
    QCOMPARE(values.at(8), QString("stornext"));

    QList<int> vendors;
    for (MediaSpaceVendor vendor : productionReadyVendors())
        vendors << int(vendor);
    // Vendors 14, 18, 19 and 25 are not in the list. The order is fixed here too and is not
    // numeric.
    QCOMPARE(vendors, (QList<int> {10, 11, 16, 12, 13, 15, 1, 2, 17, 20, 21, 22, 26, 3, 4, 5, 6, 7, 8, 9, 23, 24}));

    QCOMPARE(vendorsForSpaceType(SpaceTypeGenericS3),
        (QList<MediaSpaceVendor> {VendorCloudian, VendorWasabi, VendorBackBlaze, VendorHuawei, VendorObjectMatrix}));
    QCOMPARE(vendorsForSpaceType(SpaceTypeSmb),
        (QList<MediaSpaceVendor> {
            VendorIsilon, VendorFacilis, VendorSynology, VendorQnap, VendorLumaForge, VendorQuadrus, VendorElements}));
    // A type without vendors gives an empty list, not one holding VendorNone.
    QVERIFY(vendorsForSpaceType(SpaceTypeS3).isEmpty());
}

void TestMediaSpaceTypes::keys_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("warnings");

    // Vendor 0 means no vendor: the key is the type's database name alone, with no colon.
    QTest::newRow("smb") << 2 << 0 << "smb" << 0;
    QTest::newRow("wasabi") << 12 << 1 << "generic_s3:wasabi" << 0;
    QTest::newRow("synology") << 2 << 5 << "smb:synology" << 0;
    // The key is built without checking that the vendor suits the type: S3 has no vendors in
    // lists(), yet vendor 16 is added. As it has no database name, the key ends in unknown and one
    // warning is logged.
    QTest::newRow("vendor without db name") << 6 << 16 << "s3:unknown" << 1;
}

void TestMediaSpaceTypes::keys()
{
    QFETCH(int, type);
    QFETCH(int, vendor);
    QFETCH(QString, key);
    QFETCH(int, warnings);

    MessageCapture capture;
    QCOMPARE(generateTypeAndVendorKey(MediaSpaceType(type), MediaSpaceVendor(vendor)), key);
    QCOMPARE(capture.warnings().size(), warnings);
}

void TestMediaSpaceTypes::typeAndVendorJSON()
{
    MediaSpaceTypeAndVendor plain(SpaceTypeGenericS3, VendorNone);
    // The name member is ignored on writing. Level 0 has no name, and level 1 works it out from
    // type and vendor.
    plain.name = QStringLiteral("never written");
    // Without a vendor the key is still written, with a null value, at both levels.
    QCOMPARE_JSON(plain.toJSON(0), QJsonObject({{"type", "generic_s3"}, {"vendor", QJsonValue()}}));
    QCOMPARE_JSON(
        plain.toJSON(1), QJsonObject({{"type", "generic_s3"}, {"name", "Generic S3"}, {"vendor", QJsonValue()}}));

    // With a vendor the name puts the vendor's user text first and the type's in brackets, while
    // type and vendor themselves are written as database names.
    const MediaSpaceTypeAndVendor wasabi(SpaceTypeGenericS3, VendorWasabi);
    QCOMPARE_JSON(
        wasabi.toJSON(1), QJsonObject({{"type", "generic_s3"}, {"name", "Wasabi (Generic S3)"}, {"vendor", "wasabi"}}));
    const MediaSpaceTypeAndVendor synology(SpaceTypeSmb, VendorSynology);
    QCOMPARE_JSON(
        synology.toJSON(1), QJsonObject({{"type", "smb"}, {"name", "Synology (SMB)"}, {"vendor", "synology"}}));
}

void TestMediaSpaceTypes::readTypeAndVendor()
{
    MessageCapture capture;
    MediaSpaceTypeAndVendor record(SpaceTypeS3, VendorWasabi);
    record.name = QStringLiteral("kept");

    // Without a type nothing is read: the call fails and the vendor qnap is not taken over either.
    QVERIFY(!record.fromJSON(QVariantMap {{"vendor", "qnap"}}));
    QCOMPARE(record.type, SpaceTypeS3);
    QCOMPARE(record.vendor, VendorWasabi);

    // An unknown type also fails, but not without effect: the type is already overwritten with the
    // unknown one, while vendor and name keep their old values. After a false result the record
    // may therefore be half changed.
    QVERIFY(!record.fromJSON(QVariantMap {{"type", "tape"}, {"vendor", "qnap"}, {"name", "x"}}));
    QCOMPARE(record.type, SpaceTypeUnknown);
    QCOMPARE(record.vendor, VendorWasabi);
    QCOMPARE(record.name, QString("kept"));

    QVERIFY(record.fromJSON(QVariantMap {{"type", "smb"}, {"vendor", "qnap"}}));
    QCOMPARE(record.type, SpaceTypeSmb);
    QCOMPARE(record.vendor, VendorQnap);
    // Unlike the vendor, an absent name is not kept: "kept" is replaced by an empty text.
    QCOMPARE(record.name, QString());

    // An absent or null vendor leaves the vendor as it was.
    QVERIFY(record.fromJSON(QVariantMap {{"type", "nfs"}, {"vendor", QVariant()}, {"name", "Store"}}));
    QCOMPARE(record.type, SpaceTypeNfs);
    QCOMPARE(record.vendor, VendorQnap);
    QCOMPARE(record.name, QString("Store"));

    // Wasabi is a user text and not a database name, so the vendor becomes VendorNone. The call
    // still succeeds: only the type decides the result.
    QVERIFY(record.fromJSON(QVariantMap {{"type", "generic_s3"}, {"vendor", "Wasabi"}}));
    QCOMPARE(record.vendor, VendorNone);
}

// Runs without a display, as no widget or window is needed for these tables.
QTEST_GUILESS_MAIN(TestMediaSpaceTypes)
#include "tst_mediaspacetypes.moc"
