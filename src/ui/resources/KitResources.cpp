#include "ui/resources/KitResources.h"

#include <QtGlobal>

// The registration function rcc writes; outside any namespace.
static void installKitResources()
{
    Q_INIT_RESOURCE(ui_kit_resources);
    Q_INIT_RESOURCE(ui_kit_fonts);
}

namespace KitResources {

void install()
{
    installKitResources();
}

} // namespace KitResources
