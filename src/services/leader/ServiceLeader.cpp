#include "services/leader/ServiceLeader.h"

#include "services/leader/ServiceLeaderImpl.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMetaObject>

Q_DECLARE_LOGGING_CATEGORY(lcServiceLeader)

ServiceLeader::ServiceLeader()
    : m_thread(new ServiceLeaderImplThread(this))
{
}

ServiceLeader::~ServiceLeader()
{
    delete m_thread;
}

void ServiceLeader::setService(const QString &name)
{
    m_thread->impl()->setService(name);
}

void ServiceLeader::setService(const Qorm::Service &service)
{
    m_thread->impl()->setServiceKind(service);
    m_thread->impl()->setService(Qorm::nameFromService(service));
}

void ServiceLeader::setConsulDetails(const QHostAddress &address, quint16 port)
{
    m_thread->impl()->setConsulDetails(address, port);
}

void ServiceLeader::setPollInterval(int seconds)
{
    m_thread->impl()->setPollInterval(seconds);
}

void ServiceLeader::setValue(const QVariant &value)
{
    m_thread->impl()->setValue(value);
}

QVariant ServiceLeader::value() const
{
    return m_thread->impl()->value();
}

void ServiceLeader::setLeaderInfo(const ServiceLeaderInfo &info)
{
    const QVariantMap value {{QStringLiteral("machine_id"), uuidToStrippedString(info.machineId)},
        {QStringLiteral("hostname"), info.hostName}};
    setService(info.service);
    setValue(value);
}

ServiceLeaderInfo ServiceLeader::leaderInfo() const
{
    const QVariantMap value = leaderValue().toMap();
    return ServiceLeaderInfo(m_thread->impl()->serviceKind(),
        QUuid(value.value(QStringLiteral("machine_id")).toString()),
        value.value(QStringLiteral("hostname")).toString());
}

void ServiceLeader::enable()
{
    ServiceLeaderImpl *impl = m_thread->impl();
    if (impl->isEnabled())
        return;
    qCInfo(lcServiceLeader) << "ENABLE:" << true;
    impl->setEnabled(true);
    QMetaObject::invokeMethod(impl, "onEnabledChanged", Qt::QueuedConnection);
}

void ServiceLeader::disable()
{
    ServiceLeaderImpl *impl = m_thread->impl();
    if (!impl->isEnabled())
        return;
    qCInfo(lcServiceLeader) << "ENABLE:" << false;
    impl->setEnabled(false);
    QMetaObject::invokeMethod(impl, "onEnabledChanged", Qt::QueuedConnection);
    if (!impl->session().isNull())
        release();
}

bool ServiceLeader::isEnabled() const
{
    return m_thread->impl()->isEnabled();
}

void ServiceLeader::release()
{
    m_thread->impl()->release();
}

bool ServiceLeader::isLeader() const
{
    return !m_thread->impl()->session().isNull();
}

QVariant ServiceLeader::leaderValue() const
{
    return m_thread->impl()->leaderValue();
}

bool ServiceLeader::pollNow()
{
    ServiceLeaderImpl *impl = m_thread->impl();
    return impl->isEnabled() && impl->poll();
}
