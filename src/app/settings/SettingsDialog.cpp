#include "app/settings/SettingsDialog.h"

#include "app/markers/PredefinedMarkersWidget.h"
#include "interchange/nle/NLE.h"
#include "model/markers/MarkerDefaults.h"
#include "ui/shortcuts/ShortCutEditor.h"
#include "ui/shortcuts/ShortCutsSandbox.h"
#include "ui/widgets/ColorButton.h"
#include "util/app/Build.h"
#include "util/core/CheckedConnect.h"
#include "util/core/RichText.h"
#include "util/logging/Log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

const Settings::Key SettingsDialog::VERBATIM_TEXT_VISIBILITY("verbatim_text/visible");
const Settings::Key SettingsDialog::LOGS_ENABLED("logs/enabled");
const Settings::Key SettingsDialog::MARKER_REACTION_TIME("marker_reaction_time");
const Settings::Key SettingsDialog::SHOW_LOG_ENTRIES_ON_TIMELINE("zuredi/timeline/show-log-entries");
const Settings::Key SettingsDialog::CAPTURE_VIEW_DISPLAY_PREFERENCE("zuredi/capture/display-preference");

namespace {

const Settings::Key AUTO_REFRESH("mediabrowser/auto-refresh-file-list");
const Settings::Key AUTO_REFRESH_INTERVAL("mediabrowser/auto-refresh-interval");
const Settings::Key AUTO_REFRESH_SCAN_INGEST("mediabrowser/auto-refresh-scan-ingest");
const Settings::Key MARKER_COLOR("mediabrowser/marker-color");
const Settings::Key MARKER_TEXT("mediabrowser/marker-text");
const Settings::Key DEFAULT_TAB("mediabrowser/tab");
const Settings::Key PROXY_CACHE_ENABLED("proxy-file-cache/file-cache-enabled");
const Settings::Key LOGGING("logging");

const int DefaultRefreshIntervalMs = 30000;
const QString DefaultTab = QStringLiteral("media spaces");
const QString DefaultCaptureLabel = QStringLiteral("clipname");

QString tr(const char *text)
{
    return QCoreApplication::translate("SettingsDialog", text);
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *text)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setText(tr(text));
    box->setAccessibleName(box->text());
    return box;
}

QLabel *label(QWidget *parent, const char *name, const char *text)
{
    auto *shown = new QLabel(parent);
    shown->setObjectName(QLatin1String(name));
    shown->setText(tr(text));
    return shown;
}

// Selects the item whose data is the text; one that matches none leaves the first selected.
void selectByData(QComboBox *combo, const QString &data)
{
    const int index = combo->findData(data);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

void setChecked(QCheckBox *box, const Settings::Key &key, bool fallback, Settings::StoreType store)
{
    box->setChecked(Settings::instance()->value(key, fallback, store).toBool());
}

} // namespace

class SettingsDialog::SettingsDialogPrivate : public QObject
{
    Q_OBJECT
public:
    SettingsDialogPrivate(SettingsDialog *dialog, QormToolbar *toolbar);

    void buildForm();
    void loadSettings();
    void storeSettings();
    void connectControls();

public slots:
    void onAutoRefreshChanged();
    void onBrowseLogs();
    void onReset();

public:
    SettingsDialog *q;
    QormToolbar *toolbar;
    ShortCutsSandbox *sandbox = nullptr;

