#pragma once

#include "ui/time/TransportControls.h"

#include <QList>
#include <QPointer>

class ImageButton;
class QHBoxLayout;

// The private half of the transport controls: the form's buttons, the bound preview and the
// slots that follow it.
class TransportControls::TransportControlsPrivate : public QObject
{
    Q_OBJECT
public:
    explicit TransportControlsPrivate(TransportControls *owner);

    void buildForm();
    void bind(PreviewInterface *preview);
    void unbind();

    TransportControls *owner;
    QHBoxLayout *layout = nullptr;
    ImageButton *toStartButton = nullptr;
    ImageButton *rewindButton = nullptr;
    ImageButton *frameBackButton = nullptr;
    ImageButton *stopButton = nullptr;
    ImageButton *playButton = nullptr;
    ImageButton *frameForwardButton = nullptr;
    ImageButton *forwardButton = nullptr;
    ImageButton *toEndButton = nullptr;
    ImageButton *recordButton = nullptr;
    // Guarded, so that a preview destroyed while bound leaves the controls unbound.
    QPointer<PreviewInterface> preview;
    QPointer<JogSlider> shuttle;
    // Frames the next frame step moves; back to 1 after each step.
    int frameCount = 1;
    // In the order of the form.
    QList<QWidget *> allButtons;
    // The buttons that work while recording.
    QList<QWidget *> recordingButtons;

public slots:
    void updateControls();
    void frameForwardClicked();
    void frameBackClicked();
    void recordClicked();
};
