/*
 * Builds the form that offers the template's text fields as value panels and keeps the panels in
 * step with the template and the log. onTemplateChanged is the centre: it reuses, adds and deletes
 * adapters to match the fields, lays out the button panels and, when a log is set, lets
 * onLogEntrySelected bring every adapter up to date. Pictures arrive later through fetchPictures,
 * which drops them if the template has changed in between. The constructor has to build the form
 * before the first template pass, because the adapters' panels go into its layouts.
 */
#include "app/customfields/CustomFields.h"

#include "LibraryLogging.h"

#include "app/customfields/FieldUIAdapter.h"
#include "model/custom/CustomConfiguration.h"
#include "model/customui/CustomUI.h"
#include "model/logging/LogList.h"
#include "model/undo/QormSignals.h"
#include "services/metadata/QormAPI.h"
#include "ui/widgets/ButtonPanel.h"
#include "ui/widgets/IconPanel.h"
#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Logging {

namespace {

const int minimumButtonPanels = 4;
const int maximumRows = 8;

} // namespace

// Being a QObject, it is the receiver of the form's connections and the parent of the adapters, so
// deleting it ends the connections and deletes the adapters.
class CustomFields::CustomFieldsPrivate : public QObject
{
public:
    explicit CustomFieldsPrivate(CustomFields *widget)
        : QObject(widget)
        , q(widget)
    {
    }

    void buildForm();
    CustomFieldsPanelAdapter *addIconAdapter();
    CustomFieldsPanelAdapter *addButtonAdapter();
    void layOutButtonPanels();
    void onLogEntrySelected();
    void onTemplateChanged();
    // The allowed values' pictures come in the background; the panel shows the texts alone
    // until they have.
    void fetchPictures(CustomFieldsPanelAdapter *adapter, const QStringList &texts, const QStringList &thumbnailIDs);
    QList<CustomFieldsPanelAdapter *> allAdapters() const { return iconAdapters + buttonAdapters; }

    CustomFields *q;
    QHBoxLayout *iconRow = nullptr;
    QVBoxLayout *iconLayout = nullptr;
    QHBoxLayout *buttonLayout = nullptr;
    QWidget *iconArea = nullptr;
    QWidget *buttonArea = nullptr;
    // The log is not owned; the pointer turns null when the log is destroyed, which the checks
    // before onLogEntrySelected rely on.
    QPointer<LogList> log;
    QList<CustomFieldsPanelAdapter *> iconAdapters;
    QList<CustomFieldsPanelAdapter *> buttonAdapters;
    CustomFields::PanelMaker makePanel;
    // Until this is set, iconSize is only a placeholder and new icon panels keep their own size.
    bool iconSizeSet = false;
    QSize iconSize = QSize(-1, -1);
    // Counts template changes: pictures fetched for an earlier template are not shown.
    int templateSerial = 0;
};

void CustomFields::CustomFieldsPrivate::fetchPictures(
    CustomFieldsPanelAdapter *adapter, const QStringList &texts, const QStringList &thumbnailIDs)
{
    // Adapters are reused from one template to the next, so a living adapter does not prove that
    // the pictures still belong to its field. A fetch begun at serial 3 finds 4 after a template
    // change and is dropped.
    const int serial = templateSerial;
    QPointer<CustomFieldsPanelAdapter> target(adapter);
    Thread::runInBackground(
        this,
        [thumbnailIDs] {
            // Runs off the GUI thread, so it works on its own copy of the ids and makes QImages;
            // the QPixmaps are made in the second function. An empty id gives a null image, which
            // keeps the images lined up with the texts.
            QList<QImage> images;
            for (const QString &id : thumbnailIDs)
                images << (id.isEmpty() ? QImage() : QormAPI::getThumbnailImage(id));
            return images;
        },
        [this, serial, target, texts](const QList<QImage> &images) {
            if (serial != templateSerial || !target)
                return;
            FieldsPanel *panel = target->panel();
            if (!panel)
                return;
            QList<QPixmap> pictures;
            for (const QImage &image : images)
                pictures << QPixmap::fromImage(image);
            // This replaces the panel's values, so the adapters are updated from the log again
            // afterwards.
            panel->setValues(texts, pictures);
            if (log)
                onLogEntrySelected();
        });
}

void CustomFields::CustomFieldsPrivate::buildForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("Fields"));
    q->setWindowTitle(QCoreApplication::translate("Fields", "Form"));
    q->resize(150, 238);
    q->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(q);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    iconRow = new QHBoxLayout();
    iconRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    iconRow->setSpacing(0);
    iconArea = new QWidget(q);
    iconArea->setObjectName(QStringLiteral("icon_panels"));
    iconArea->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    iconLayout = new QVBoxLayout(iconArea);
    iconLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    iconLayout->setSpacing(0);
    iconLayout->setContentsMargins(4, 0, 4, 4);
    // Equal stretches on both sides keep the icon area centred; the button row below does the
    // same.
    iconRow->addStretch(1);
    iconRow->addWidget(iconArea);
    iconRow->addStretch(1);
    layout->addLayout(iconRow);

    auto *buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setSpacing(0);
    buttonArea = new QWidget(q);
    buttonArea->setObjectName(QStringLiteral("button_panels"));
    buttonArea->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    buttonLayout = new QHBoxLayout(buttonArea);
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttonLayout->setSpacing(4);
    buttonLayout->setContentsMargins(4, 4, 4, 4);
    buttonRow->addStretch();
    buttonRow->addWidget(buttonArea);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    // Takes up the spare height, so both rows stay at the top of the form.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