    QTabWidget *tabWidget = nullptr;
    ShortCutEditor *shortcutEditor = nullptr;
    PredefinedMarkersWidget *predefMarksEditor = nullptr;
    QCheckBox *enableLogging = nullptr;
    QPushButton *browseLogs = nullptr;
    QCheckBox *enableProxyCache = nullptr;
    QCheckBox *autoRefresh = nullptr;
    QLabel *refreshLabel = nullptr;
    QSpinBox *refreshInterval = nullptr;
    QCheckBox *autoRefreshScanIngest = nullptr;
    QCheckBox *showText = nullptr;
    QCheckBox *enableMarkers = nullptr;
    QCheckBox *showMarkers = nullptr;
    QComboBox *captureView = nullptr;
    QDoubleSpinBox *reactionTime = nullptr;
    ColorButton *markerColour = nullptr;
    QLineEdit *markerText = nullptr;
    QComboBox *defaultTab = nullptr;
    QPushButton *reset = nullptr;
    QLabel *buildID = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

SettingsDialog::SettingsDialogPrivate::SettingsDialogPrivate(SettingsDialog *dialog, QormToolbar *toolbar)
    : QObject(dialog)
    , q(dialog)
    , toolbar(toolbar)
{
    buildForm();
    loadSettings();
    connectControls();
}

void SettingsDialog::SettingsDialogPrivate::buildForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("SettingsDialog"));
    q->resize(449, 540);
    q->setWindowTitle(tr("Settings"));

    auto *verticalLayout = new QVBoxLayout(q);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(3, 3, 3, 3);
    verticalLayout->setSizeConstraint(QLayout::SetFixedSize);

    tabWidget = new QTabWidget(q);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    auto *shortcutsTab = new QWidget();
    shortcutsTab->setObjectName(QStringLiteral("tab_shortcuts"));
    auto *shortcutsLayout = new QVBoxLayout(shortcutsTab);
    shortcutsLayout->setContentsMargins(4, 4, 4, 4);
    shortcutEditor = new ShortCutEditor(shortcutsTab);
    shortcutEditor->setObjectName(QStringLiteral("shortcutEditor"));
    shortcutsLayout->addWidget(shortcutEditor);
    tabWidget->addTab(shortcutsTab, tr("Shortcuts"));

    auto *optionsTab = new QWidget();
    optionsTab->setObjectName(QStringLiteral("tab_options"));
    auto *options = new QVBoxLayout(optionsTab);

    auto *loggingRow = new QHBoxLayout();
    enableLogging = checkBox(optionsTab, "checkBox_enable_logging", "Enable logging");
    browseLogs = new QPushButton(optionsTab);
    browseLogs->setObjectName(QStringLiteral("pushButton_BrowseLogs"));
    browseLogs->setText(tr("Open Logs"));
    loggingRow->addWidget(enableLogging);
    loggingRow->addWidget(browseLogs);
    options->addLayout(loggingRow);

    enableProxyCache = checkBox(optionsTab, "checkBox_enable_proxycache", "Enable proxy file cache");
    options->addWidget(enableProxyCache);
    autoRefresh = checkBox(optionsTab, "checkBox_autoRefresh", "Auto refresh searches");
    options->addWidget(autoRefresh);

    auto *intervalRow = new QHBoxLayout();
    intervalRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    refreshLabel = label(optionsTab, "label_refresh", "Refresh every:");
    refreshInterval = new QSpinBox(optionsTab);
    refreshInterval->setObjectName(QStringLiteral("spinBox_refreshInterval"));
    refreshInterval->setRange(5, 300);
    refreshInterval->setSuffix(QStringLiteral(" s"));
    refreshInterval->setAccessibleName(tr("Refresh interval"));
    refreshLabel->setBuddy(refreshInterval);
    intervalRow->addWidget(refreshLabel);
    intervalRow->addWidget(refreshInterval);
    options->addLayout(intervalRow);

    autoRefreshScanIngest
        = checkBox(optionsTab, "checkBox_autoRefreshScanIngest", "Auto refresh searches during scan and ingest");
    options->addWidget(autoRefreshScanIngest);
    showText = checkBox(optionsTab, "checkBox_show_text", "Show verbatim text area");
    options->addWidget(showText);
    enableMarkers = checkBox(optionsTab, "checkBox_enable_markers", "Enable markers");
    options->addWidget(enableMarkers);
    showMarkers = checkBox(optionsTab, "checkBox_show_markers", "Show markers on timeline");
    options->addWidget(showMarkers);

    auto *captureRow = new QHBoxLayout();
    QLabel *captureLabel = label(optionsTab, "label_refresh_2", "CaptureView Label:");
    captureView = new QComboBox(optionsTab);
    captureView->setObjectName(QStringLiteral("comboBox_capture_view"));
    captureView->setAccessibleName(tr("Capture view label"));
    captureLabel->setBuddy(captureView);
    captureRow->addWidget(captureLabel);
    captureRow->addWidget(captureView);
    options->addLayout(captureRow);
    options->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *reactionRow = new QHBoxLayout();
    QLabel *reactionLabel = label(optionsTab, "label_4", "Markers reaction time:");
    reactionLabel->setSizePolicy(QSizePolicy::Maximum, reactionLabel->sizePolicy().verticalPolicy());
    reactionTime = new QDoubleSpinBox(optionsTab);
    reactionTime->setObjectName(QStringLiteral("spinBox_reaction_time"));
    reactionTime->setSuffix(QStringLiteral("[s]"));
    reactionTime->setMinimumWidth(60);
    reactionTime->setAccessibleName(tr("Markers reaction time"));
    reactionLabel->setBuddy(reactionTime);
    reactionRow->addWidget(reactionLabel);
    reactionRow->addWidget(reactionTime);
    options->addLayout(reactionRow);

    auto *grid = new QGridLayout();
    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
    QLabel *colourLabel = label(optionsTab, "label_2", "Default Marker Colour:");
    colourLabel->setAlignment(labelAlignment);
    markerColour = new ColorButton(optionsTab);
    markerColour->setObjectName(QStringLiteral("pushButton_marker"));
    markerColour->setMaximumSize(24, 24);
    markerColour->setText(QStringLiteral("PushButton"));
    markerColour->setAccessibleName(tr("Default marker colour"));
    grid->addWidget(colourLabel, 0, 0);
    grid->addWidget(markerColour, 0, 1);
    QLabel *textLabel = label(optionsTab, "label_3", "Default Marker Text:");
    textLabel->setAlignment(labelAlignment);
    markerText = new QLineEdit(optionsTab);
    markerText->setObjectName(QStringLiteral("lineEdit_marker"));
    markerText->setAccessibleName(tr("Default marker text"));
    textLabel->setBuddy(markerText);
    grid->addWidget(textLabel, 1, 0);
    grid->addWidget(markerText, 1, 1);
    QLabel *tabLabel = label(optionsTab, "label_5", "Default Tab:");
    tabLabel->setAlignment(labelAlignment);
    defaultTab = new QComboBox(optionsTab);
    defaultTab->setObjectName(QStringLiteral("comboBox_tab"));
    defaultTab->setAccessibleName(tr("Default tab"));
    tabLabel->setBuddy(defaultTab);
    grid->addWidget(tabLabel, 4, 0);
    grid->addWidget(defaultTab, 4, 1);
    options->addLayout(grid);
    options->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    tabWidget->addTab(optionsTab, tr("Options"));

    auto *markersTab = new QWidget();
    markersTab->setObjectName(QStringLiteral("tab_predefined_marks"));
    auto *markersLayout = new QGridLayout(markersTab);
    markersLayout->setContentsMargins(4, 4, 4, 4);
    predefMarksEditor = new PredefinedMarkersWidget(markersTab);
    predefMarksEditor->setObjectName(QStringLiteral("predefMarksEditor"));
    markersLayout->addWidget(predefMarksEditor, 0, 0);
    tabWidget->addTab(markersTab, tr("Predefined Markers"));
    verticalLayout->addWidget(tabWidget);

    auto *bottom = new QHBoxLayout();
    reset = new QPushButton(q);
    reset->setObjectName(QStringLiteral("pushButton_reset"));
    reset->setText(tr("Reset to Defaults"));
    buildID = new QLabel(q);
    buildID->setObjectName(QStringLiteral("buildID"));
    buttonBox = new QDialogButtonBox(q);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    bottom->addWidget(reset);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(buildID);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(buttonBox);
    verticalLayout->addLayout(bottom);

    tabWidget->setCurrentIndex(1);
}

