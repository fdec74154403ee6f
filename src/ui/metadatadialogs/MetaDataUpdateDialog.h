#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class AssetEntry;
class ModalCalls;

// Sets metadata values on many assets at once: the clip name, project, scene, take and tape of
// clips, the comment of any asset and the current template's asset fields. The user ticks the
// rows to change and enters their values; text rows replace, append to or prepend to the current
// value, and "%n" in a text becomes the asset's place in the run. After a confirmation the assets
// are changed one after another, each written on a worker while the dialog shows the progress;
// the end names the assets whose write failed.
class MetaDataUpdateDialog : public QDialog
{
    Q_OBJECT

public:
    class MetaDataUpdateDialogPrivate;

    explicit MetaDataUpdateDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MetaDataUpdateDialog() override;

    // Builds the rows for the entries; a second call builds them again.
    void setAssets(const QList<AssetEntry> &assets);
    // The confirmation box goes through the calls given (the real ones for null).
    void setModalCalls(ModalCalls *calls);
    // The pause between two assets, so the window stays lively; 10 ms unless set.
    void setPace(int milliseconds);
    // Whether the Tape row is offered; the logged-in user's group feature "update_all_meta_data"
    // unless set.
    void setTapeAllowed(const std::function<bool()> &allowed);

    MetaDataUpdateDialogPrivate *d_func() const { return d; }

    // What the media browser runs for its selection: the dialog without a parent, run through
    // the calls and destroyed.
    static void run(const QList<AssetEntry> &assets, ModalCalls *calls);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    MetaDataUpdateDialogPrivate *d;
};
