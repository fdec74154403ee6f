/*
 * Turns loosely typed message variants into ids, names and timecodes without ever reporting an
 * error. The scalar readers turn lists and maps away before converting, and the list readers go
 * through one helper that yields nothing for a value that is no list.
 */
#include "MessageValues.h"

#include "media/core/FrameRate.h"

#include <QVariantList>
#include <QVariantMap>

namespace Qorm::MessageValues {

namespace {

bool isContainer(const QVariant &value)
{
    const int type = value.userType();
    return type == QMetaType::QVariantList || type == QMetaType::QVariantMap || type == QMetaType::QStringList
        || type == QMetaType::QVariantHash;
}

QVariantList elements(const QVariant &value)
{
    // Maps count as containers but have no element order to read, so they give an empty list, as a
    // plain number or text does.
    return isContainer(value) && value.userType() != QMetaType::QVariantMap
            && value.userType() != QMetaType::QVariantHash
        ? value.toList()
        : QVariantList();
}

} // namespace

int id(const QVariant &value)
{
    return isContainer(value) ? 0 : value.toInt();
}

int unsignedId(const QVariant &value)
{
    // A text of "3000000000" fits an unsigned integer and comes back as -1294967296, where id()
    // would read it as 0.
    return isContainer(value) ? 0 : static_cast<int>(value.toUInt());
}

int mapId(const QVariant &value, const QString &key)
{
    return id(value.toMap().value(key));
}

bool hasKey(const QVariant &value, const QString &key)
{
    return value.toMap().contains(key);
}

QList<int> convertibleIds(const QVariant &value)
{
    QList<int> ids;
    for (const QVariant &element : elements(value)) {
        // From the list "7", "x", [1] this gives 7 and 0, while allIds gives 7, 0 and 0.
        if (!isContainer(element) && element.canConvert(QMetaType::Int))
            ids.append(element.toInt());
    }
    return ids;
}

QList<int> allIds(const QVariant &value)
{
    QList<int> ids;
    for (const QVariant &element : elements(value))
        ids.append(id(element));
    return ids;
}

FilesMessageName readFilesMessageName(const QString &name)
{
    FilesMessageName result;
    const QStringList parts = name.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // "files:archived" has two parts and stays Malformed with an empty action; an Unknown name
    // still carries its action.
    if (parts.size() != 3)
        return result;
    result.action = parts.at(1);
    result.form = result.action == QLatin1String("archived") || result.action == QLatin1String("restored")
            || result.action == QLatin1String("backup_removed")
        ? FilesMessageName::Known
        : FilesMessageName::Unknown;
    return result;
}

Media::Timecode waypointTimecode(const QVariant &value)
{
    if (isContainer(value))
        return {};
    return Media::Timecode::fromString(value.toString(), Media::Timecode::FormatWithRate, Media::FrameRate());
}

} // namespace Qorm::MessageValues