void SettingsDialog::SettingsDialogPrivate::loadSettings()
{
    delete sandbox;
    sandbox = new ShortCutsSandbox(toolbar, this);
    shortcutEditor->initialize(sandbox, toolbar);

    Settings *settings = Settings::instance();
    setChecked(enableLogging, LOGGING, true, Settings::LocalStore);
    setChecked(enableProxyCache, PROXY_CACHE_ENABLED, true, Settings::LocalStore);
    setChecked(autoRefresh, AUTO_REFRESH, false, Settings::DefaultStore);
    refreshInterval->setValue(settings->value(AUTO_REFRESH_INTERVAL, DefaultRefreshIntervalMs).toInt() / 1000);
    setChecked(autoRefreshScanIngest, AUTO_REFRESH_SCAN_INGEST, false, Settings::DefaultStore);
    setChecked(showText, VERBATIM_TEXT_VISIBILITY, true, Settings::DatabaseStore);
    setChecked(enableMarkers, LOGS_ENABLED, true, Settings::DatabaseStore);
    setChecked(showMarkers, SHOW_LOG_ENTRIES_ON_TIMELINE, true, Settings::DatabaseStore);
    reactionTime->setValue(settings->value(MARKER_REACTION_TIME, 0.0, Settings::DatabaseStore).toDouble());
    onAutoRefreshChanged();

    // This program's own log folder, where its logs are written.
    const QList<QDir> folders = logDirs(QCoreApplication::applicationName());
    if (!folders.isEmpty()) {
        // A path: shown as written.
        const QString tip = RichText::fromPlain(tr("Log Location: %1").arg(folders.first().path()));
        enableLogging->setToolTip(tip);
        browseLogs->setToolTip(tip);
    }

    predefMarksEditor->initialize(sandbox);

    markerText->setText(Markers::defaultMarkerText());
    markerColour->setColors(NLE::markerColours());
    markerColour->setColor(Markers::defaultMarkerColor());

    defaultTab->clear();
    defaultTab->addItem(tr("Media Spaces"), QStringLiteral("media spaces"));
    defaultTab->addItem(tr("Local"), QStringLiteral("local"));
    defaultTab->addItem(tr("Projects"), QStringLiteral("projects"));
    defaultTab->addItem(tr("Search"), QStringLiteral("search"));
    selectByData(defaultTab, settings->value(DEFAULT_TAB, DefaultTab).toString());

    captureView->clear();
    captureView->addItem(tr("Clip Name"), QStringLiteral("clipname"));
    captureView->addItem(tr("Channel"), QStringLiteral("channel"));
    captureView->addItem(tr("Source Name"), QStringLiteral("source"));
    selectByData(captureView, settings->value(CAPTURE_VIEW_DISPLAY_PREFERENCE, DefaultCaptureLabel).toString());

    buildID->setText(tr("v%1 (%2)").arg(Build::releaseID().toString(Version::All), Build::buildID()));
}

