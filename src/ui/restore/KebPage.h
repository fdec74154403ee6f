#pragma once

#include "ui/restorejobs/KebJob.h"
#include "ui/restorejobs/KebRestoreEntry.h"

#include <QList>
#include <QWidget>

class ModalCalls;

namespace Keb {

class KebItem;

// The restore jobs of the archive server as a column of job items, at most one of them current:
// loaded whenever the archive session comes up, made empty by the add button or from restore
// entries picked elsewhere, and removed by the remove button once the server has removed them.
// The archive server's answers arrive from the event loop; the page never waits for them.
class KebPage : public QWidget
{
    Q_OBJECT

public:
    class KebPagePrivate;

    explicit KebPage(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KebPage() override;

    void setActive(bool active);
    KebJobPtr currentJob() const;
    QList<KebItem *> items() const;
    // Message boxes of the page and its items go through these; the real ones for null.
    void setModalCalls(ModalCalls *calls);

    // How often a name of "Restore Job %1" was taken in this process.
    static int nameSuffix();

public slots:
    // A job of the entries; activate() follows once the server has made it.
    void createRestoreJob(QString name, Keb::KebRestoreEntryList entries);

signals:
    void currentJobChanged(Keb::KebJobPtr job);
    void activate();
    // The server's jobs are on the page (after each connection).
    void jobsLoaded();

private:
    KebPagePrivate *d;
};

} // namespace Keb
