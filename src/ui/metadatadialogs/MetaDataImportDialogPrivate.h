#pragma once

#include "model/entries/AssetEntry.h"
#include "records/mappings/MetadataMapping.h"
#include "ui/metadatadialogs/MetaDataDialogUtil.h"
#include "ui/metadatadialogs/MetaDataImportDialog.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class MetaDataImportDialog::MetaDataImportDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit MetaDataImportDialogPrivate(MetaDataImportDialog *owner);

    // The form "MetaDataImport".
    struct Form
    {
        QLabel *label = nullptr;
        QLineEdit *lineEdit_ImportPath = nullptr;
        QPushButton *pushButton_ImportPath = nullptr;
        QLabel *label_3 = nullptr;
        QComboBox *comboBox = nullptr;
        QLabel *label_2 = nullptr;
        QPlainTextEdit *plainTextEdit = nullptr;
        QLabel *label_4 = nullptr;
        QCheckBox *checkBox_replaceExisting = nullptr;
        QLabel *label_status = nullptr;
        QProgressBar *progressBar = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };

    QList<Qorm::MetadataMapping> allMappings;
    QList<Qorm::MetadataMapping> offeredMappings;
    MetaDataImportDialog *dialog;
    QList<AssetEntry> entries;
    QSharedPointer<AssetIO::MetaDataImport> import;
    Form ui;

    ModalCalls *calls = nullptr;
    MetaDataImportDialog::Acceptance acceptance;
    bool importing = false;
    QTimer typingTimer;
    // Counts the steps begun; a result of an earlier one has been superseded and is dropped.
    int generation = 0;
    bool running = false;

    // The path field's text, trimmed: the path as it is used. The field keeps what was typed.
    QString pathText() const;
    // The current mapping, when the combo box points into the offered ones.
    bool currentMapping(Qorm::MetadataMapping &mapping) const;
    // Shows the path and looks at it.
    void pathStep(const QString &path);
    // Looks at the path on a worker; the offered mappings and a run follow.
    void lookAtPath(const QString &path);
    void fillComboBox();
    void setRunning(bool on);
    // Acceptance's work under way: shown, and the form takes nothing meanwhile.
    void setImporting(bool on);
    // Whether "Import" would import what the last run read: not while a run is due, nor after
    // a run that read nothing of the file.
    bool importable() const;
    void updateImportButton();

public slots:
    void onImportFormatChanged();
    void onSelectImportPath();
    void onImportPathEdited(const QString &text);

private:
    void onTypingPaused();
    void offerFor(const ImportPathKind &kind);
};
