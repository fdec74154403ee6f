// Reads fuzzed text as the database hands it over: the stored values of custom metadata fields
// (as text, as the bytes of a binary-collated column, or as a date the driver parsed), lists of
// ids kept as comma-separated text, and the server's version text. The first byte picks the
// reader and, for a custom value, the field's type and the form the value comes in.
#include "FuzzSupport.h"
#include "database/core/DatabaseUtil.h"
#include "database/custom/CustomMetaDataField.h"
#include "util/app/Version.h"

#include <QDateTime>
#include <QVariant>

#include <cstdint>

namespace {

const QVariant::Type fieldTypes[]
    = {QVariant::String, QVariant::StringList, QVariant::DateTime, QVariant::Bool, QVariant::Int, QVariant::Double};

QVariant storedForm(const QByteArray &bytes, int form)
{
    switch (form) {
    case 0:
        return QString::fromUtf8(bytes);
    case 1:
        return bytes;
    case 2:
        return QDateTime::fromString(QString::fromUtf8(bytes), Qt::ISODate);
    default:
        return QVariant();
    }
}

void customValue(uint8_t choice, const QByteArray &bytes)
{
    Qorm::CustomMetaDataFieldData field;
    field.setDatabaseColumnName(QStringLiteral("field_1"));
    field.setType(fieldTypes[((choice >> 2) & 7) % (sizeof(fieldTypes) / sizeof(fieldTypes[0]))]);
    const bool defaults = choice & 0x80;
    const QVariant stored = storedForm(bytes, (choice >> 5) & 3);
    const QMap<QString, QVariant> values
        = SQL::CustomMetaDataField::fillWithValuesOrDefaults({field}, {stored}, defaults);
    // Every field gets its entry; a missing value is the type's default or null.
    check(values.size() == 1 && values.contains(field.key()));
    if (stored.isNull())
        check(values.value(field.key())
            == (defaults ? SQL::CustomMetaDataField::defaultForType(field.type()) : QVariant()));
    if (!stored.isNull() && field.type() == QVariant::Bool)
        check(values.value(field.key()).userType() == QMetaType::Bool);
    values.value(field.key()).toString();
}

void idList(const QByteArray &bytes)
{
    const QList<int> ids = Database::Util::fromCommaSeparatedList(QString::fromUtf8(bytes));
    // The ids read write a list that reads back to them.
    check(Database::Util::fromCommaSeparatedList(Database::Util::toCommaSeparatedList(ids)) == ids);
}

void serverVersion(const QByteArray &bytes)
{
    const Version version = Database::Util::versionFromServerText(QString::fromUtf8(bytes));
    version.toString(Version::All);
    if (version.major >= 0 && version.minor >= 0 && version.revision >= 0) {
        const QString text = QStringLiteral("%1.%2.%3-log").arg(version.major).arg(version.minor).arg(version.revision);
        check(Database::Util::versionFromServerText(text) == version);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    switch (data[0] % 4) {
    case 0:
    case 1:
        customValue(data[0], bytes);
        break;
    case 2:
        idList(bytes);
        break;
    default:
        serverVersion(bytes);
        break;
    }
    return 0;
}
