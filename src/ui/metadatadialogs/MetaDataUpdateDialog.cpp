#include "ui/metadatadialogs/MetaDataUpdateDialog.h"

#include "LibraryLogging.h"
#include "model/assets/Clip.h"
#include "model/custom/CustomConfiguration.h"
#include "model/custom/CustomField.h"
#include "model/customui/CustomUI.h"
#include "records/users/AppsAndFeatures.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/metadatadialogs/MetaDataDialogUtil.h"
#include "ui/metadatadialogs/MetaDataUpdateDialogPrivate.h"
#include "ui/modal/ModalCalls.h"
#include "ui/sessions/AdminServer.h"
#include "util/core/Replace.h"
#include "util/thread/BackgroundCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

using Private = MetaDataUpdateDialog::MetaDataUpdateDialogPrivate;

namespace {

QString combined(int mode, const QString &current, const QString &entered)
{
    switch (mode) {
    case Private::Append:
        return current + entered;
    case Private::Prepend:
        return entered + current;
    default:
        return entered;
    }
}

// Every item of the layout taken out, nested layouts too; widgets stay with their owner.
void emptyLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *nested = item->layout())
            emptyLayout(nested);
        delete item;
    }
}

} // namespace

Private::MetaDataUpdateDialogPrivate(MetaDataUpdateDialog *dialog)
    : QObject(dialog)
    , q(dialog)
{
    tapeAllowed = [] { return Admin::Server::instance()->isFeatureEnabled(Qorm::FeatureUpdateAllMetaData); };
    stepTimer.setSingleShot(true);
    connect(&stepTimer, &QTimer::timeout, this, &Private::onDoNext);

    // The form "MetaDataUpdate".
    q->setObjectName(QStringLiteral("MetaDataUpdate"));
    q->resize(591, 415);
    auto *verticalLayout = new QVBoxLayout(q);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *scrollArea = new QScrollArea(q);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFrameShadow(QFrame::Plain);
    scrollArea->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContentsForUpdateDialog"));
    auto *verticalLayout_2 = new QVBoxLayout(contents);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout_2->addLayout(gridLayout);
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scrollArea->setWidget(contents);
    verticalLayout->addWidget(scrollArea);

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    statusLabel = new QLabel(q);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setWordWrap(true);
    horizontalLayout_2->addWidget(statusLabel, 1);
    progressBar = new QProgressBar(q);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setAccessibleName(tr("Progress"));
    progressBar->hide();
    horizontalLayout_2->addWidget(progressBar);
    verticalLayout->addLayout(horizontalLayout_2);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, q);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    okButton = buttonBox->button(QDialogButtonBox::Ok);
    cancelButton = buttonBox->button(QDialogButtonBox::Cancel);

    q->setWindowTitle(tr("Metadata Set"));
    okButton->setText(tr("Set"));
    connect(okButton, &QPushButton::clicked, this, &Private::onOK);
    connect(cancelButton, &QPushButton::clicked, this, &Private::onCancel);
}

void Private::setAssets(const QList<AssetEntry> &entries)
{
    // One entry per asset; entries without an asset record all stay.
    QSet<int> seen;
    assets.clear();
    for (const AssetEntry &entry : entries) {
        const Qorm::AssetPtr asset = entry.asset();
        if (asset && asset->assetData().isValid()) {
            const int id = asset->assetData().assetID();
            if (seen.contains(id))
                continue;
            seen.insert(id);
        }
        assets << entry;
    }
    fields = CustomUI::instance()->configuration().fields(Qorm::CustomMetaDataFieldData::Assets);
    clearRows();
    pending.clear();
    progressBar->hide();
    statusLabel->clear();
    buildRows();
    q->resize(450, 400);
}

void Private::clearRows()
{
    for (const Row &row : qAsConst(rows)) {
        delete row.enableBox;
        delete row.nameLabel;
        delete row.editor;
        delete row.changedMarker;
        delete row.modeBox;
    }
    rows.clear();
    emptyLayout(gridLayout);
}

