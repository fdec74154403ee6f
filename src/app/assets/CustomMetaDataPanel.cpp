/*
 * Builds editors for the custom fields of the current configuration and keeps them in step with
 * one asset. onTemplateChanged throws the editors away and makes them again group by group,
 * onAssetChanged loads the asset's values into them, and onCustomFieldEdited carries an edit back
 * to the asset. Required fields also get a warning sign, brought up to date after loads and edits.
 * Without editors the panel hides itself; without a valid asset the editors stay but are locked.
 */
#include "CustomMetaDataPanel.h"
#include "CustomMetaDataPanelPrivate.h"

#include "LibraryLogging.h"
#include "model/custom/CustomConfiguration.h"
#include "model/custom/CustomField.h"
#include "model/customui/CustomUI.h"
#include "model/undo/QormSignals.h"
#include "records/assets/AssetData.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/sessions/AdminServer.h"
#include "ui/shared/WarningIcon.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace CustomMetaData {

namespace {

// Read once, when the panel is built; a later change of the setting shows in new panels only.
Settings::Key rightToLeftKey()
{
    return Settings::Key("mediabrowser/custom-fields-rtl-tray");
}

bool isTable(const Qorm::CustomField &field)
{
    return field.type() == QVariant::Map;
}

} // namespace

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    // Taking item 0 moves the rest up, so the loop ends when the layout is empty. Widgets survive
    // this and have to be deleted by whoever holds them, here deleteEditors.
    while (QLayoutItem *item = layout->takeAt(0))
        clearLayout(item);
}

void clearLayout(QLayoutItem *item)
{
    if (!item)
        return;
    // A layout is its own item, so deleting it deletes the item too; falling through to the last
    // line would delete it twice.
    if (QLayout *layout = item->layout()) {
        clearLayout(layout);
        delete layout;
        return;
    }
    // A taken item belongs to whoever took it: the wrapper and spacer go, a widget stays.
    delete item;
}

Panel::PanelPrivate::PanelPrivate(Panel *panel)
    : QObject(panel)
    , owner(panel)
{
    rightToLeft = Settings::instance()->value(rightToLeftKey(), false).toBool();
    browseCommentSearch = Admin::Server::instance()->isBrowseCommentSearchEnabled();
    // The widgets must exist and both flags be read before the first onTemplateChanged, which
    // fills innerLayout according to them.
    setupUi();
    innerLayout->setSpacing(12);
    connect(QormSignals::instance(), &QormSignals::signalTemplateChanged, this, &PanelPrivate::onTemplateChanged);
    // The features come from the admin service after the panel is built: the editors are
    // made again once comment search turns out to be on.
    connect(Admin::Server::instance(), &Admin::Server::featuresChanged, this, [this] {
        const bool enabled = Admin::Server::instance()->isBrowseCommentSearchEnabled();
        if (enabled == browseCommentSearch)
            return;
        browseCommentSearch = enabled;
        onTemplateChanged();
    });
    onTemplateChanged();
}

Panel::PanelPrivate::~PanelPrivate()
{
    // Each widget deleted here leaves the panel's list of children, so the panel does not delete
    // it a second time.
    deleteEditors();
}

void Panel::PanelPrivate::setupUi()
{
    if (owner->objectName().isEmpty())
        owner->setObjectName(QStringLiteral("CustomMetaDataTray"));
    owner->resize(759, 416);
    owner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    horizontalLayout_2 = new QHBoxLayout(owner);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSizeConstraint(QLayout::SetMinimumSize);
    horizontalLayout_2->setContentsMargins(11, 0, 11, 0);

    vBoxLayout_file = new QVBoxLayout;
    vBoxLayout_file->setObjectName(QStringLiteral("vBoxLayout_file"));
    vBoxLayout_file->setSizeConstraint(QLayout::SetMinimumSize);

    label = new QLabel(owner);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setText(QCoreApplication::translate("CustomMetaDataTray", "TextLabel"));
    vBoxLayout_file->addWidget(label);

    innerLayout = new QGridLayout;
    innerLayout->setObjectName(QStringLiteral("innerLayout"));
    innerLayout->setSizeConstraint(QLayout::SetMinimumSize);
    vBoxLayout_file->addLayout(innerLayout, 1);

    horizontalLayout_2->addLayout(vBoxLayout_file, 10);
}

bool Panel::PanelPrivate::hasValidAsset() const
{
    return asset && asset->isValid();
}

void Panel::PanelPrivate::applyReadOnly(CustomUIStackedWidget *editor) const
{
    // A field can be edited only with a valid asset to write to, whatever the read-only flag says.
    editor->setReadOnly(readOnly || !hasValidAsset());
}

void Panel::PanelPrivate::deleteEditors()
{
    // The labels first: a field's warning sign may sit on a label of the editor.
    warnings.clear();
    // Deleted at once, not later: code running inside a signal of an editor, such as a handler
    // that calls setAsset, must not get here, since the sender would be gone on return.
    qDeleteAll(editors);
    editors.clear();
    qDeleteAll(labels);
    labels.clear();
}

