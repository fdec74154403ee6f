#pragma once

#include "app/logging/LoggingImportDialog.h"
#include "interchange/assetio/LogReaders.h"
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
    // What a read of the file gives: an error text, or the entries of the format used (an Avid
    // subtitle file found where a transcript was chosen by suffix).
    struct ReadOutcome
    {
        QString error;
        bool noReader = false;
        AssetIO::ImportExportFormat format = AssetIO::ImportExportInvalid;
        QList<Qorm::LogEntryData> entries;
    };
    // Run on a worker: an error text, or empty with the bytes read.
    static QString readFile(const QString &path, QByteArray &bytes);
    static ReadOutcome readAndParse(const QString &path, AssetIO::ImportExportFormat format,
        AssetIO::LogEntryReader reader, AssetIO::LogEntryReader subtitleReader);
    void onRead(quint64 generation, const QString &path, const ReadOutcome &outcome);
    void acceptOnceRead();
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
    // The read under way, and whether "Import" was pressed before it came back.
    quint64 readGeneration = 0;
    bool reading = false;
    bool acceptWhenRead = false;
    // The path's suffix chose the transcript format: the first bytes may say Avid subtitle.
    bool sniffSubtitle = false;

public slots:
    void onImportFormatChanged();
    void onSelectImportPath();
    void onImportPathEdited(const QString &text);
    void onTypingPaused();
};
