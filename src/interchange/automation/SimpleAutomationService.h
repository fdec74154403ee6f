#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QList>
#include <QString>
#include <QStringList>

class AssetEntry;

// The automation service as the browsers use it: the templates that can be triggered on some
// entries or on media spaces, and their trigger. The service gives this client no wire protocol,
// so the process-wide instance is never available (every call warns and does nothing); tests
// install one of their own.
class SimpleAutomationService
{
public:
    SimpleAutomationService();
    virtual ~SimpleAutomationService();

    SimpleAutomationService(const SimpleAutomationService &) = delete;
    SimpleAutomationService &operator=(const SimpleAutomationService &) = delete;

    // The installed service, else the unavailable one (made on first use).
    static SimpleAutomationService *instance();
    // Null puts the unavailable one back; the caller keeps ownership. GUI thread.
    static void install(SimpleAutomationService *service);

    virtual bool isAvailable() const;
    virtual QStringList availableTemplates(const QList<AssetEntry> &entries);
    virtual QStringList availableTemplatesForSpaces();
    virtual bool triggerTemplate(const QString &name, const QList<AssetEntry> &entries, bool useLocation);
    virtual bool triggerTemplate(const QString &name, const Qorm::MediaSpaceData &space);
};