CustomFieldsPanelAdapter *CustomFields::CustomFieldsPrivate::addIconAdapter()
{
    FieldsPanel *panel = makePanel ? makePanel(true) : new IconPanel();
    // A panel added by a later template change also gets the size that was set earlier.
    if (iconSizeSet)
        panel->setIconSize(iconSize);
    auto *adapter = new CustomFieldsPanelAdapter(panel, this);
    // The list and the layout grow together at the end, so an adapter's index is also its panel's
    // place on the form.
    iconAdapters << adapter;
    iconLayout->addWidget(panel);
    return adapter;
}

CustomFieldsPanelAdapter *CustomFields::CustomFieldsPrivate::addButtonAdapter()
{
    FieldsPanel *panel = makePanel ? makePanel(false) : new ButtonPanel();
    auto *adapter = new CustomFieldsPanelAdapter(panel, this);
    buttonAdapters << adapter;
    buttonLayout->addWidget(panel);
    return adapter;
}

// Adapters are handed out by position: i counts the icon panels used so far and j the button
// panels. Skipped fields use up neither, so the used adapters are always the first i and the first
// j, and what lies behind them can be deleted or blanked.
void CustomFields::CustomFieldsPrivate::onTemplateChanged()
{
    if (iconAdapters.isEmpty())
        addIconAdapter();
    while (buttonAdapters.size() < minimumButtonPanels)
        addButtonAdapter();

    // Raised before any fetch below starts, so those fetches carry the new number and all earlier
    // ones become stale.
    ++templateSerial;
    const Qorm::CustomConfiguration configuration = CustomUI::instance()->configuration();
    int i = 0;
    int j = 0;
    // Without a valid configuration i and j stay 0, and every panel that is kept ends up blank.
    if (configuration.isValid()) {
        qCDebug(lcLibrary) << "CustomFields: using template:" << configuration.name();
        for (const Qorm::CustomMetaDataFieldData &data : configuration.fields(Qorm::CustomMetaDataFieldData::Logs)) {
            if (data.type() != QVariant::String) {
                qCWarning(lcLibrary) << "Only strings are currently supported. Field" << data.name() << "is"
                                     << int(data.type());
                continue;
            }
            const int ui = int(data.customUI());
            if (ui == 0) {
                qCDebug(lcLibrary) << "Ignoring custom field:" << data.name() << " - no ui required";
                continue;
            }
            qCDebug(lcLibrary) << "Adding custom field:" << data.name();
            QStringList texts;
            QStringList thumbnailIDs;
            QList<QPixmap> pictures;
            bool anyPicture = false;
            for (const Qorm::CustomMetaDataFieldValuesDataValue &value : data.allowedValues().values()) {
                texts << value.value();
                thumbnailIDs << value.thumbnailID();
                // Null pictures hold the places until the real ones come, one for each text.
                pictures << QPixmap();
                anyPicture = anyPicture || !value.thumbnailID().isEmpty();
            }
            CustomFieldsPanelAdapter *adapter = nullptr;
            // 0 was skipped above and 1 means an icon panel; every other value gets a button
            // panel.
            if (ui == 1) {
                adapter = i < iconAdapters.size() ? iconAdapters.at(i) : addIconAdapter();
                ++i;
            } else {
                adapter = j < buttonAdapters.size() ? buttonAdapters.at(j) : addButtonAdapter();
                ++j;
            }
            adapter->setField(Qorm::CustomField(data));
            if (FieldsPanel *panel = adapter->panel()) {
                panel->setTitle(data.name());
                panel->setValues(texts, pictures);
            }
            if (anyPicture)
                fetchPictures(adapter, texts, thumbnailIDs);
        }
    }

    // Surplus adapters go from the end, but never below one icon and four button adapters. After a
    // change from six button fields to two, j is 2: two button adapters are deleted, and the
    // remaining two spare ones are blanked below.
    while (iconAdapters.size() > qMax(i, 1))
        delete iconAdapters.takeLast();
    while (buttonAdapters.size() > qMax(j, minimumButtonPanels))
        delete buttonAdapters.takeLast();

    // A spare adapter may have served a field of the previous template, so its field, title,
    // values and lock are all cleared.
    auto blank = [](CustomFieldsPanelAdapter *adapter) {
        adapter->setField(Qorm::CustomField());
        if (FieldsPanel *panel = adapter->panel()) {
            panel->setTitle(QString());
            panel->setValues({}, {});
            panel->setLocked(false);
            panel->showLockIcon(false);
        }
    };
    for (int k = i; k < iconAdapters.size(); ++k)
        blank(iconAdapters.at(k));
    for (int k = j; k < buttonAdapters.size(); ++k) {
        blank(buttonAdapters.at(k));
        if (FieldsPanel *panel = buttonAdapters.at(k)->panel())
            panel->setMinimumSize(200, 0);
    }

    // An icon panel without a field of the template is a row of blank tiles: out of sight.
    iconArea->setVisible(i > 0);
    // Has to follow the filling and blanking above, since the layout is worked out from the
    // panels' item counts.
    layOutButtonPanels();
    if (log)
        onLogEntrySelected();
}