void SettingsDialog::SettingsDialogPrivate::connectControls()
{
    connect(shortcutEditor, &ShortCutEditor::done, q, &SettingsDialog::accept);
    connect(autoRefresh, &QCheckBox::stateChanged, this, &SettingsDialogPrivate::onAutoRefreshChanged);
    connect(refreshInterval, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &SettingsDialogPrivate::onAutoRefreshChanged);
    checked_connect(browseLogs, SIGNAL(clicked(bool)), this, SLOT(onBrowseLogs()));
    connect(reset, &QPushButton::clicked, this, &SettingsDialogPrivate::onReset);
    connect(buttonBox, &QDialogButtonBox::accepted, q, &SettingsDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, q, &SettingsDialog::reject);
}

void SettingsDialog::SettingsDialogPrivate::storeSettings()
{
    sandbox->applyChanges();
    predefMarksEditor->storeSettings();

    Settings *settings = Settings::instance();
    settings->setValue(LOGGING, enableLogging->isChecked(), Settings::LocalStore);
    settings->setValue(PROXY_CACHE_ENABLED, enableProxyCache->isChecked(), Settings::LocalStore);
    settings->setValue(LOGS_ENABLED, enableMarkers->isChecked(), Settings::DatabaseStore);
    settings->setValue(VERBATIM_TEXT_VISIBILITY, showText->isChecked(), Settings::DatabaseStore);
    settings->setValue(SHOW_LOG_ENTRIES_ON_TIMELINE, showMarkers->isChecked(), Settings::DatabaseStore);
    settings->setValue(AUTO_REFRESH, autoRefresh->isChecked());
    settings->setValue(AUTO_REFRESH_INTERVAL, refreshInterval->value() * 1000);
    settings->setValue(AUTO_REFRESH_SCAN_INGEST, autoRefreshScanIngest->isChecked());
    settings->setValue(MARKER_REACTION_TIME, reactionTime->value(), Settings::DatabaseStore);

    const QColor colour = markerColour->color();
    settings->setValue(MARKER_COLOR, colour);
    Markers::setDefaultMarkerColor(colour);

    const QString text = markerText->text().trimmed();
    settings->setValue(MARKER_TEXT, text);
    Markers::setDefaultMarkerText(text);

    const QString tab = defaultTab->currentData().toString();
    if (!tab.isEmpty())
        settings->setValue(DEFAULT_TAB, tab);
    const QString label = captureView->currentData().toString();
    if (!label.isEmpty())
        settings->setValue(CAPTURE_VIEW_DISPLAY_PREFERENCE, label);
}

