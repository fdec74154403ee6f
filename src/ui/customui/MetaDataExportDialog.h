#pragma once

#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/logentries/LogEntryData.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;

// The dialog that exports metadata records to a file. So far it takes the records and the
// proposed file name and tells the user that no export format is available in this version;
// the formats and the writing join it later.
class MetaDataExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MetaDataExportDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // The base of the proposed file name; an empty text is ignored.
    void setExportBaseName(const QString &name);
    QString exportBaseName() const { return m_baseName; }
    // Exports these log-entry records.
    void setLogEntries(const QList<Qorm::LogEntryData> &entries);
    // Exports markers, handed over as log-entry records (a marker is the in point of one).
    void setMarkers(const QList<Qorm::LogEntryData> &markers);
    // The records given, log entries or markers.
    QList<Qorm::LogEntryData> logEntries() const { return m_logEntries; }
    // Exports assets: clips, each with the log entries of its capture (the lists run in step),
    // images by their essence records and files by their locations.
    void setClips(const QList<Qorm::ClipData> &clips, const QList<QList<Qorm::LogEntryData>> &logEntries);
    void setImages(const QList<Qorm::ImageEssenceData> &images);
    void setFiles(const QList<Qorm::FileLocationData> &files);
    QList<Qorm::ClipData> clips() const { return m_clips; }
    QList<QList<Qorm::LogEntryData>> clipLogEntries() const { return m_clipLogEntries; }
    QList<Qorm::ImageEssenceData> images() const { return m_images; }
    QList<Qorm::FileLocationData> files() const { return m_files; }
    // Prepares the dialog once its inputs are set.
    void init();

private:
    QString m_baseName;
    QList<Qorm::LogEntryData> m_logEntries;
    bool m_markers = false;
    bool m_assets = false;
    QList<Qorm::ClipData> m_clips;
    QList<QList<Qorm::LogEntryData>> m_clipLogEntries;
    QList<Qorm::ImageEssenceData> m_images;
    QList<Qorm::FileLocationData> m_files;
    QLabel *m_summary = nullptr;
};