// Up to four button panels share one grid, sized for the longest list but at least 2 columns and
// 16 places. If the longest has 20 values, there are 8 rows and (20 + 7) / 8 = 3 columns, so each
// panel gets 24 places; with 5 values the lower limits apply. With more than four panels each gets
// its own column count: beside the one with 20 values, a panel with 5 gets one column and 8
// places.
void CustomFields::CustomFieldsPrivate::layOutButtonPanels()
{
    int largest = 0;
    for (CustomFieldsPanelAdapter *adapter : qAsConst(buttonAdapters)) {
        if (FieldsPanel *panel = adapter->panel())
            largest = qMax(largest, panel->itemCount());
    }
    const int rows = qMin(largest, maximumRows);
    const int columnsNeeded = (largest + maximumRows - 1) / maximumRows;
    const int sharedColumns = qMax(columnsNeeded, 2);
    const int sharedMinimum = qMax(columnsNeeded * rows, 16);
    const bool shared = buttonAdapters.size() <= minimumButtonPanels;
    for (CustomFieldsPanelAdapter *adapter : qAsConst(buttonAdapters)) {
        FieldsPanel *panel = adapter->panel();
        if (!panel)
            continue;
        if (shared) {
            panel->setColumnCount(sharedColumns);
            panel->setMinimumItemCount(sharedMinimum);
            panel->setMinimumSize(200, 0);
            continue;
        }
        int columns = 1;
        // With no values at all rows is 0; the check avoids dividing by it and leaves one column.
        if (largest >= 1 && rows > 0)
            columns = qMax(1, (panel->itemCount() + rows - 1) / rows);
        panel->setColumnCount(columns);
        panel->setMinimumItemCount(rows * columns);
        panel->setMinimumSize(120, 0);
    }
}

// The log is handed over each time because adapters made by a template change have not been given
// it yet.
void CustomFields::CustomFieldsPrivate::onLogEntrySelected()
{
    for (CustomFieldsPanelAdapter *adapter : allAdapters()) {
        adapter->setLog(log);
        adapter->update();
    }
}

CustomFields::CustomFields(QWidget *parent, PanelMaker makePanel)
    : QWidget(parent)
    , d(new CustomFieldsPrivate(this))
{
    // The maker must be in place before onTemplateChanged creates the first panels, or they would
    // be the default kinds.
    d->makePanel = std::move(makePanel);
    d->buildForm();
    connect(QormSignals::instance(), &QormSignals::signalTemplateChanged, d, [this] { d->onTemplateChanged(); });
    // The signal reports later changes only, so the current template is loaded here by hand.
    d->onTemplateChanged();
}

CustomFields::~CustomFields()
{
    // The adapters delete their panels before the form goes.
    delete d;
}

void CustomFields::setLog(LogList *log)
{
    // Cuts only this form's connection to the old log. Without it, setting the same log twice
    // would run the update twice for each selection.
    if (d->log)
        disconnect(d->log, &LogList::entriesSelected, d, nullptr);
    d->log = log;
    // Also runs for a null log, so that the adapters let go of the previous one.
    for (CustomFieldsPanelAdapter *adapter : d->allAdapters()) {
        adapter->setLog(log);
        adapter->update();
    }
    if (log) {
        connect(log, &LogList::entriesSelected, d, [this] { d->onLogEntrySelected(); });
        d->onLogEntrySelected();
    }
}

QSize CustomFields::iconSize() const
{
    return d->iconSize;
}

void CustomFields::setIconSize(const QSize &size)
{
    // The flag makes the first call count even when the size equals the initial (-1, -1).
    if (d->iconSizeSet && d->iconSize == size)
        return;
    // Painting and the icon row's layout are held back while the panels change size one after
    // another, so the form does not show the steps in between.
    setUpdatesEnabled(false);
    d->iconRow->setEnabled(false);
    d->iconSize = size;
    d->iconSizeSet = true;
    for (CustomFieldsPanelAdapter *adapter : qAsConst(d->iconAdapters)) {
        if (FieldsPanel *panel = adapter->panel())
            panel->setIconSize(size);
    }
    d->iconRow->setEnabled(true);
    setUpdatesEnabled(true);
}

QList<CustomFieldsPanelAdapter *> CustomFields::iconAdapters() const
{
    return d->iconAdapters;
}

QList<CustomFieldsPanelAdapter *> CustomFields::buttonAdapters() const
{
    return d->buttonAdapters;
}

} // namespace Logging
