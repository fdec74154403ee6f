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
    ~LoggingImportDialogPrivate() override;

    void buildForm();
    void setPath(const QString &path);
    // The checked format in table order; invalid when none is checked.
    AssetIO::ImportExportFormat formatInForce() const;
    QList<Qorm::CustomMetaDataFieldData> customFields() const;
    // The readers of a format: the streaming one when it has one.
    struct Readers
    {
        AssetIO::LogEntryReader list;
        AssetIO::LogEntryStreamReader stream;
        bool isNull() const { return !list && !stream; }
    };
    // What a read of the file gives: an error text, or the entries of the format used (an Avid
    // subtitle file found where a transcript was chosen by suffix), their custom values keyed by
    // the log's fields. A streaming reader's entries are not kept: the bytes are, and the
    // entries are read again from them when they are taken, so that a large file is held once.
    struct ReadOutcome
    {
        QString error;
        bool noReader = false;
        AssetIO::ImportExportFormat format = AssetIO::ImportExportInvalid;
        int count = 0;
        QList<Qorm::LogEntryData> entries;
        QByteArray bytes;
        AssetIO::LogEntryStreamReader stream;
        QList<Qorm::CustomMetaDataFieldData> fields;
        // Each file field that no custom field takes, once, in the order met.
        QStringList unmapped;

        // The entries read, keyed.
        QList<Qorm::LogEntryData> takeEntries() const;
    };
    // Run on a worker: an error text, or empty with the bytes read.
    static QString readFile(const QString &path, QByteArray &bytes);
    static ReadOutcome readAndParse(const QString &path, AssetIO::ImportExportFormat format, Readers readers,
        Readers subtitleReaders, const QList<Qorm::CustomMetaDataFieldData> &fields);
    void onRead(quint64 generation, const QString &path, const ReadOutcome &outcome);
    void acceptOnceRead();
    // "Import" after a streamed read: the entries are read again on a worker, then the dialog
    // closes; a new path or format, or Cancel, takes that back.
    void takeThenAccept();
    void stopTaking();
    void checkFormatForSuffix(const QString &path);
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
    ReadOutcome read;
    ReadOutcome accepted;
    ModalCalls *modalCalls = nullptr;
    std::function<QList<Qorm::CustomMetaDataFieldData>()> fieldSource;
    // Why the last read gave nothing; empty when it read.
    QString readError;
    // The read under way, and whether "Import" was pressed before it came back.
    quint64 readGeneration = 0;
    bool reading = false;
    bool acceptWhenRead = false;
    // The path's suffix chose the transcript format: the first bytes may say Avid subtitle.
    bool sniffSubtitle = false;
    // The entries of a streamed read being taken on a worker, and once they are.
    quint64 takeGeneration = 0;
    bool taking = false;
    bool taken = false;
    QList<Qorm::LogEntryData> takenEntries;

public slots:
    void onImportFormatChanged();
    void onSelectImportPath();
    void onImportPathEdited(const QString &text);
    void onTypingPaused();
};
