#pragma once

#include <QLabel>
#include <QPixmap>

#include <functional>

class ModalCalls;

// A label showing a picture that the user replaces by clicking it and choosing an image file, or
// by dropping a picture or a picture file on it. The caller shows its picture with setImage and
// asks newImage whether the user gave another one. The user's pictures come from outside: they
// are read and fitted on a background thread and shown when they come, the label telling
// meanwhile that one is being read, and afterwards when it could not be read. A later picture
// supersedes one still being read.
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

    // Whether a picture the user gave is being read.
    bool isReading() const;
    // What the label tells over its picture: that one is being read, or why the last could not
    // be; empty when nothing. Drawn at its foot on as many lines as it needs, up to the whole
    // label; a notice that does not fit shows whole as the label's tool tip.
    QString notice() const;

    // Run on the background thread at the start of each read; for tests that hold a read.
    static void setReadHookForTesting(std::function<void()> hook);

signals:
    // A picture the user gave was read (taken as the new one) or refused; not for one superseded.
    void readFinished();
    // A read began, or the last ended (read, refused, or given up for a picture handed over).
    void readingChanged(bool reading);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    ImageLabelPrivate *d;
};
