// The window's markers: a marker at the current time (a log entry without an out point, through
// the undo stack), the predefined markers by their keys and buttons, and the writer of capture
// markers straight into the database.
#include "LibraryLogging.h"
#include "app/mainwindow/ZurediPrivate.h"

#include "app/logging/Panel.h"
#include "app/markers/PredefinedMarkersSettings.h"
#include "app/preview/LoggingPreview.h"
#include "app/settings/SettingsDialog.h"
#include "database/core/DatabaseUtil.h"
#include "database/markers/OldMarkers.h"
#include "interchange/nle/NLE.h"
#include "model/markers/MarkerDefaults.h"
#include "model/preview/PreviewInterface.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/timelineediting/Timeline.h"
#include "ui/widgets/DockWidget.h"
#include "util/core/CheckedConnect.h"
#include "util/core/RichText.h"
#include "util/images/UtilPixmap.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QtConcurrent>

#include <cmath>

namespace {

bool logsEnabled()
{
    return Settings::instance()->value(SettingsDialog::LOGS_ENABLED, true, Settings::DatabaseStore).toBool();
}

} // namespace

// Moves a marker back by the user's reaction time, as the picture has run on by the time the key
// is pressed. Standing still or playing backwards, the time is returned unchanged.
Media::Timecode Zuredi::ZurediPrivate::markerTime(
    const Media::Timecode &now, bool playingForward, double reactionSeconds)
{
    if (!playingForward || now.isNull())
        return now;
    // Seconds become frames at the nearest whole frame rate, and the added half makes the cast
    // round to the nearest frame. At 25 fps and 0.5 seconds, 12.5 + 0.5 = 13 frames; at 29.97 fps
    // the rate counts as 30, so 15 frames.
    const auto frames = static_cast<qint64>(
        static_cast<float>(now.frameRate().nearestWholeFps()) * static_cast<float>(reactionSeconds) + 0.5f);
    return now - Media::Timecode::fromFrameCount(frames, now.frameRate());
}

void Zuredi::ZurediPrivate::addMarker()
{
    addMarker(QColor(), QString(), QString());
}

void Zuredi::ZurediPrivate::addMarker(QColor color, QString name, QString comment)
{
    if (!logsEnabled())
        return;
    // Without a stored value the reaction time is 0 and the marker sits at the current time.
    const double reaction
        = Settings::instance()->value(SettingsDialog::MARKER_REACTION_TIME, 0, Settings::DatabaseStore).toDouble();
    Logging::Preview *panelPreview = preview();
    const Media::Timecode now = panelPreview ? panelPreview->currentTime() : Media::Timecode();
    PreviewInterface *player = previewInterface();
    const Media::Timecode at = markerTime(now, player && player->speed() > 0, reaction);
    // The null timecode stands for the missing out point, which is what sets a marker apart from
    // an entry with a length.
    Logging::LogListEntry entry(QImage(), name, at, Media::Timecode(), comment, 3);
    entry.setColor(color, -1);
    if (Timeline *line = timeline())
        line->addMarker(entry);
}

// Serves all predefined markers. The sender is compared with the action of each marker's shortcut,
// and the first match gives colour and comment. The list is read from the settings again, so the
// marker is used as currently stored.
void Zuredi::ZurediPrivate::onPredefinedMarkerAction()
{
    QObject *from = sender();
    for (const PredefinedMarkerProperties &marker : PredefinedMarkersSettings::restoreMarkerList()) {
        if (ShortCuts::instance()->getAction(marker.shortcutId) == from) {
            addMarker(marker.color, QString(), marker.comment);
            return;
        }
    }
}

