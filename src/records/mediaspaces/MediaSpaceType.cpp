/*
 * Translates media space types and vendors to and from their database names, and gives their user
 * texts and JSON form. Two constant tables hold the texts, and the enum number minus one is the
 * row index in both, so the row order must follow the enums. Lookups by number go straight to a
 * row, while lookups by text scan the rows. A value that is not found logs a warning and yields a
 * placeholder text, the unknown type or no vendor. MediaSpaceTypeAndVendor builds its JSON on
 * these functions.
 */
#include "MediaSpaceType.h"

#include "LibraryLogging.h"

namespace Qorm {

namespace {

struct TypeTexts
{
    MediaSpaceType type;
    const char *databaseName;
    const char *userText;
    // Older user texts and aliases that stored records still carry.
    QList<const char *> accepted;
};

const QList<TypeTexts> &typeTable()
{
    // Rows must stand in enum order: typeTexts goes by position and does not look at the type
    // column, so a misplaced row would give another type's texts without a warning. The table is
    // built on the first call and lives until the program ends, which keeps the pointers handed
    // out by typeTexts valid.
    static const QList<TypeTexts> table {
        {SpaceTypeVelmorant, "velmorant", "Velmorant", {"auto", "Velmorant"}},
        {SpaceTypeSmb, "smb", "SMB", {"cifs", "Windows/SMB Mediaspace", "SMB Mediaspace"}},
        {SpaceTypeNfs, "nfs", "NFS", {"NFS Mediaspace"}},
        {SpaceTypeIsis, "isis", "Avid", {"Avid ISIS Mediaspace"}},
        {SpaceTypeLocal, "local", "Local Directory", {"Local Directory"}},
        {SpaceTypeS3, "s3", "Amazon S3", {"Amazon S3 Mediaspace"}},
        {SpaceTypeGlacier, "glacier", "Amazon Glacier", {"Amazon Glacier Mediaspace"}},
        {SpaceTypeFlashNet, "flashnet", "Masstech FlashNet", {"SGL FlashNet Mediaspace"}},
        {SpaceTypeZrt, "zrt", "Velmorant ZRT", {"Velmorant ZRT Mediaspace"}},
        {SpaceTypeStorNext, "stornext", "Quantum Stornext", {"Quantum Stornext Mediaspace"}},
        {SpaceTypeStorageDna, "storagedna", "StorageDNA", {"StorageDNA Mediaspace"}},
        {SpaceTypeGenericS3, "generic_s3", "Generic S3", {"Generic S3 Mediaspace"}},
        {SpaceTypeObjectMatrix, "object_matrix", "Object Matrix", {"Object Matrix Mediaspace"}},
        {SpaceTypeXenData, "xendata", "XenData", {"XenData Mediaspace"}},
        {SpaceTypeBlackPearl, "blackpearl", "BlackPearl", {"BlackPearl Mediaspace"}},
        {SpaceTypeArchiware, "archiware", "Archiware", {"Archiware Mediaspace"}},
        {SpaceTypeAzureSmb, "azure_smb", "Azure Files", {"Azure SMB Mediaspace"}},
        {SpaceTypeBackBlaze, "backblaze", "BackBlaze", {"BackBlaze Mediaspace"}},
        {SpaceTypeGenericSan, "generic_san", "Generic SAN", {"Generic SAN Mediaspace"}},
        {SpaceTypeKeb, "keb", "Keb", {"Keb"}},
        {SpaceTypeMassStore, "massstore", "Masstech MassStore", {"Masstech MassStore Mediaspace"}},
        {SpaceTypeHarmonic, "harmonic", "Harmonic MediaGrid", {"Harmonic MediaGrid Mediaspace"}},
        {SpaceTypeStorIqOne, "storiqone", "Intellique StorIQ One", {"Intellique StorIQ One Mediaspace"}},
    };
    return table;
}

const TypeTexts *typeTexts(MediaSpaceType type)
{
    // Type number 1 is row 0. With 23 rows, 0 and anything above 23 give null, which callers have
    // to test for.
    const int index = int(type) - 1;
    if (index < 0 || index >= typeTable().size())
        return nullptr;
    return &typeTable().at(index);
}

struct VendorTexts
{
    const char *databaseName; // null when the vendor has none
    const char *userText;
};

// Indexed by vendor number from 1.
const QList<VendorTexts> &vendorTable()
{
    // Position is the only link between a row and its vendor, as there is no vendor column. A row
    // inserted in the middle would renumber all rows after it, so a new one has to match its enum
    // value's place.
    static const QList<VendorTexts> table {
        {"wasabi", "Wasabi"},
        {"cloudian", "Cloudian"},
        {"isilon", "Isilon"},
        {"facilis", "Facilis"},
        {"synology", "Synology"},
        {"qnap", "QNAP"},
        {"lumaforge", "LumaForge"},
        {"quadrus", "Quadrus"},
        {"elements", "ELEMENTS"},
        {nullptr, "Velmorant"},
        {nullptr, "Avid"},
        {nullptr, "Amazon Glacier"},
        {nullptr, "Masstech FlashNet"},
        {nullptr, "Quantum Stornext"},
        {nullptr, "StorageDNA"},
        {nullptr, "Amazon S3"},
        {"object_matrix", "Object Matrix"},
        {nullptr, "XenData"},
        {nullptr, "BlackPearl"},
        {nullptr, "Archiware"},
        {nullptr, "Azure Files"},
        {"backblaze", "BackBlaze"},
        {nullptr, "Masstech MassStore"},
        {nullptr, "Harmonic"},
        {nullptr, "StorIQOne"},
        {"huawei", "Huawei"},
    };
    return table;
}

const VendorTexts *vendorTexts(MediaSpaceVendor vendor)
{
    // The same shift by one as in typeTexts: "Isilon" at index 2 is vendor number 3.
    const int index = int(vendor) - 1;
    if (index < 0 || index >= vendorTable().size())
        return nullptr;
    return &vendorTable().at(index);
}

} // namespace

QList<MediaSpaceType> spaceTypes()
{
    QList<MediaSpaceType> types;
    for (const TypeTexts &entry : typeTable()) {
        // ZRT is held back from the lists built on this function, yet typeFromString and
        // stringFromType still know it.
        if (entry.type != SpaceTypeZrt)
            types << entry.type;
    }
    return types;
}

QList<MediaSpaceType> thirdPartySpaceTypes()
{
    QList<MediaSpaceType> types = spaceTypes();
    types.removeAll(SpaceTypeVelmorant);
    return types;
}

QList<MediaSpaceType> productionReadySpaceTypes()
{
    // Kept by hand and not derived from the table, so a new row does not appear here by itself.
    return {SpaceTypeVelmorant, SpaceTypeSmb, SpaceTypeNfs, SpaceTypeIsis, SpaceTypeS3, SpaceTypeGlacier,
        SpaceTypeFlashNet, SpaceTypeStorageDna, SpaceTypeGenericS3, SpaceTypeArchiware, SpaceTypeAzureSmb,
        SpaceTypeBackBlaze, SpaceTypeKeb, SpaceTypeMassStore, SpaceTypeStorIqOne, SpaceTypeHarmonic};
}

QStringList spaceTypeValues()
{
    QStringList names;
    for (MediaSpaceType type : spaceTypes())
        names << stringFromType(type);
    return names;
}

QString stringFromType(MediaSpaceType type)
{
    if (const TypeTexts *entry = typeTexts(type))
        return QString::fromLatin1(entry->databaseName);
    qCWarning(lcLibrary) << "no db name for media space type" << int(type);
    // No row uses this text as a name or alias, so typeFromString turns it back into
    // SpaceTypeUnknown.
    return QStringLiteral("unknown");
}

MediaSpaceType typeFromString(const QString &text)
{
    // Database names are tried over the whole table before any alias, so an alias in an early row
    // cannot hide the database name of a later one.
    for (const TypeTexts &entry : typeTable()) {
        if (text == QLatin1String(entry.databaseName))
            return entry.type;
    }
    for (const TypeTexts &entry : typeTable()) {
        // Matching is exact and case-sensitive, and the current user text is not searched: "cifs"
        // and "SMB Mediaspace" give SpaceTypeSmb, but plain "SMB" gives SpaceTypeUnknown.
        for (const char *accepted : entry.accepted) {
            if (text == QLatin1String(accepted))
                return entry.type;
        }
    }
    qCWarning(lcLibrary) << "Unknown media space type:" << text;
    return SpaceTypeUnknown;
}

QList<MediaSpaceType> typesFromStrings(const QStringList &texts)
{
    QList<MediaSpaceType> types;
    for (const QString &text : texts) {
        const MediaSpaceType type = typeFromString(text);
        // Unknown texts are dropped, so the result can be shorter than the input and positions
        // need not correspond. Duplicates stay.
        if (type != SpaceTypeUnknown)
            types << type;
    }
    return types;
}

QString uiStringFromType(MediaSpaceType type, bool withSuffix)
{
    QString text;
    if (const TypeTexts *entry = typeTexts(type)) {
        text = QString::fromLatin1(entry->userText);
    } else {
        qCWarning(lcLibrary) << "uiStringFromType: no ui text for space type" << int(type);
        text = QStringLiteral("Unknown");
    }
    // The suffix is added to the fallback as well, giving "Unknown Mediaspace".
    if (withSuffix)
        text += QStringLiteral(" Mediaspace");
    return text;
}

QStringList uiStringsFromTypeList(QList<MediaSpaceType> types, bool withSuffix)
{
    QStringList texts;
    for (MediaSpaceType type : types)
        texts << uiStringFromType(type, withSuffix);
    // Sorting comes first, because the step below moves one text to the front and a later sort
    // would undo that.
    std::sort(texts.begin(), texts.end());
    const QString own = QStringLiteral("Velmorant");
    if (texts.contains(own)) {
        // Removing all copies and prepending one also folds repeated entries of this text into a
        // single one.
        texts.removeAll(own);
        texts.prepend(own);
    }
    return texts;
}

QString stringFromVendor(MediaSpaceVendor vendor)
{
    const VendorTexts *entry = vendorTexts(vendor);
    // Two cases fall through to the warning: a number outside the table, and a vendor whose row
    // has a user text but no database name, such as "Avid".
    if (entry && entry->databaseName)
        return QString::fromLatin1(entry->databaseName);
    qCWarning(lcLibrary) << "no db name for media space vendor" << int(vendor);
    return QStringLiteral("unknown");
}

MediaSpaceVendor vendorFromString(const QString &text)
{
    for (int index = 0; index < vendorTable().size(); ++index) {
        const char *name = vendorTable().at(index).databaseName;
        // The null test skips vendors without a database name, which therefore cannot be found by
        // text. Adding 1 undoes the shift in vendorTexts, so "qnap" at index 5 gives vendor number
        // 6.
        if (name && text == QLatin1String(name))
            return MediaSpaceVendor(index + 1);
    }
    qCWarning(lcLibrary) << "no ui name for media space vendor" << text;
    return VendorNone;
}

QString uiStringFromVendor(MediaSpaceVendor vendor)
{
    // Needs no second null test as in stringFromVendor, since each row has a user text.
    if (const VendorTexts *entry = vendorTexts(vendor))
        return QString::fromLatin1(entry->userText);
    qCWarning(lcLibrary) << "no ui name for media space vendor" << int(vendor);
    return QStringLiteral("unknown");
}

QList<MediaSpaceVendor> productionReadyVendors()
{
    return {VendorVelmorant, VendorAvid, VendorAmazonS3, VendorAmazonGlacier, VendorMasstechFlashNet, VendorStorageDna,
        VendorWasabi, VendorCloudian, VendorObjectMatrix, VendorArchiware, VendorAzureFiles, VendorBackBlaze,
        VendorHuawei, VendorIsilon, VendorFacilis, VendorSynology, VendorQnap, VendorLumaForge, VendorQuadrus,
        VendorElements, VendorMasstechMassStore, VendorHarmonic};
}

QList<MediaSpaceVendor> vendorsForSpaceType(MediaSpaceType type)
{
    // An empty list means that no vendors are offered for the type.
    switch (type) {
    case SpaceTypeGenericS3:
        return {VendorCloudian, VendorWasabi, VendorBackBlaze, VendorHuawei, VendorObjectMatrix};
    case SpaceTypeSmb:
        return {
            VendorIsilon, VendorFacilis, VendorSynology, VendorQnap, VendorLumaForge, VendorQuadrus, VendorElements};
    default:
        return {};
    }
}

QString generateTypeAndVendorKey(MediaSpaceType type, MediaSpaceVendor vendor)
{
    QString key = stringFromType(type);
    // Without a vendor the key is the type's name alone, such as "smb"; with one it looks like
    // "smb:qnap".
    if (vendor != VendorNone)
        key += QLatin1Char(':') + stringFromVendor(vendor);
    return key;
}

QVariant MediaSpaceTypeAndVendor::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(QStringLiteral("type"), stringFromType(type));
    // Just the lowest bit asks for the display name. With a vendor it reads like "Wasabi (Generic
    // S3)", without one it is the type's text.
    if (flags & 1) {
        const QString typeText = uiStringFromType(type);
        map.insert(QStringLiteral("name"),
            vendor != VendorNone ? QStringLiteral("%1 (%2)").arg(uiStringFromVendor(vendor), typeText) : typeText);
    }
    // The key is written even without a vendor, holding null. fromJSON reads that as an empty text
    // and leaves its vendor field alone.
    map.insert(QStringLiteral("vendor"), vendor != VendorNone ? QVariant(stringFromVendor(vendor)) : QVariant());
    return map;
}

bool MediaSpaceTypeAndVendor::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (!map.contains(QStringLiteral("type")))
        return false;
    // The field is assigned before the test, so an unknown type returns false with type already
    // set to SpaceTypeUnknown and the other fields unchanged. A missing "type" key changes
    // nothing.
    type = typeFromString(map.value(QStringLiteral("type")).toString());
    if (type == SpaceTypeUnknown)
        return false;
    const QString vendorText = map.value(QStringLiteral("vendor")).toString();
    // An absent or empty vendor keeps the value the object had before, so reading into a used
    // object can retain its old vendor. An unrecognised text sets VendorNone, and the call still
    // succeeds.
    if (!vendorText.isEmpty())
        vendor = vendorFromString(vendorText);
    // Unlike the vendor, the name is overwritten in any case and becomes empty when the key is
    // missing.
    name = map.value(QStringLiteral("name")).toString();
    return true;
}

} // namespace Qorm
