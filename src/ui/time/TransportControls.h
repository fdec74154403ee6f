#pragma once

#include <QFrame>

class JogSlider;
class PreviewInterface;

// The deck buttons of a preview (to start, rewind, frame back, stop, play, frame forward,
// forward, to end, record) and an optional shuttle, bound to one preview: the buttons drive its
// slots, and its state, recording ability and transport control decide which buttons are lit
// and which can be pressed. Neither the preview nor the shuttle is owned; the caller binds null
// before destroying a bound preview.
class TransportControls : public QFrame
{
    Q_OBJECT
public:
    class TransportControlsPrivate;

    explicit TransportControls(QWidget *parent = nullptr);
    ~TransportControls() override;

    // Null unbinds; the buttons then keep their states until the next binding.
    void setPreviewInterface(PreviewInterface *preview);
    PreviewInterface *previewInterface() const;
    // Takes effect at the next binding of a preview, so it is set first.
    void setShuttleControl(JogSlider *shuttle);

public slots:
    // For shortcuts and menus: with a preview bound, a short animated click of the button, which
    // then acts as if clicked; without one nothing.
    void toStart();
    void rewind();
    void play();
    void stop();
    void forward();
    void toEnd();
    void record();
    // The next click of the frame button steps n frames.
    void framesBack(int n);
    void framesForward(int n);

signals:
    void toStartClicked();
    void rewindClicked();
    void frameBackClicked();
    void playClicked();
    void stopClicked();
    void frameForwardClicked();
    void forwardClicked();
    void toEndClicked();
    void recordClicked();
    // Whether the preview can be positioned now; sent with every update of the buttons.
    void seekEnabled(bool enable);

private:
    TransportControlsPrivate *d;
};
