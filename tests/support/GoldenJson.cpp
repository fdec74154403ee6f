/*
 * Turns a QVariant into JSON and compares it, level by level, with an expected JSON value that may
 * come from a fixture file. Conversion and comparison add to one list of lines, each opening with
 * the path of the value concerned, so an empty list means that the two agree. A fixture that
 * cannot be loaded also ends up as a line in that list.
 */
#include "GoldenJson.h"

#include "TestFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace GoldenJson {

namespace {

QString text(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        return QStringLiteral("(nothing)");
    default: {
        // A scalar is written as the only element of an array, whose brackets are cut off.
        const QByteArray list = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
        // For the string a the list is ["a"], five bytes, and mid(1, 3) leaves "a" with its
        // quotes, so a report tells the string "1" from the number 1.
        return QString::fromUtf8(list.mid(1, list.size() - 2));
    }
    }
}

// Builds paths such as items[2].name: keys are joined with a dot here, while the callers append
// the index of an array element.
QString joined(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString named(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("(top)") : path;
}

// The variant as JSON; values with no JSON form are listed in problems.
QJsonValue toJson(const QVariant &value, const QString &path, QStringList &problems)
{
    switch (value.userType()) {
    // An invalid variant counts as null, so it matches a null in the fixture but not an absent
    // key.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::QJsonValue:
        return value.value<QJsonValue>();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return QJsonValue::fromVariant(value);
    case QMetaType::QVariantList: {
        QJsonArray array;
        const QVariantList list = value.toList();
        for (int i = 0; i < list.size(); ++i)
            array.append(toJson(list.at(i), QStringLiteral("%1[%2]").arg(path).arg(i), problems));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), toJson(it.value(), joined(path, it.key()), problems));
        return object;
    }
    // Types not listed above, QVariantHash and QByteArray among them, are reported instead of
    // being left to fromVariant.
    default:
        problems << QStringLiteral("%1: a %2, which has no JSON form")
                        .arg(named(path), QString::fromLatin1(value.typeName()));
        return QJsonValue(QJsonValue::Undefined);
    }
}

void compare(const QJsonValue &actual, const QJsonValue &expected, const QString &path, QStringList &lines)
{
    if (actual.isObject() && expected.isObject()) {
        const QJsonObject a = actual.toObject();
        const QJsonObject e = expected.toObject();
        // Keys only in expected are found here; the second loop finds those only in actual and
        // descends into shared keys, so no key is handled twice.
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (!a.contains(it.key()))
                lines << QStringLiteral("%1: missing, expected %2").arg(joined(path, it.key()), text(it.value()));
        }
        for (auto it = a.begin(); it != a.end(); ++it) {
            const QString key = joined(path, it.key());
            if (!e.contains(it.key()))
                lines << QStringLiteral("%1: unexpected %2").arg(key, text(it.value()));
            else
                compare(it.value(), e.value(it.key()), key, lines);
        }
        return;
    }
    if (actual.isArray() && expected.isArray()) {
        const QJsonArray a = actual.toArray();
        const QJsonArray e = expected.toArray();
        // Arrays of different length are reported whole, with no element-by-element lines; past
        // this check both can be read with the same index.
        if (a.size() != e.size()) {
            lines << QStringLiteral("%1: %2, expected %3").arg(named(path), text(actual), text(expected));
            return;
        }
        for (int i = 0; i < a.size(); ++i)
            compare(a.at(i), e.at(i), QStringLiteral("%1[%2]").arg(path).arg(i), lines);
        return;
    }
    // Reached by scalars and by values of different kinds, such as an object against an array.
    if (actual != expected)
        lines << QStringLiteral("%1: %2, expected %3").arg(named(path), text(actual), text(expected));
}

} // namespace

QJsonValue load(const QString &relativePath, QString *error)
{
    const QString path = TestFixtures::sourceDataPath(relativePath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return QJsonValue(QJsonValue::Undefined);
    }
    // Parsed as the only element of an array, so that a fixture may also be a bare value.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson("[" + file.readAll() + "]", &parseError);
    // An empty file parses as [] and a file holding 1, 2 as two elements; the size check refuses
    // both.
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1) {
        if (error)
            *error = QStringLiteral("%1 is no JSON: %2").arg(path, parseError.errorString());
        return QJsonValue(QJsonValue::Undefined);
    }
    // A fixture holding null gives Null here, which stays distinct from the Undefined that marks a
    // failed load.
    return document.array().at(0);
}

QStringList differences(const QVariant &actual, const QJsonValue &expected)
{
    QStringList lines;
    // Must run before compare, which needs its result. An Undefined value is not kept in a
    // QJsonObject, so an unconvertible map entry gives a second line, "missing", if the fixture
    // has that key.
    const QJsonValue json = toJson(actual, QString(), lines);
    compare(json, expected, QString(), lines);
    return lines;
}

QStringList differencesFromFixture(const QVariant &actual, const QString &relativePath)
{
    QString error;
    const QJsonValue expected = load(relativePath, &error);
    if (expected.isUndefined())
        return QStringList {error};
    return differences(actual, expected);
}

} // namespace GoldenJson