void Private::buildRows()
{
    gridLayout->setSpacing(6);
    struct Description
    {
        QString label;
        int kind;
        Qorm::CustomMetaDataFieldData field;
    };
    QList<Description> descriptions {{tr("Comment"), Comment, {}}};
    if (areAllClips(assets)) {
        descriptions << Description {tr("Clip name"), ClipName, {}} << Description {tr("Project"), Project, {}}
                     << Description {tr("Scene"), Scene, {}} << Description {tr("Take"), Take, {}};
        if (tapeAllowed && tapeAllowed())
            descriptions << Description {tr("Tape"), Tape, {}};
    }
    for (const Qorm::CustomMetaDataFieldData &field : qAsConst(fields))
        descriptions << Description {field.name(), CustomValue, field};
    std::stable_sort(descriptions.begin(), descriptions.end(),
        [](const Description &a, const Description &b) { return QString::localeAwareCompare(a.label, b.label) < 0; });

    int gridRow = 0;
    for (const Description &description : qAsConst(descriptions)) {
        Row row;
        row.kind = description.kind;
        row.field = description.field;
        bool allowsModes = true;
        bool appendOnly = false;
        if (description.kind == CustomValue) {
            const Qorm::CustomField field(description.field);
            row.valueType = int(field.type());
            row.editor = CustomUIStackedWidget::createFor(field, false);
            if (!row.editor) {
                qCWarning(lcLibrary) << "MetaDataUpdateDialog: no editor for the field" << field.name() << "of type"
                                     << row.valueType << "; it gets no row";
                continue;
            }
            if (!field.allowedValues().isEmpty()) {
                allowsModes = field.isMultipleSelection();
                appendOnly = allowsModes;
            }
        } else {
            row.valueType = QMetaType::QString;
            row.editor = CustomUIStackedWidget::createFor(int(QMetaType::QString));
        }
        const bool isMap = row.valueType == QMetaType::QVariantMap;
        const Qt::Alignment alignment = isMap ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter;

        row.enableBox = new QCheckBox;
        row.enableBox->setAccessibleName(tr("Set %1").arg(description.label));
        row.nameLabel = new QLabel(QStringLiteral("%1:").arg(description.label));
        row.nameLabel->setTextFormat(Qt::PlainText);
        row.nameLabel->setWordWrap(true);
        row.nameLabel->setAlignment(alignment);
        row.nameLabel->setMinimumHeight(24);
        row.editor->setValue(QVariant());
        row.editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (QWidget *inner = row.editor->innerWidget() ? row.editor->innerWidget()->widget() : nullptr) {
            inner->setSizePolicy(QSizePolicy::Minimum, isMap ? QSizePolicy::MinimumExpanding : QSizePolicy::Minimum);
            inner->setMinimumHeight(16);
            if (inner->accessibleName().isEmpty())
                inner->setAccessibleName(description.label);
        }
        if (row.valueType == QMetaType::QString && row.editor->innerWidget())
            row.editor->innerWidget()->setTrimming(false);
        row.changedMarker = new QLabel;
        row.changedMarker->setWordWrap(true);
        row.changedMarker->setAlignment(alignment);
        if (row.valueType == QMetaType::QString) {
            row.modeBox = new QComboBox;
            row.modeBox->setAccessibleName(tr("Mode of %1").arg(description.label));
            row.modeBox->addItem(tr("Replace"), Replace);
            if (allowsModes)
                row.modeBox->addItem(tr("Append"), Append);
            if (allowsModes && !appendOnly)
                row.modeBox->addItem(tr("Prepend"), Prepend);
            row.modeBox->setCurrentIndex(0);
        }
        row.enableBox->setChecked(false);
        row.nameLabel->setEnabled(false);
        row.editor->setEnabled(false);
        row.changedMarker->setEnabled(false);
        if (row.modeBox)
            row.modeBox->setEnabled(false);
        connect(row.editor, &CustomUIStackedWidget::valueChanged, this, &Private::onCustomFieldEdited);
        connect(row.enableBox, &QCheckBox::clicked, this, &Private::onRowEnabled);

        gridLayout->addWidget(row.enableBox, gridRow, 0);
        gridLayout->addWidget(row.nameLabel, gridRow, 1);
        gridLayout->addWidget(row.editor, gridRow, 2);
        gridLayout->addWidget(row.changedMarker, gridRow, 3);
        if (row.modeBox)
            gridLayout->addWidget(row.modeBox, gridRow, 4);
        rows << row;
        ++gridRow;
    }
}

