#pragma once

#include <QLabel>
#include <QPixmap>

class ModalCalls;

// A label showing a picture that the user replaces by clicking it and choosing an image file, or
// by dropping a picture or a picture file on it. The caller shows its picture with setImage and
// asks newImage whether the user gave another one.
class ImageLabel : public QLabel
{
    Q_OBJECT
public:
    class ImageLabelPrivate;

    explicit ImageLabel(QWidget *parent = nullptr);
    ~ImageLabel() override;

    // Shown unscaled; not a new picture.
    void setImage(const QPixmap &picture);
    // The picture the user chose or dropped since the last setImage; null when none.
    QPixmap newImage() const;
    // What the label shows now.
    QPixmap image() const;

    // The file dialog runs through these calls; null for real ones.
    void setModalCalls(ModalCalls *calls);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    ImageLabelPrivate *d;
};
