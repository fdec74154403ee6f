#include "ui/resources/KitResources.h"

#include <QtGlobal>

// The registration function rcc writes; outside any namespace.
static void installKitResources()
{
    Q_INIT_RESOURCE(ui_kit_resources);
}

namespace KitResources {

void install()
{
    installKitResources();
}

} // namespace KitResources
