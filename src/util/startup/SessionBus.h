#pragma once

namespace Util {

// Whether a session bus is there to talk to: an address given (one that names a transport), or
// the per-user socket in the runtime folder.
bool sessionBusKnown();

// Without a session bus the bus library starts one of its own for the first caller that asks for
// it (Qt's accessibility bridge does as the application is made on X11, through "dbus-launch
// --autolaunch"), and that bus keeps running after the program ends. An address that names no
// transport makes every such call fail at once instead. Call before the application is made.
void keepBusFromLaunching();

} // namespace Util
