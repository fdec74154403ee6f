/*
 * Gathers records and describes them in one label above a Close button. The setters store their
 * lists and set the window title at once but leave the label alone. init() turns what has been
 * stored into the text, so it has to run after them, and again if the lists change. Nothing here
 * writes a file.
 */
#include "ui/customui/MetaDataExportDialog.h"

#include "util/translations/CountText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

MetaDataExportDialog::MetaDataExportDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("MetaDataExportDialog"));
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("label_summary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    // Close has the reject role, so pressing it arrives as rejected() and the dialog ends with the
    // result Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void MetaDataExportDialog::setExportBaseName(const QString &name)
{
    // An empty name leaves the earlier one in place.
    if (!name.isEmpty())
        m_baseName = name;
}

void MetaDataExportDialog::setLogEntries(const QList<Qorm::LogEntryData> &entries)
{
    // The list is shared with setMarkers(): the later call of the two replaces the records, and
    // m_markers tells init() which wording fits them.
    m_logEntries = entries;
    m_markers = false;
    setWindowTitle(tr("Export Log Entries"));
}

void MetaDataExportDialog::setMarkers(const QList<Qorm::LogEntryData> &markers)
{
    m_logEntries = markers;
    m_markers = true;
    setWindowTitle(tr("Export Markers"));
}

void MetaDataExportDialog::setClips(
    const QList<Qorm::ClipData> &clips, const QList<QList<Qorm::LogEntryData>> &logEntries)
{
    // The log entries are held for clipLogEntries() and do not enter the count in init().
    m_clips = clips;
    m_clipLogEntries = logEntries;
    // No setter clears this again, so init() then speaks of assets even when log entries were
    // given too.
    m_assets = true;
    setWindowTitle(tr("Metadata Export"));
}

void MetaDataExportDialog::setImages(const QList<Qorm::ImageEssenceData> &images)
{
    m_images = images;
    m_assets = true;
    setWindowTitle(tr("Metadata Export"));
}

void MetaDataExportDialog::setFiles(const QList<Qorm::FileLocationData> &files)
{
    m_files = files;
    m_assets = true;
    setWindowTitle(tr("Metadata Export"));
}

void MetaDataExportDialog::init()
{
    // Clips, images and files add up: 2 clips, 1 image and 3 files count as 6 assets.
    if (m_assets) {
        //: %n is the number of assets (clips, images and files) to export
        const QString assets = Util::countText("MetaDataExportDialog",
            "%n asset would be exported.\n\nNo export format is available in this version, so nothing can be "
            "written.",
            QT_TRANSLATE_N_NOOP("MetaDataExportDialog",
                "%n assets would be exported.\n\nNo export format is available in this version, so nothing can "
                "be written."),
            m_clips.size() + m_images.size() + m_files.size());
        m_summary->setText(assets);
        adjustSize();
        return;
    }
    //: %n is the number of log entries to export, %1 the proposed file name
    const QString entries = Util::countText("MetaDataExportDialog",
        "%n log entry would be exported as %1.\n\nNo export format is available in this version, so nothing can "
        "be written.",
        QT_TRANSLATE_N_NOOP("MetaDataExportDialog",
            "%n log entries would be exported as %1.\n\nNo export format is available in this version, so nothing "
            "can be written."),
        m_logEntries.size());
    //: %n is the number of markers to export, %1 the proposed file name
    const QString markers = Util::countText("MetaDataExportDialog",
        "%n marker would be exported as %1.\n\nNo export format is available in this version, so nothing can be "
        "written.",
        QT_TRANSLATE_N_NOOP("MetaDataExportDialog",
            "%n markers would be exported as %1.\n\nNo export format is available in this version, so nothing can "
            "be written."),
        m_logEntries.size());
    // Both texts were built from the same list and the flag picks one; its %1 takes the base name
    // here.
    m_summary->setText((m_markers ? markers : entries).arg(m_baseName));
    adjustSize();
}
