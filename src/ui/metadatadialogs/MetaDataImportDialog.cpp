#include "MetaDataImportDialog.h"

#include "model/entries/AssetEntry.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

MetaDataImportDialog::MetaDataImportDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("metadata_import_dialog"));
    setWindowTitle(tr("Metadata Import"));
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("label_summary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setAssetEntries({});
}

void MetaDataImportDialog::setAssetEntries(const QList<AssetEntry> &entries)
{
    m_entries = entries;
    m_summary->setText(
        tr("%n asset(s) chosen. No import format is available in this version.", nullptr, int(entries.size())));
}

QList<AssetEntry> MetaDataImportDialog::assetEntries() const
{
    return m_entries;
}
