#pragma once

#include "playback/players/ControlInterface.h"

namespace Ingest {

class CaptureConfiguration;

// Plays the live input of a capture configuration. So far its least form: it shows nothing
// (state 0).
class Control : public ControlInterface
{
    Q_OBJECT

public:
    Control(MediaPlayerWidget *widget, QObject *parent);
    ~Control() override;

public slots:
    // Null clears it.
    virtual void setConfiguration(Ingest::CaptureConfiguration *configuration);
};

} // namespace Ingest