void Private::onRowEnabled()
{
    qCDebug(lcLibrary) << "\nrowEnabled:";
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    for (const Row &row : qAsConst(rows)) {
        if (row.enableBox != box)
            continue;
        const bool on = box->isChecked();
        row.nameLabel->setEnabled(on);
        row.editor->setEnabled(on);
        row.changedMarker->setEnabled(on);
        if (row.modeBox)
            row.modeBox->setEnabled(on);
    }
    enableApplyButtons();
}

void Private::onCustomFieldEdited()
{
    qCDebug(lcLibrary) << "\ncustomFieldEdited:";
    auto *editor = qobject_cast<CustomUIStackedWidget *>(sender());
    if (!editor)
        return;
    for (Row &row : rows) {
        if (row.editor != editor)
            continue;
        row.edited = true;
        row.changedMarker->setText(QStringLiteral("*"));
    }
    enableApplyButtons();
}

void Private::enableApplyButtons()
{
    okButton->setEnabled(true);
    cancelButton->setEnabled(true);
    cancelButton->setText(tr("Cancel"));
}

void Private::onOK()
{
    pending.clear();
    QStringList lines;
    for (const Row &row : qAsConst(rows)) {
        if (row.enableBox->isChecked() && row.edited)
            lines << QStringLiteral("%1\t%2").arg(row.nameLabel->text(), row.editor->displayText());
    }
    if (lines.isEmpty())
        return;
    pending = assets;
    ModalCalls::MessageBox box;
    box.icon = QMessageBox::Question;
    box.title = tr("Metadata Set");
    box.text = tr("Set the following metadata values on %n asset(s)?", "%n is the number of assets (0 or more)",
        int(assets.size()));
    box.informativeText = lines.join(QLatin1Char('\n'));
    box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    box.buttonTexts.insert(QMessageBox::Ok, tr("Set"));
    if (ModalCalls::orReal(calls)->messageBox(box) != QMessageBox::Ok) {
        pending.clear();
        return;
    }
    okButton->setEnabled(false);
    cancelButton->setEnabled(true);
    cancelButton->setText(tr("Cancel"));
    statusLabel->clear();
    progressBar->setFormat(tr("Set %v of %m"));
    progressBar->setMinimum(0);
    progressBar->setMaximum(int(assets.size()));
    progressBar->setValue(0);
    progressBar->show();
    counter = 0;
    failed.clear();
    stepTimer.start(0);
}

void Private::showDone()
{
    okButton->setEnabled(false);
    cancelButton->setEnabled(true);
    cancelButton->setText(tr("Done"));
    progressBar->hide();
    if (failed.isEmpty()) {
        statusLabel->clear();
        return;
    }
    statusLabel->setText(
        tr("%n asset(s) could not be written: %1", nullptr, int(failed.size())).arg(failed.join(QStringLiteral(", "))));
}

void Private::onDoNext()
{
    // The asset in hand is being written; its end asks for the next.
    if (writing)
        return;
    if (pending.isEmpty()) {
        showDone();
        return;
    }
    ++counter;
    const AssetEntry entry = pending.takeFirst();
    qCDebug(lcLibrary) << "updating" << entry.getName();
    const QList<Edit> edits = editsOfRows();
    const Qorm::ClipPtr clip = entry.hasValidClip() ? entry.clip : Qorm::ClipPtr();
    const Qorm::AssetPtr asset = entry.asset();
    if (!asset) {
        applyEdits(clip, asset, edits);
        stepDone();
        return;
    }
    // The setters and the write wait on the service, so they run on a worker; the records'
    // locks guard them. The entry itself stays here: its rows hold pixmaps.
    writing = true;
    const QString name = entry.getName();
    Thread::runInBackground(
        this,
        [clip, asset, edits] {
            applyEdits(clip, asset, edits);
            asset->update();
            return !asset->hasUnwrittenChanges();
        },
        [this, name](bool written) {
            writing = false;
            if (!written) {
                qCWarning(lcLibrary) << "MetaDataUpdateDialog: the changes of" << name << "were not written";
                failed << name;
            }
            stepDone();
        });
}

