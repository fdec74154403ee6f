#pragma once

#include "ui/restorejobs/KebJob.h"

#include <QFrame>
#include <QWidget>

class ModalCalls;

namespace Keb {

// The header of a restore job item: a frame that reports presses of any mouse button.
class KebItemHeader : public QFrame
{
    Q_OBJECT

public:
    explicit KebItemHeader(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// One restore job on the restore page: its name, a start button, its state and progress, and,
// open on the current item only, when it runs, the media space it restores to, the folder there
// and whether partial restores link to their masters. Every edit goes into the job, which sends
// it a second later. Showing a job never changes it, except that a new job without a location
// gets the one shown. Nothing here waits on the archive server.
class KebItem : public QWidget
{
    Q_OBJECT

public:
    class KebItemPrivate;

    explicit KebItem(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KebItem() override;

    void setJob(const KebJobPtr &job);
    KebJobPtr job() const;
    void setCurrent(bool current);
    bool isCurrent() const;
    // Message boxes go through these; the real ones for null.
    void setModalCalls(ModalCalls *calls);

signals:
    void headerClicked();

private:
    KebItemPrivate *d;
};

} // namespace Keb