void Zuredi::ZurediPrivate::rebuildPredefinedMarkerButtons()
{
    // Hidden while its buttons are replaced, and shown again at the end only if there are buttons
    // and logs are enabled.
    predefinedMarksDock->hide();
    for (QPushButton *button : qAsConst(predefinedMarkerButtons)) {
        predefinedMarkersLayout->removeWidget(button);
        button->disconnect(SIGNAL(clicked()));
        delete button;
    }
    predefinedMarkerButtons.clear();

    const QPixmap handle(QStringLiteral(":/style/marker-handle"));
    for (const PredefinedMarkerProperties &marker : PredefinedMarkersSettings::restoreMarkerList()) {
        // The comment is the user's own text: shown as written, an "&" no shortcut mark.
        auto *button = new QPushButton(marker.comment.left(7).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The button holds just the first seven characters, cut before each "&" is doubled so that
        // no pair is split: "Q&A ready" becomes "Q&&A rea". The tooltip has the whole comment.
        button->setToolTip(RichText::fromPlain(marker.comment));
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        button->setIcon(QIcon(UtilPixmap::colorize(handle, marker.color, 1.0)));
        if (QAction *action = ShortCuts::instance()->getAction(marker.shortcutId)) {
            // The actions outlive the buttons, so connections from the previous build are dropped;
            // otherwise one key press would add several markers. A click triggers the action and
            // the action runs the slot, so key and button take the same path.
            action->disconnect();
            q->removeAction(action);
            checked_connect(button, SIGNAL(clicked()), action, SIGNAL(triggered()));
            q->addAction(action);
            checked_connect(action, SIGNAL(triggered()), this, SLOT(onPredefinedMarkerAction()));
        }
        predefinedMarkersLayout->addWidget(button);
        predefinedMarkerButtons << button;
    }
    // The widget that holds the layout is kept at the layout's size hint, so it shrinks and grows
    // with the number of buttons.
    predefinedMarkersLayout->setSizeConstraint(QLayout::SetFixedSize);
    if (!predefinedMarkerButtons.isEmpty() && logsEnabled())
        predefinedMarksDock->show();
}

// Returns a colour from the allowed list or the green fallback, which is itself not looked up in
// that list.
QColor Zuredi::ZurediPrivate::captureMarkerColour(const QString &name, const QList<QColor> &allowed)
{
    QColor color(name);
    if (!color.isValid()) {
        qCDebug(lcLibrary).noquote() << "invalid colour - " << name << "- defaulting to green";
        return QColor(0, 255, 0);
    }
    if (!allowed.contains(color)) {
        qCDebug(lcLibrary).noquote() << "not a valid marker colour - " << name << "- defaulting to green";
        return QColor(0, 255, 0);
    }
    return color;
}

// Unlike addMarker, this writes to the database directly, without the undo stack and without the
// reaction time.
void Zuredi::ZurediPrivate::onAddMarker()
{
    qCDebug(lcLibrary) << "onAddMarker";
    // The default marker's, as the settings dialog stores them.
    const QString text = Markers::defaultMarkerText();
    const QColor color = captureMarkerColour(Markers::defaultMarkerColor().name(), NLE::markerColours());

    Logging::Panel *panel = loggingPanel();
    const Qorm::SequencePtr sequence = panel ? panel->sequence() : Qorm::SequencePtr();
    if (!sequence) {
        qCDebug(lcLibrary) << " - no sequence";
        return;
    }
    // A ganged sequence gets one marker for each of its log ids, all with the same time, text and
    // colour. Only when there are none does the sequence's own log id count.
    QList<int> ids = sequence->gangedLogIDs();
    if (ids.isEmpty() && Database::Util::isValidDatabaseID(sequence->logID()))
        ids << sequence->logID();
    if (ids.isEmpty()) {
        qCDebug(lcLibrary) << " - no log ids";
        return;
    }
    Logging::Preview *panelPreview = preview();
    const Media::Timecode now = panelPreview ? panelPreview->currentTime() : Media::Timecode();
    if (now.isNull()) {
        qCDebug(lcLibrary) << " - invalid time";
        return;
    }
    // The markers are completed here on the GUI thread. The worker then gets its own copy of the
    // list, so it needs neither the sequence nor the preview, which may change meanwhile.
    QList<Qorm::OldCaptureMarker> markers;
    for (const int id : qAsConst(ids)) {
        if (!Database::Util::isValidDatabaseID(id))
            continue;
        Qorm::OldCaptureMarker marker(now, text, color);
        marker.setCaptureID(id);
        markers << marker;
    }
    // Written in order off the GUI thread; the results are not looked at.
    QtConcurrent::run([markers]() mutable {
        for (Qorm::OldCaptureMarker &marker : markers)
            SQL::OldMarkers::createCaptureMarker(marker);
    });
}
