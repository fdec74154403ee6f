#include "interchange/automation/SimpleAutomationService.h"

#include "LibraryLogging.h"

namespace {

SimpleAutomationService *installed = nullptr;

} // namespace

SimpleAutomationService::SimpleAutomationService() = default;

SimpleAutomationService::~SimpleAutomationService()
{
    if (installed == this)
        installed = nullptr;
}

SimpleAutomationService *SimpleAutomationService::instance()
{
    if (installed)
        return installed;
    static SimpleAutomationService unavailable;
    return &unavailable;
}

void SimpleAutomationService::install(SimpleAutomationService *service)
{
    installed = service;
}

bool SimpleAutomationService::isAvailable() const
{
    return false;
}

QStringList SimpleAutomationService::availableTemplates(const QList<AssetEntry> &)
{
    qCWarning(lcLibrary) << "SimpleAutomatioNService::availableTemplates - called when service is not available";
    return {};
}

QStringList SimpleAutomationService::availableTemplatesForSpaces()
{
    qCWarning(lcLibrary) << "SimpleAutomatioNService::availableTemplates - called when service is not available";
    return {};
}

bool SimpleAutomationService::triggerTemplate(const QString &, const QList<AssetEntry> &, bool)
{
    qCWarning(lcLibrary) << "SimpleAutomatioNService::triggerTemplate - called when service is not available";
    return false;
}

bool SimpleAutomationService::triggerTemplate(const QString &, const Qorm::MediaSpaceData &)
{
    qCWarning(lcLibrary) << "SimpleAutomatioNService::triggerTemplate - called when service is not available";
    return false;
}
