/*
 * Builds a page around a single marker table and carries the marker list between the settings and
 * that table. The private object creates layout and table during construction; the public methods
 * then pass their calls on to the table. This class reads the settings in initialize() and writes
 * them in storeSettings().
 */
#include "app/markers/PredefinedMarkersWidget.h"
#include "app/markers/PredefinedMarkersSettings.h"
#include "app/markers/PredefinedMarkersTable.h"

#include <QCoreApplication>
#include <QGridLayout>

class PredefinedMarkersWidget::PredefinedMarkersWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit PredefinedMarkersWidgetPrivate(PredefinedMarkersWidget *owner);

    QGridLayout *gridLayout;
    PredefinedMarkersTable *marker_table;
};

// Runs before the owner's d is set, so it may use the owner as a plain QWidget but not call
// methods of it that reach through d. As QObject parent, the owner deletes this object.
PredefinedMarkersWidget::PredefinedMarkersWidgetPrivate::PredefinedMarkersWidgetPrivate(PredefinedMarkersWidget *owner)
    : QObject(owner)
{
    if (owner->objectName().isEmpty())
        owner->setObjectName(QStringLiteral("PredefMarksWidget"));
    owner->resize(578, 433);
    gridLayout = new QGridLayout(owner);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    marker_table = new PredefinedMarkersTable(owner);
    marker_table->setObjectName(QStringLiteral("marker_table"));
    marker_table->setFrameShape(QFrame::StyledPanel);
    marker_table->setFrameShadow(QFrame::Raised);
    gridLayout->addWidget(marker_table, 0, 0, 1, 2);
    owner->setWindowTitle(QCoreApplication::translate("PredefMarksWidget", "Form"));
    QMetaObject::connectSlotsByName(owner);
}

PredefinedMarkersWidget::PredefinedMarkersWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new PredefinedMarkersWidgetPrivate(this))
{
}

PredefinedMarkersWidget::~PredefinedMarkersWidget() = default;

void PredefinedMarkersWidget::initialize(ShortCutsSandbox *sandbox)
{
    // Filling the table adds rows, which need the sandbox, so it is bound first.
    d->marker_table->setShortCuts(sandbox);
    d->marker_table->setMarkerList(PredefinedMarkersSettings::restoreMarkerList());
}

void PredefinedMarkersWidget::storeSettings()
{
    PredefinedMarkersSettings::storeMarkerList(d->marker_table->markerList());
}

void PredefinedMarkersWidget::reset()
{
    d->marker_table->reset();
}

void PredefinedMarkersWidget::setModalCalls(ModalCalls *calls)
{
    d->marker_table->setModalCalls(calls);
}

#include "PredefinedMarkersWidget.moc"
