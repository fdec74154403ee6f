#pragma once

#include "interchange/devices/DeviceType.h"

// Sony FS5 cards carry both an AVCHD tree and an XDCAM tree below PRIVATE; the one that holds the
// recordings decides which structure the card gets.
class SonyFS5DeviceType : public DeviceType
{
public:
    // Made on first use.
    static const SonyFS5DeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;
};
