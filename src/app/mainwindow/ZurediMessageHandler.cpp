#include "app/mainwindow/ZurediMessageHandler.h"

#include "LibraryLogging.h"

#include "services/messages/SystemMessageHandler.h"

namespace {

const QString setFieldValue = QStringLiteral("set:field:value");

} // namespace

ZurediMessageHandler::ZurediMessageHandler()
    : ZurediMessageHandler(SystemMessageHandler::instance())
{
}

ZurediMessageHandler::ZurediMessageHandler(SystemMessageHandler *bus)
    : m_bus(bus)
{
    if (m_bus)
        m_bus->installMessageHandler(this);
}

ZurediMessageHandler::~ZurediMessageHandler()
{
    if (m_bus)
        m_bus->uninstallMessageHandler(this);
}

bool ZurediMessageHandler::handleMessage(const QString &name, const QVariant &value)
{
    if (name != setFieldValue)
        return false;
    const int type = int(value.type());
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList)
        return false;
    m_fieldValues = value.toList();
    qCDebug(lcLibrary) << "ZurediMessageHandler: field values" << m_fieldValues.size();
    return true;
}

QVariant ZurediMessageHandler::defaultValue(const QString &fieldName, int captureId)
{
    const auto sources = m_captureSources.constFind(captureId);
    if (sources == m_captureSources.constEnd())
        return QVariant();
    for (const QVariant &element : qAsConst(m_fieldValues)) {
        // Elements that are no maps read as empty ones and never match.
        const QVariantMap record = element.type() == QVariant::Map ? element.toMap() : QVariantMap();
        const QString source = record.value(QStringLiteral("source")).toString();
        const QString field = record.value(QStringLiteral("field")).toString();
        // A record without source or field names nothing.
        if (source.isEmpty() || field.isEmpty())
            continue;
        if (sources->contains(source) && field == fieldName)
            return record.value(QStringLiteral("value"));
    }
    return QVariant();
}

void ZurediMessageHandler::setCaptureSources(int captureId, const QStringList &sources)
{
    m_captureSources.insert(captureId, sources);
}

QStringList ZurediMessageHandler::captureSources(int captureId) const
{
    return m_captureSources.value(captureId);
}

QVariantList ZurediMessageHandler::fieldValues() const
{
    return m_fieldValues;
}
