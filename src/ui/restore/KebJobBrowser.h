#pragma once

#include "model/assets/Clip.h"
#include "ui/restorejobs/KebJob.h"
#include "ui/shared/ModelItemDelegate.h"
#include "ui/textzoom/TextZoom.h"
#include "ui/widgets/DropIndicatorTableView.h"

#include <QFrame>

class KebJobModel;
class ModalCalls;

// The delegate of a restore job's table: thumbnails and restore progress bars as the kit draws
// them, timecode editors for the start and end, and a list of the entry's backups.
class KebJobModelItemDelegate : public Qorm::ModelItemDelegate
{
    Q_OBJECT

public:
    explicit KebJobModelItemDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

public slots:
    void emitCommitData();
};

// The table of a restore job: drags entries out and takes drops, removes the selected entries
// with Delete or its menu, and opens an entry's parent clip.
class KebJobView : public DropIndicatorTableView
{
    Q_OBJECT

public:
    class KebJobViewPrivate;

    explicit KebJobView(QWidget *parent = nullptr);
    // The context menu and drags go through these; the real ones for null.
    void setModalCalls(ModalCalls *calls);

signals:
    void openEntry(Keb::KebJobEntry entry);

private:
    KebJobViewPrivate *d;
};

// A restore job in a table with thumbnail rows at the display aspect ratio. No window hosts it
// yet; its owner gives it a job and follows its signals.
class KebJobBrowser : public QFrame, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    class KebJobBrowserPrivate;

    explicit KebJobBrowser(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KebJobBrowser() override;

    void setKebJob(Keb::KebJobPtr job);
    Keb::KebJobPtr kebJob() const;
    KebJobView *view() const;
    KebJobModel *model() const;
    void setModalCalls(ModalCalls *calls);

    bool increaseFontSize() override;
    bool decreaseFontSize() override;

signals:
    void kebJobEntryActivated(Keb::KebJobPtr job, Keb::KebJobEntry entry);
    void clipActivated(Qorm::ClipPtr clip);
    void error(const QString &message);

private slots:
    // The display aspect ratio setting changed.
    void onAspectRatioSettingChanged();

private:
    KebJobBrowserPrivate *d;
};
