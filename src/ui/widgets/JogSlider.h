#pragma once

#include <QSlider>

class QTimeLine;

// A shuttle control. The thumb rests in the middle (value 0); pushing it left or right asks for
// playback at a speed that grows with the deflection along an ease-in curve. Letting go makes
// the speed 0 at once while the thumb springs back to the middle over up to half a second.
// The owner sets a horizontal range symmetric about 0.
class JogSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale)
public:
    class JogSliderImpl;

    explicit JogSlider(QWidget *parent = nullptr);
    ~JogSlider() override;

    // The speed at full deflection is scale x maximum.
    double scale() const;
    void setScale(double scale);

    // The spring-back in progress (or finished and not yet replaced); null at rest. Owners and
    // tests may step it themselves.
    QTimeLine *returnAnimation() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The requested speed: negative backwards, 0 to stop.
    void shuttleChanged(double speed);
    // The user let go.
    void shuttleComplete();

protected:
    void paintEvent(QPaintEvent *event) override;
    // The wheel never moves the thumb; the event goes on to the parent.
    void wheelEvent(QWheelEvent *event) override;

private:
    JogSliderImpl *d;
};
