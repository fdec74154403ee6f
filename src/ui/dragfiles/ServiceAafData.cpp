/*
 * Forwards both calls unchanged to QormAPI and returns its results as they come, keeping no state.
 */
#include "ui/dragfiles/ServiceAafData.h"

#include "services/metadata/QormAPI.h"

QString ServiceAafData::setAafData(int fileId, const QByteArray &data)
{
    return QormAPI::setAafData(fileId, data);
}

QByteArray ServiceAafData::getAafData(const QString &resourceName)
{
    return QormAPI::getAafData(resourceName);
}
