#pragma once

#include "app/logging/LoggingImportDialog.h"
#include "records/mappings/ImportExportFormat.h"

#include <QButtonGroup>
#include <QObject>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class LoggingImportDialog::LoggingImportDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit LoggingImportDialogPrivate(LoggingImportDialog *dialog);

    void buildForm();
    void setPath(const QString &path);
    // The checked format in table order; invalid when none is checked.
    AssetIO::ImportExportFormat formatInForce() const;
    QList<Qorm::CustomMetaDataFieldData> customFields() const;
    // An error text, or empty with the bytes read.
    QString readFile(const QString &path, QByteArray &bytes) const;
    void checkFormatForSuffix(const QString &path);
    QString rekeyCustomData();
    // Why the read list is empty, in the user's words.
    QString nothingReadReason() const;

    LoggingImportDialog *q;
    QLineEdit *lineEdit_ImportPath = nullptr;
    QPushButton *pushButton_ImportPath = nullptr;
    QRadioButton *radioButton_XML = nullptr;
    QRadioButton *radioButton_CSV = nullptr;
    QRadioButton *radioButton_Transcript = nullptr;
    QRadioButton *radioButton_avidSubtitle = nullptr;
    QRadioButton *radioButton_avidMarkers = nullptr;
    QRadioButton *radioButton_avidLogExchange = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    QCheckBox *checkBox_replaceExisting = nullptr;
    QCheckBox *checkBox_absolute = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    // Typed paths are read once typing pauses, not at every keystroke.
    QTimer *readTimer = nullptr;

    QButtonGroup formatGroup;
    AssetIO::ImportExportType importType = AssetIO::ImportExportLogEntries;
    QList<Qorm::LogEntryData> readList;
    QList<Qorm::LogEntryData> acceptedList;
    ModalCalls *modalCalls = nullptr;
    std::function<QList<Qorm::CustomMetaDataFieldData>()> fieldSource;
    QStringList warnings;
    // Why the last read gave nothing; empty when it read.
    QString readError;

public slots:
    void onImportFormatChanged();
    void onSelectImportPath();
    void onImportPathEdited(const QString &text);
    void onTypingPaused();
};
