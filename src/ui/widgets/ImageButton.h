#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QSize>

// A push button drawn entirely from pictures: a normal one, one for each state (pressed,
// hovered, disabled), optional backgrounds, and animation strips played while the button is
// active. The pictures and the scale are properties, so a style sheet can set them too.
class ImageButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QPixmap image READ image WRITE setImage)
    Q_PROPERTY(QPixmap pressedImage READ pressedImage WRITE setPressedImage)
    Q_PROPERTY(QPixmap backgroundImage READ backgroundImage WRITE setBackgroundImage)
    Q_PROPERTY(QPixmap pressedBackgroundImage READ pressedBackgroundImage WRITE setPressedBackgroundImage)
    Q_PROPERTY(QPixmap hoverImage READ hoverImage WRITE setHoverImage)
    Q_PROPERTY(QPixmap pressedHoverImage READ pressedHoverImage WRITE setPressedHoverImage)
    Q_PROPERTY(QPixmap animateImage READ animateImage WRITE setAnimateImage)
    Q_PROPERTY(QPixmap animateHoverImage READ animateHoverImage WRITE setAnimateHoverImage)
    Q_PROPERTY(QPixmap overlayImage READ overlayImage WRITE setOverlayImage)
    Q_PROPERTY(QPixmap disabledImage READ disabledImage WRITE setDisabledImage)
    Q_PROPERTY(double scale READ scale WRITE setScale)
public:
    class ImageButtonPrivate;

    explicit ImageButton(QWidget *parent = nullptr);
    ~ImageButton() override;

    QPixmap image() const;
    QPixmap pressedImage() const;
    QPixmap backgroundImage() const;
    QPixmap pressedBackgroundImage() const;
    QPixmap hoverImage() const;
    QPixmap pressedHoverImage() const;
    QPixmap animateImage() const;
    QPixmap animateHoverImage() const;
    // Kept for callers; painting does not use it.
    QPixmap overlayImage() const;
    QPixmap disabledImage() const;
    double scale() const;
    bool isActive() const;

    // The size the button is fixed to; invalid before any picture that sizes it is set.
    QSize sizeHint() const override;

    void setImage(const QPixmap &pixmap);
    void setPressedImage(const QPixmap &pixmap);
    void setBackgroundImage(const QPixmap &pixmap);
    void setPressedBackgroundImage(const QPixmap &pixmap);
    // Mouse tracking follows it: hover only matters while there is a hover picture.
    void setHoverImage(const QPixmap &pixmap);
    void setPressedHoverImage(const QPixmap &pixmap);
    // A strip of frames as wide as the normal picture, played once a second while active.
    void setAnimateImage(const QPixmap &pixmap);
    void setAnimateHoverImage(const QPixmap &pixmap);
    void setOverlayImage(const QPixmap &pixmap);
    void setDisabledImage(const QPixmap &pixmap);
    void setScale(double scale);
    void setActive(bool active);
    // Draws the button's text over the pictures, moved by the text offset.
    void setPaintText(bool paintText);
    void setTextOffset(const QPoint &offset);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ImageButtonPrivate *d;
};