void SettingsDialog::readMarkerDefaults()
{
    Settings *settings = Settings::instance();
    Markers::setDefaultMarkerColor(settings->value(MARKER_COLOR).value<QColor>());
    Markers::setDefaultMarkerText(settings->value(MARKER_TEXT).toString());
}

void SettingsDialog::SettingsDialogPrivate::onAutoRefreshChanged()
{
    const bool on = autoRefresh->isChecked();
    refreshInterval->setEnabled(on);
    refreshLabel->setEnabled(on);
}

void SettingsDialog::SettingsDialogPrivate::onBrowseLogs()
{
    const QList<QDir> folders = logDirs(QCoreApplication::applicationName());
    if (!folders.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folders.first().path()));
}

void SettingsDialog::SettingsDialogPrivate::onReset()
{
    for (QCheckBox *box : {enableLogging, enableProxyCache, showText, enableMarkers, showMarkers})
        box->setChecked(true);
    autoRefresh->setChecked(false);
    autoRefreshScanIngest->setChecked(false);
    refreshInterval->setEnabled(false);
    refreshLabel->setEnabled(false);
    refreshInterval->setValue(DefaultRefreshIntervalMs / 1000);
    reactionTime->setValue(0.0);
    if (defaultTab->findData(DefaultTab) >= 0)
        defaultTab->setCurrentIndex(defaultTab->findData(DefaultTab));
    if (captureView->findData(DefaultCaptureLabel) >= 0)
        captureView->setCurrentIndex(captureView->findData(DefaultCaptureLabel));
    shortcutEditor->reset();
    predefMarksEditor->reset();
}

SettingsDialog::SettingsDialog(QWidget *parent, QormToolbar *toolbar, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new SettingsDialogPrivate(this, toolbar))
{
    setMinimumSize(200, 200);
    adjustSize();
}

SettingsDialog::~SettingsDialog() = default;

int SettingsDialog::currentTab() const
{
    return d->tabWidget->currentIndex();
}

void SettingsDialog::setCurrentTab(int index)
{
    d->tabWidget->setCurrentIndex(index);
}

void SettingsDialog::setModalCalls(ModalCalls *calls)
{
    d->shortcutEditor->setModalCalls(calls);
    d->predefMarksEditor->setModalCalls(calls);
}

void SettingsDialog::accept()
{
    d->storeSettings();
    QDialog::accept();
}

#include "SettingsDialog.moc"