void Private::stepDone()
{
    progressBar->setValue(progressBar->value() + 1);
    qCDebug(lcLibrary) << "progress:" << progressBar->value() << "of" << progressBar->maximum();
    stepTimer.start(pace);
}

QList<Private::Edit> Private::editsOfRows() const
{
    QList<Edit> edits;
    for (const Row &row : qAsConst(rows)) {
        if (!row.enableBox->isChecked() || !row.edited)
            continue;
        Edit edit;
        edit.field = row.field;
        edit.kind = row.kind;
        edit.valueType = row.valueType;
        edit.value = row.editor->value();
        qCDebug(lcLibrary) << "  updating" << row.nameLabel->text() << row.editor->displayText()
                           << "raw:" << edit.value;
        if (row.valueType == QMetaType::QString) {
            edit.entered = Replace::substituteNumber(edit.value.toString(), counter);
            edit.mode = row.modeBox ? row.modeBox->currentData().toInt() : int(Replace);
        }
        edits << edit;
    }
    return edits;
}

void Private::applyEdits(const Qorm::ClipPtr &clip, const Qorm::AssetPtr &asset, const QList<Edit> &edits)
{
    for (const Edit &edit : edits) {
        const int mode = edit.mode;
        const QString &entered = edit.entered;
        switch (edit.kind) {
        case ClipName:
        case Project:
        case Tape:
        case Scene:
        case Take: {
            if (!clip)
                break;
            // Marked only: the update that follows writes them with the rest of the record.
            const auto option = Database::Deferred;
            if (edit.kind == ClipName)
                clip->setClipName(combined(mode, clip->clipName(), entered), option);
            else if (edit.kind == Project)
                clip->setProject(combined(mode, clip->capture().project(), entered), option);
            else if (edit.kind == Tape)
                clip->setTape(combined(mode, clip->capture().tape(), entered), option);
            else if (edit.kind == Scene)
                clip->setScene(combined(mode, clip->metaData().scene(), entered), option);
            else
                clip->setTake(combined(mode, clip->metaData().take(), entered), option);
            break;
        }
        case Comment:
            if (asset)
                asset->setComments(combined(mode, asset->comments(), entered), Database::Immediate);
            break;
        case CustomValue: {
            if (!asset || edit.field.customFieldID() <= 0)
                break;
            const Qorm::CustomField field(edit.field);
            const QString key = field.key();
            QVariant stored;
            if (edit.valueType != QMetaType::QString) {
                stored = edit.value;
            } else if (!field.allowedValues().isEmpty()) {
                QStringList chosen = edit.value.toStringList();
                if (mode != Replace) {
                    for (const QString &had : asset->customData(key).toStringList()) {
                        if (!chosen.contains(had))
                            chosen << had;
                    }
                    chosen.removeDuplicates();
                }
                stored = chosen;
            } else {
                stored = combined(mode, asset->customData(key).toString(), entered);
            }
            asset->setCustomData(key, stored, Database::Immediate);
            break;
        }
        default:
            break;
        }
    }
}

void Private::onCancel()
{
    qCDebug(lcLibrary) << "Cancel";
    if (pending.isEmpty() && !writing) {
        q->accept();
        return;
    }
    pending.clear();
    stepTimer.start(pace);
}

MetaDataUpdateDialog::MetaDataUpdateDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new MetaDataUpdateDialogPrivate(this))
{
    adjustSize();
    setWindowTitle(tr("Metadata Update"));
}

MetaDataUpdateDialog::~MetaDataUpdateDialog() = default;

void MetaDataUpdateDialog::setAssets(const QList<AssetEntry> &assets)
{
    d->setAssets(assets);
}

void MetaDataUpdateDialog::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

void MetaDataUpdateDialog::setPace(int milliseconds)
{
    d->pace = qMax(0, milliseconds);
}

void MetaDataUpdateDialog::setTapeAllowed(const std::function<bool()> &allowed)
{
    d->tapeAllowed = allowed;
}

void MetaDataUpdateDialog::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter trigger no button: a typed value is not a confirmation.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MetaDataUpdateDialog::run(const QList<AssetEntry> &assets, ModalCalls *calls)
{
    MetaDataUpdateDialog dialog;
    dialog.setModalCalls(calls);
    dialog.setAssets(assets);
    ModalCalls::orReal(calls)->exec(&dialog);
}
