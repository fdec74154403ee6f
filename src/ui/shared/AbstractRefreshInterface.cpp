#include "ui/shared/AbstractRefreshInterface.h"

// Out of line so the interface's type information lives in this library only.
AbstractRefreshInterface::~AbstractRefreshInterface() = default;
