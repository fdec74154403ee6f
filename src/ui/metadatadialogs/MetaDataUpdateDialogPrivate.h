#pragma once

#include "model/entries/AssetEntry.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "ui/metadatadialogs/MetaDataUpdateDialog.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class CustomUIStackedWidget;
class ModalCalls;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

class MetaDataUpdateDialog::MetaDataUpdateDialogPrivate : public QObject
{
    Q_OBJECT

public:
    enum Kind { ClipName = 0, Project = 1, Tape = 2, Scene = 3, Take = 4, Comment = 30, CustomValue = 34 };
    enum Mode { Replace = 0, Append = 1, Prepend = 2 };

    struct Row
    {
        Qorm::CustomMetaDataFieldData field;
        int kind = Comment;
        int valueType = QMetaType::QString;
        QCheckBox *enableBox = nullptr;
        QLabel *nameLabel = nullptr;
        CustomUIStackedWidget *editor = nullptr;
        QLabel *changedMarker = nullptr;
        QComboBox *modeBox = nullptr;
        bool edited = false;
    };

    // One ticked and edited row's value, read from its widgets for one asset.
    struct Edit
    {
        Qorm::CustomMetaDataFieldData field;
        int kind = Comment;
        int valueType = QMetaType::QString;
        int mode = Replace;
        QString entered;
        QVariant value;
    };

    explicit MetaDataUpdateDialogPrivate(MetaDataUpdateDialog *dialog);

    void setAssets(const QList<AssetEntry> &assets);

    MetaDataUpdateDialog *q;
    QList<AssetEntry> assets;
    QList<AssetEntry> pending;
    QList<Qorm::CustomMetaDataFieldData> fields;
    QList<Row> rows;
    int counter = 0;
    // The names of the assets whose write failed in this run.
    QStringList failed;
    bool writing = false;
    int pace = 10;
    ModalCalls *calls = nullptr;
    std::function<bool()> tapeAllowed;
    QTimer stepTimer;

    QGridLayout *gridLayout = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *statusLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public slots:
    void onOK();
    void onCancel();
    void onDoNext();
    void enableApplyButtons();
    void onCustomFieldEdited();
    void onRowEnabled();

private:
    void buildRows();
    void clearRows();
    // The ticked and edited rows' values for the asset numbered counter.
    QList<Edit> editsOfRows() const;
    // Changes the records by the edits; the asset's own setters write at once, so this runs
    // where waiting on the service is allowed (a worker), never on the GUI thread.
    static void applyEdits(const Qorm::ClipPtr &clip, const Qorm::AssetPtr &asset, const QList<Edit> &edits);
    void stepDone();
    void showDone();
};