void Panel::PanelPrivate::connectEditors(bool connected)
{
    for (CustomUIStackedWidget *editor : qAsConst(editors)) {
        // addCustomFieldGroup has connected new editors already; the unique connection keeps a
        // repeat from adding a second one, which would write each edit twice.
        if (connected)
            connect(editor, &CustomUIStackedWidget::valueChanged, this, &PanelPrivate::onCustomFieldEdited,
                Qt::UniqueConnection);
        else
            disconnect(editor, &CustomUIStackedWidget::valueChanged, this, &PanelPrivate::onCustomFieldEdited);
    }
}

void Panel::PanelPrivate::onTemplateChanged()
{
    // The widgets have to be deleted separately, since clearLayout removes only nested layouts,
    // spacers and item wrappers. Pointers to editors do not outlast this call.
    deleteEditors();
    clearLayout(innerLayout);
    label->hide();

    const Qorm::CustomConfiguration configuration = CustomUI::instance()->configuration();
    QList<Qorm::CustomMetaDataFieldData> fields;
    QList<Qorm::CustomMetaDataUIGroupData> groups;
    if (configuration.isValid()) {
        fields = configuration.fields(Qorm::CustomMetaDataFieldData::Assets);
        groups = configuration.groups();
    }
    const Qorm::CustomMetaDataUIGrid grid
        = fields.isEmpty() ? Qorm::CustomMetaDataUIGrid() : Qorm::CustomMetaDataUIGrid(fields, groups);
    for (const Qorm::CustomMetaDataUILayout &group : grid.layouts)
        addCustomFieldGroup(group);

    for (int row = 0; row < innerLayout->rowCount(); ++row) {
        for (int column = 0; column < innerLayout->columnCount(); ++column) {
            // Cells under a group's span count as taken: a group at 0,0 that is two columns wide
            // also covers 0,1. A QGridLayout does not shrink when it is emptied, so rows left over
            // from a larger template are filled here too.
            if (innerLayout->itemAtPosition(row, column)) {
                qCDebug(lcLibrary) << "item at" << row << column;
                continue;
            }
            innerLayout->addItem(
                new QSpacerItem(100, 100, QSizePolicy::Expanding, QSizePolicy::Expanding), row, column, 1, 1);
        }
    }

    onAssetChanged(Qorm::Field());
    // With at least one editor this also shows a panel that a caller has hidden.
    owner->setVisible(!editors.isEmpty());
    owner->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// Puts the header in row 0 of the group's grid and gives each field two columns, the label in 2 *
// column and the editor in 2 * column + 1. A field at row 1, column 1 thus lands in grid row 2,
// columns 2 and 3.
void Panel::PanelPrivate::addCustomFieldGroup(const Qorm::CustomMetaDataUILayout &group)
{
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    // Group and field names are set on the server: plain, shown as written.
    auto *header = new QLabel(group.group.name(), owner);
    header->setTextFormat(Qt::PlainText);
    header->setObjectName(QStringLiteral("group_header"));
    labels << header;
    grid->addWidget(header, 0, 0, 1, 2);

    int row = -1;
    int column = -1;
    bool hasTable = false;
    for (const Qorm::CustomMetaDataFieldData &record : group.groupFields) {
        const Qorm::CustomField field(record);
        CustomUIStackedWidget *editor = CustomUIStackedWidget::createFor(field, browseCommentSearch);
        // Skipped before row and column move on, so it leaves no gap.
        if (!editor) {
            qCWarning(lcLibrary) << "CustomMetaDataPage::addCustomFieldGroup - no widget for custom field"
                                 << field.name();
            continue;
        }
        if (QWidget *inner = editor->innerWidget() ? editor->innerWidget()->widget() : nullptr) {
            inner->setSizePolicy(
                QSizePolicy::Minimum, isTable(field) ? QSizePolicy::MinimumExpanding : QSizePolicy::Minimum);
            inner->setMinimumHeight(16);
        }

        const int fieldRow = std::max(field.uiGroupRow(), 0);
        const int fieldColumn = std::max(field.uiGroupColumn(), 0);
        if (column + row + fieldRow + fieldColumn != 0 && fieldRow == row) {
            ++column;
        } else {
            ++row;
            column = 0;
        }

        if (field.uiGroupShowLabel()) {
            const QString text = rightToLeft ? QStringLiteral(":%1") : QStringLiteral("%1:");
            auto *fieldLabel = new QLabel(text.arg(field.name()), owner);
            fieldLabel->setTextFormat(Qt::PlainText);
            fieldLabel->setWordWrap(true);
            fieldLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            labels << fieldLabel;
            grid->addWidget(fieldLabel, row + 1, 2 * column);
        }
        editor->setParent(owner);
        grid->addWidget(editor, row + 1, 2 * column + 1);

        applyReadOnly(editor);
        connect(editor, &CustomUIStackedWidget::valueChanged, this, &PanelPrivate::onCustomFieldEdited);
        editors << editor;
        if (isTable(field))
            hasTable = true;
        if (field.isRequiredField()) {
            auto *warning = new WarningIcon(editor->label());
            // A sign without a label to sit on still goes with its editor.
            if (!editor->label())
                warning->setParent(editor);
            warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Only a lookup: the sign belongs to its parent widget and is not deleted through this
            // map.
            warnings.insert(editor, warning);
        }
    }

    auto *box = new QVBoxLayout;
    box->addLayout(grid);
    // In a group with a table the spacer does not compete for spare height, which is left to the
    // table; otherwise it expands below the fields.
    box->addItem(new QSpacerItem(
        0, 0, QSizePolicy::MinimumExpanding, hasTable ? QSizePolicy::Minimum : QSizePolicy::MinimumExpanding));
    innerLayout->addLayout(box, group.gridRow, group.gridColumn, group.gridRowSpan, group.gridColumnSpan);
}

void Panel::PanelPrivate::onAssetChanged(Qorm::Field)
{
    // Disconnected while loading, or a setValue could come back as an edit and be written to the
    // asset.
    connectEditors(false);
    const bool valid = hasValidAsset();
    // All editors are loaded, whichever field changed; without a valid asset they get an invalid
    // QVariant.
    for (CustomUIStackedWidget *editor : qAsConst(editors))
        editor->setValue(valid ? asset->customData(editor->field().key()) : QVariant());
    updateRequiredWarnings();
    connectEditors(true);
}

void Panel::PanelPrivate::onCustomFieldEdited()
{
    qCDebug(lcLibrary) << "\ncustomFieldEdited:";
    // Null when the slot is called directly and not by a signal of an editor; then there is no
    // field to write.
    auto *sender = qobject_cast<CustomUIStackedWidget *>(QObject::sender());
    if (!sender)
        return;
    for (CustomUIStackedWidget *editor : qAsConst(editors)) {
        if (editor != sender || !hasValidAsset())
            continue;
        const Qorm::CustomField field = editor->field();
        qCDebug(lcLibrary) << "field:" << field.name();
        qCDebug(lcLibrary) << "value:" << editor->value();
        // Keep the asset while its setter runs: the notification reloads the editors. The write
        // itself goes to the update thread, which holds the asset until it has run.
        const Qorm::AssetPtr target = asset;
        target->setCustomData(field.key(), editor->value(), Database::Background);
        break;
    }
    updateRequiredWarnings();
}

void Panel::PanelPrivate::updateRequiredWarnings()
{
    // Without a valid asset the messages are cleared and nothing is marked.
    const bool valid = hasValidAsset();
    for (auto it = warnings.cbegin(); it != warnings.cend(); ++it) {
        CustomUIStackedWidget *editor = it.key();
        QString message;
        bool attention = false;
        if (valid) {
            const Qorm::CustomField field = editor->field();
            // Tests the value held by the asset, not the one in the editor.
            if (!field.data().isValidValueForRequiredField(asset->customData(field.key()))) {
                message = Panel::tr("Required field has not been completed");
                attention = true;
            }
        }
        it.value()->setMessage(message);
        if (!editor->label()) {
            if (QWidget *inner = editor->innerWidget() ? editor->innerWidget()->widget() : nullptr) {
                inner->setProperty("attention", attention);
                // Setting a style sheet has the style rules keyed on the property applied again.
                inner->setStyleSheet(QStringLiteral("foo"));
            }
        }
    }
}

Panel::Panel(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new PanelPrivate(this))
{
    setAsset(Qorm::AssetPtr());
    setTextZoomTarget(this);
    setSkipTextZoom(true);
}

Panel::~Panel()
{
    // d is a child and still alive here; the QWidget destructor deletes it after this body. The
    // asset may live on in other hands, so the connection is cut now.
    if (d->asset)
        d->asset->disconnectValueChanged(d, SLOT(onAssetChanged(Qorm::Field)));
}

Qorm::AssetPtr Panel::asset() const
{
    return d->asset;
}

void Panel::setReadOnly(bool readOnly)
{
    // Kept for editors made later, which get it in addCustomFieldGroup, and applied to those that
    // exist.
    d->readOnly = readOnly;
    for (CustomUIStackedWidget *editor : qAsConst(d->editors))
        d->applyReadOnly(editor);
}

void Panel::setAsset(Qorm::AssetPtr asset)
{
    // The old connection is cut first, so setting the same asset again still leaves just one.
    if (d->asset)
        d->asset->disconnectValueChanged(d, SLOT(onAssetChanged(Qorm::Field)));
    d->asset = asset;
    if (d->asset)
        d->asset->connectValueChanged(d, SLOT(onAssetChanged(Qorm::Field)));
    d->onTemplateChanged();
    for (CustomUIStackedWidget *editor : qAsConst(d->editors))
        d->applyReadOnly(editor);
    d->onAssetChanged(Qorm::Field());
}

} // namespace CustomMetaData
