#pragma once

#include <QString>

#include <memory>

// Gives the service clients the origin name of the system-message bus, which they send in
// the "X-Qorm-Origin" header. The bus lives in a library above this one and installs an
// implementation when it is created; until then the origin is empty.
class OriginSourceInterface
{
public:
    virtual ~OriginSourceInterface();

    // Fixed for the source's lifetime; read from any thread.
    virtual QString origin() const = 0;

    // Replaces the installed source (null removes it).
    static void install(std::shared_ptr<OriginSourceInterface> source);
    // Null when none is installed.
    static std::shared_ptr<OriginSourceInterface> installed();
    // The installed source's origin; empty when none is installed.
    static QString currentOrigin();
};
