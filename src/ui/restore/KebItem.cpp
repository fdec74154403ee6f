/*
 * Shows one restore job as a header with name, start button and progress bar above a settings form
 * that can be folded away, and writes the user's edits back to that job. setJob() connects the
 * job's signals and calls showJob(), which fills the form; the widget handlers go the other way
 * and call the job's setters. Two flags keep these paths from feeding each other: updating while
 * the form is being filled, nameEditing while a typed name is being stored. A job can be shown
 * only once the target list has entries, so showJob() is run again when the media spaces arrive.
 */
#include "ui/restore/KebItem.h"

#include "LibraryLogging.h"
#include "ui/restore/RestoreLocations.h"

#include "model/storage/StorageServer.h"
#include "model/users/User.h"
#include "ui/modal/ModalCalls.h"
#include "ui/widgets/ImageButton.h"
#include "util/app/SystemInfo.h"
#include "util/core/RichText.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QSpacerItem>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace Keb {

namespace {

const Settings::Key linkToMasterKey("keb/link-to-master");
const Settings::Key preferredSpaceKey("keb/preferred-media-space");

// The three pictures share one base path: ":/icons/cogs" also stands for ":/icons/cogs_on" when
// pressed and ":/icons/cogs_hover" under the mouse, so a new button needs resources with these
// endings.
ImageButton *imageButton(QWidget *parent, const char *name, const QString &base)
{
    auto *button = new ImageButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("image", QPixmap(base));
    button->setProperty("pressedImage", QPixmap(base + QStringLiteral("_on")));
    button->setProperty("hoverImage", QPixmap(base + QStringLiteral("_hover")));
    return button;
}

} // namespace

KebItemHeader::KebItemHeader(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
}

void KebItemHeader::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from going on to the parent widget. The mouse button is not
    // checked, so a right press counts as a click too.
    event->accept();
    emit clicked();
}

// State and handlers behind KebItem. It is a child of the item and is deleted with it, and it
// serves as the context object of the lambda connections, which end when it goes. It needs no
// Q_OBJECT, as it declares no signals or slots of its own.
class KebItem::KebItemPrivate : public QObject
{
public:
    KebItemPrivate(KebItem *item);

    void build();
    void initRestoreTargets();
    void onMediaSpacesChanged();
    void onSettingsClicked(bool checked);
    void onJobNameEdited(const QString &text);
    void onJobNameEditingFinished();
    void onStartKebJob();
    void onDateTimeChanged();
    void onRestoreNowChanged(int state);
    void onRestoreTargetChanged(int index);
    void onRestoreLocationChoiceChanged(int index);
    void onRestoreLocationTextEdited(const QString &text);
    void onLinkToSourceChanged(int state);
    void onJobNameChanged(const QString &name);
    void onJobStateChanged(JobState state);
    void onJobProgressChanged();

    void showJob();
    void showLocation();
    QDateTime restoreTime() const;
    Qorm::MediaSpaceData restoreTargetMediaSpace() const;
    int restoreLocationChoice() const;
    void initRestoreLocationChoices();
    QString restoreLocation() const;
    void warn(const QString &text);

    Locations::Names names() const { return {userName, computerName}; }

    KebItem *item;
    KebJobPtr job;
    bool current = false;
    // True while showJob() fills the form. Check boxes and date fields also signal changes made by
    // code, and their handlers return early on this flag instead of storing the shown values as
    // edits.
    bool updating = false;
    // True while this item renames the job itself, so that the job's nameChanged() does not write
    // into the field the user is typing in.
    bool nameEditing = false;
    // The full list from the server, including spaces that are not offered as a target;
    // restoreTargetMediaSpace() searches it by UUID.
    QList<Qorm::MediaSpaceData> spaces;
    QString userName;
    QString computerName;
    // Null until setModalCalls() is called; warn() passes it on as it is.
    ModalCalls *modal = nullptr;
    // The name, state and progress connections of the current job, kept so that setJob() can cut
    // exactly these.
    QMetaObject::Connection jobConnections[3];

    KebItemHeader *header = nullptr;
    QLabel *headerIcon = nullptr;
    QLineEdit *name = nullptr;
    ImageButton *start = nullptr;
    QProgressBar *progress = nullptr;
    ImageButton *settings = nullptr;
    QFrame *details = nullptr;
    QDateEdit *date = nullptr;
    QTimeEdit *time = nullptr;
    QCheckBox *now = nullptr;
    QComboBox *target = nullptr;
    QComboBox *locationChoice = nullptr;
    QLineEdit *locationText = nullptr;
    QCheckBox *link = nullptr;
};

KebItem::KebItemPrivate::KebItemPrivate(KebItem *item)
    : QObject(item)
    , item(item)
{
}

// Creates the widgets and layouts but connects nothing. The constructor adds the connections
// afterwards, so the starting values set here reach no handler.
void KebItem::KebItemPrivate::build()
{
    if (item->objectName().isEmpty())
        item->setObjectName(QStringLiteral("KebItem"));
    item->resize(523, 280);
    // The vertical policy holds the item to its size hint at most, so hiding the details frame
    // folds it down to the header.
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    item->setMaximumHeight(280);
    auto *outer = new QVBoxLayout(item);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    header = new KebItemHeader(item);
    header->setObjectName(QStringLiteral("header_frame"));
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    header->setMaximumHeight(40);
    auto *row = new QHBoxLayout(header);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    row->setContentsMargins(9, 5, 9, 5);
    headerIcon = new QLabel(header);
    headerIcon->setObjectName(QStringLiteral("header_icon"));
    headerIcon->setLineWidth(0);
    headerIcon->setScaledContents(false);
    row->addWidget(headerIcon);
    row->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    name = new QLineEdit(header);
    name->setObjectName(QStringLiteral("keb_job_name"));
    name->setAutoFillBackground(false);
    name->setProperty("lineWidth", 0);
    name->setAccessibleName(QCoreApplication::translate("Keb::KebItem", "Restore job name"));
    row->addWidget(name);
    start = imageButton(header, "start_button", QStringLiteral(":/keb/buttons/start"));
    start->setProperty("disabledImage", QPixmap(QStringLiteral(":/keb/buttons/start_disabled")));
    start->setAccessibleName(QCoreApplication::translate("Keb::KebItem", "Start restore"));
    row->addWidget(start);
    row->addItem(new QSpacerItem(10, 20, QSizePolicy::Maximum, QSizePolicy::Minimum));
    progress = new QProgressBar(header);
    progress->setObjectName(QStringLiteral("progressBar"));
    progress->setMinimumWidth(100);
    progress->setMaximumHeight(15);
    progress->setValue(0);
    progress->setTextVisible(true);
    progress->setInvertedAppearance(false);
    row->addWidget(progress);
    settings = imageButton(header, "settings_button", QStringLiteral(":/icons/cogs"));
    settings->setCheckable(true);
    // Matches the details frame, which is visible at this point; the constructor's
    // setCurrent(false) then unchecks the button and hides the frame together.
    settings->setChecked(true);
    settings->setAccessibleName(QCoreApplication::translate("Keb::KebItem", "Restore settings"));
    row->addWidget(settings);
    outer->addWidget(header);

    details = new QFrame(item);
    details->setObjectName(QStringLiteral("details_frame"));
    details->setFrameShape(QFrame::StyledPanel);
    details->setFrameShadow(QFrame::Raised);
    details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setObjectName(QStringLiteral("verticalLayout"));
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    auto *sub = new QWidget(details);
    sub->setObjectName(QStringLiteral("details_subwidget"));
    sub->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *form = new QFormLayout(sub);
    form->setObjectName(QStringLiteral("formLayout"));

    auto *timeLabel = new QLabel(QCoreApplication::translate("Keb::KebItem", "Restore Time:"), sub);
    timeLabel->setObjectName(QStringLiteral("label_9"));
    timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *timeRow = new QHBoxLayout;
    timeRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    date = new QDateEdit(sub);
    date->setObjectName(QStringLiteral("restore_date"));
    // Disabled to match the "Now" box, which starts out checked.
    date->setEnabled(false);
    date->setCalendarPopup(true);
    date->setAccessibleName(QCoreApplication::translate("Keb::KebItem", "Restore date"));
    time = new QTimeEdit(sub);
    time->setObjectName(QStringLiteral("restore_time"));
    time->setEnabled(false);
    time->setAccessibleName(QCoreApplication::translate("Keb::KebItem", "Restore time"));
    now = new QCheckBox(QCoreApplication::translate("Keb::KebItem", "Now"), sub);
    now->setObjectName(QStringLiteral("restore_now"));
    // Puts the box to the right of its text.
    now->setLayoutDirection(Qt::RightToLeft);
    now->setChecked(true);
    timeRow->addWidget(date);
    timeRow->addWidget(time);
    timeRow->addWidget(now);
    form->addRow(timeLabel, timeRow);

    auto *targetLabel = new QLabel(QCoreApplication::translate("Keb::KebItem", "Restore To:"), sub);
    targetLabel->setObjectName(QStringLiteral("label_10"));
    target = new QComboBox(sub);
    target->setObjectName(QStringLiteral("restore_target"));
    target->setAccessibleName(QCoreApplication::translate("Keb::KebItem", "Restore to"));
    form->addRow(targetLabel, target);

    auto *locationLabel = new QLabel(QCoreApplication::translate("Keb::KebItem", "Location:"), sub);
    locationLabel->setObjectName(QStringLiteral("label_11"));
    auto *locationRow = new QHBoxLayout;
    locationRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    locationChoice = new QComboBox(sub);
    locationChoice->setObjectName(QStringLiteral("restore_location_combo"));
    locationChoice->setAccessibleName(QCoreApplication::translate("Keb::KebItem", "Location choice"));
    locationText = new QLineEdit(sub);
    locationText->setObjectName(QStringLiteral("restore_location_text"));
    locationText->setAccessibleName(QCoreApplication::translate("Keb::KebItem", "Location"));
    locationRow->addWidget(locationChoice);
    locationRow->addWidget(locationText);
    form->addRow(locationLabel, locationRow);

    link = new QCheckBox(
        QCoreApplication::translate("Keb::KebItem", "Link partially restored clips to original master clips"), sub);
    link->setObjectName(QStringLiteral("link_to_source"));
    form->addRow(link);
    detailsLayout->addWidget(sub);
    outer->addWidget(details);
}

// Adds the spaces a job can be restored to: of the one accepted type, writable and with status 0.
// Each entry shows the name, which is what the job stores, and carries the UUID as text, which is
// what lookups use. Entries are appended, so the list has to be empty beforehand.
void KebItem::KebItemPrivate::initRestoreTargets()
{
    spaces = Storage::Server::instance()->mediaSpaces();
    for (const Qorm::MediaSpaceData &space : qAsConst(spaces)) {
        if (space.type() == Qorm::SpaceTypeVelmorant && !space.isReadOnly() && space.status() == 0)
            target->addItem(space.name(), space.mediaSpaceUUID().toString());
    }
}

void KebItem::KebItemPrivate::onMediaSpacesChanged()
{
    // Only an empty list is filled. Once there are entries, later changes leave the list and the
    // user's selection as they are.
    if (target->count() > 0)
        return;
    initRestoreTargets();
    // showJob() gave up while there were no targets, so a job set earlier is shown now.
    showJob();
}

void KebItem::KebItemPrivate::onSettingsClicked(bool checked)
{
    // A click has already toggled the button, so this only confirms its state; the frame's
    // visibility follows the same value.
    settings->setChecked(checked);
    details->setVisible(checked);
    emit item->headerClicked();
}

// Runs for each change the user types. The name goes to the job with false as the second argument;
// true follows once editing is finished.
void KebItem::KebItemPrivate::onJobNameEdited(const QString &text)
{
    if (updating || !job)
        return;
    nameEditing = true;
    job->setName(text, false);
    nameEditing = false;
}

void KebItem::KebItemPrivate::onJobNameEditingFinished()
{
    // Leaving the field also ends editing, and so can hiding it; a field that is not visible
    // stores nothing.
    if (updating || !job || !name->isVisible())
        return;
    const QString trimmed = name->text().trimmed();
    nameEditing = true;
    // Typing has already given the job this text, so setting it again would be no change when
    // there is nothing to trim. Clearing it first makes the next call a real change for any name
    // that is not empty.
    job->setName(QString(), false);
    job->setName(trimmed, true);
    nameEditing = false;
}

void KebItem::KebItemPrivate::warn(const QString &text)
{
    ModalCalls::warning(modal, nullptr, QCoreApplication::translate("Keb::KebItem", "Keb Restore"), text);
}

void KebItem::KebItemPrivate::onStartKebJob()
{
    if (!job)
        return;
    // The choices are remembered before the checks, so they are kept even when the start is
    // refused below.
    Settings::instance()->setValue(linkToMasterKey, job->linkToSource());
    Settings::instance()->setValue(preferredSpaceKey, job->restoreTargetSpace());
    // Every entry becomes a restore item when the job is sent, so the checks need no answer;
    // start() sends the job itself before it starts it.
    if (job->size() == 0) {
        job->update();
        warn(QCoreApplication::translate("Keb::KebItem", "There are no files that can be restored."));
        return;
    }
    if (job->restoreTargetSpace().isEmpty()) {
        job->update();
        warn(QCoreApplication::translate("Keb::KebItem", "No restore target has been chosen."));
        return;
    }
    job->start();
}

// A null time stands for "now". showJob() reads it back the same way and ticks the box when the
// job's time is null. Otherwise the two fields are joined as local time.
QDateTime KebItem::KebItemPrivate::restoreTime() const
{
    if (now->isChecked())
        return QDateTime();
    return QDateTime(date->date(), time->time(), Qt::LocalTime);
}

// Serves both the date and the time field; a change in either one stores the two together.
void KebItem::KebItemPrivate::onDateTimeChanged()
{
    if (updating || !job || !job->canUpdate())
        return;
    job->setRestoreAt(restoreTime(), true);
}

void KebItem::KebItemPrivate::onRestoreNowChanged(int state)
{
    if (updating || !job)
        return;
    // Unticking "Now" opens the fields, and the date and time they hold at that moment become the
    // job's restore time at once.
    date->setEnabled(state != Qt::Checked);
    time->setEnabled(state != Qt::Checked);
    job->setRestoreAt(restoreTime(), true);
}

void KebItem::KebItemPrivate::onLinkToSourceChanged(int)
{
    if (updating || !job || !job->canUpdate())
        return;
    job->setLinkToSource(link->isChecked(), true);
}

void KebItem::KebItemPrivate::onJobNameChanged(const QString &text)
{
    // setText() would move the cursor to the end, so the echo of the user's own typing is ignored.
    // Names set elsewhere are shown; setText() emits no textEdited(), so they do not come back as
    // edits.
    if (nameEditing)
        return;
    name->setText(text);
}

// Shows the state as the text of the progress bar and opens or closes the fields to match.
// showJob() calls it too, because the job signals only changes and not the state it is already in.
void KebItem::KebItemPrivate::onJobStateChanged(JobState state)
{
    QString text;
    switch (state) {
    case JobStateConfigured:
    case JobStatePending:
        text = QCoreApplication::translate("Keb::KebItem", "Queued");
        break;
    case JobStateInProgress:
        text = QCoreApplication::translate("Keb::KebItem", "In Progress");
        break;
    case JobStateComplete:
        text = QCoreApplication::translate("Keb::KebItem", "Complete");
        break;
    case JobStateFailed:
        text = QCoreApplication::translate("Keb::KebItem", "Failed");
        break;
    // Any other state leaves the text empty, and the bar then shows no words.
    default:
        break;
    }
    progress->setFormat(text);
    // Without a job nothing can be edited.
    const bool editable = job && job->canUpdate();
    for (QWidget *widget : {static_cast<QWidget *>(start), static_cast<QWidget *>(name), static_cast<QWidget *>(now),
             static_cast<QWidget *>(target), static_cast<QWidget *>(link)})
        widget->setEnabled(editable);
    // These two need both conditions: an editable job and a time other than "Now".
    date->setEnabled(editable && !now->isChecked());
    time->setEnabled(editable && !now->isChecked());
    onJobProgressChanged();
}

void KebItem::KebItemPrivate::onJobProgressChanged()
{
    // The bar counts in percent. A range of 0 to 0 would turn it into a busy indicator, so the
    // range is fixed even when there is nothing to count.
    progress->setRange(0, 100);
    // With nothing to count the bar stands at 0, and the tooltip of an earlier job is cleared.
    if (!job || job->total() <= 0) {
        progress->setValue(0);
        progress->setToolTip(QString());
        return;
    }
    progress->setValue(job->progress());
    QString tip
        = QCoreApplication::translate("Keb::KebItem", "Restored %1 of %2.").arg(job->restored()).arg(job->total());
    const int failed = job->failed();
    if (failed > 0)
        tip += QCoreApplication::translate("Keb::KebItem", "%1 failed.").arg(failed);
    const QStringList errors = job->errors();
    if (!errors.isEmpty()) {
        tip += errors.size() == 1 ? QCoreApplication::translate("Keb::KebItem", "  Error: ")
                                  : QCoreApplication::translate("Keb::KebItem", "  Errors: ");
        tip += errors.join(QStringLiteral(", "));
    }
    // The errors are the restore server's words: shown as written.
    progress->setToolTip(RichText::fromPlain(tip));
}

// Finds the space behind the selected target by UUID. With no selection, or a UUID that is not in
// the list, it returns a default-constructed space, so callers get a value in every case and have
// no null to test for.
Qorm::MediaSpaceData KebItem::KebItemPrivate::restoreTargetMediaSpace() const
{
    // Without a selection the data is empty, and a text that is no UUID gives a null QUuid.
    const QUuid uuid(target->currentData(Qt::UserRole).toString());
    if (target->currentIndex() < 0 || uuid.isNull())
        return Qorm::MediaSpaceData();
    for (const Qorm::MediaSpaceData &space : spaces) {
        if (space.mediaSpaceUUID() == uuid)
            return space;
    }
    return Qorm::MediaSpaceData();
}

int KebItem::KebItemPrivate::restoreLocationChoice() const
{
    // A space that offers no MXF directory leaves only the free choice, whatever the combo box
    // holds; the box is hidden in that case.
    if (!Locations::offersMxfDirectory(restoreTargetMediaSpace()))
        return Locations::ChoiceOther;
    return locationChoice->currentIndex() < 0 ? 0 : locationChoice->currentData(Qt::UserRole).toInt();
}

// Rebuilds the choices for the selected target, as the MXF entry's text depends on the space and
// on the user and computer names. That entry goes in first when it is offered, and a combo box
// selects the first entry added to an empty list, so it becomes the default.
void KebItem::KebItemPrivate::initRestoreLocationChoices()
{
    const Qorm::MediaSpaceData space = restoreTargetMediaSpace();
    locationChoice->clear();
    if (Locations::offersMxfDirectory(space))
        locationChoice->addItem(Locations::mxfDirectoryText(space, names()), int(Locations::ChoiceMxf));
    locationChoice->addItem(QCoreApplication::translate("Keb::KebItem", "Other"), int(Locations::ChoiceOther));
}

// Builds the full location from the choice, the text field and the target together, so all three
// must be up to date before the call.
QString KebItem::KebItemPrivate::restoreLocation() const
{
    return Locations::restoreLocation(
        restoreLocationChoice(), locationText->text(), restoreTargetMediaSpace(), names());
}

// Runs when the user picks a target. The job gets the new space first, then the location is worked
// out anew for it, since choices and prefixes belong to a space.
void KebItem::KebItemPrivate::onRestoreTargetChanged(int)
{
    qCDebug(lcLibrary) << "onRestoreTargetChanged";
    if (updating || !job)
        return;
    job->setRestoreTargetSpace(target->currentText(), true);
    // Emptied first, so that text entered for the previous space is not carried into the new
    // location.
    locationText->clear();
    initRestoreLocationChoices();
    locationChoice->setVisible(Locations::offersMxfDirectory(restoreTargetMediaSpace()));
    // The rebuilt list has a new selection but emits no activated() for it, so the handler is
    // called directly; it fills the field and stores the location in the job.
    onRestoreLocationChoiceChanged(locationChoice->currentIndex());
}

void KebItem::KebItemPrivate::onRestoreLocationChoiceChanged(int index)
{
    qCDebug(lcLibrary) << "onRestoreLocationChoiceChanged" << index;
    const int choice = restoreLocationChoice();
    // Free text can be edited; the MXF directory is derived and only displayed.
    if (choice == Locations::ChoiceOther)
        locationText->setReadOnly(false);
    else if (choice == Locations::ChoiceMxf)
        locationText->setReadOnly(true);
    // Read before setText() below, because the location is worked out from what the field still
    // holds.
    const QString location = restoreLocation();
    // The field shows the location without the prefix of its space, while the job receives it in
    // full.
    locationText->setText(Locations::stripPrefixForSpaceType(location, restoreTargetMediaSpace(), names()));
    if (job)
        job->setRestoreTargetLocation(location, true);
}

void KebItem::KebItemPrivate::onRestoreLocationTextEdited(const QString &text)
{
    qCDebug(lcLibrary) << "onRestoreLocationTextEdited:" << text;
    const QString tidied = Locations::tidyUserLocationForSpace(text, restoreTargetMediaSpace());
    // Written back only when tidying changed something, since setText() moves the cursor to the
    // end. It emits no textEdited(), so this handler does not call itself.
    if (tidied != text)
        locationText->setText(tidied);
    // Comes after the field has been tidied, as restoreLocation() reads the field and not the text
    // passed in.
    if (job)
        job->setRestoreTargetLocation(restoreLocation(), true);
}

// Shows the job's location for the selected target. It uses the job without a check, so it may be
// called only with a job set and the target already selected, as showJob() does.
void KebItem::KebItemPrivate::showLocation()
{
    const Qorm::MediaSpaceData space = restoreTargetMediaSpace();
    initRestoreLocationChoices();
    const QString stored = job->restoreTargetLocation();
    const int choice = Locations::choiceForLocation(stored, space, names());
    const int index = locationChoice->findData(choice, Qt::UserRole, Qt::MatchExactly);
    // When the matching choice is not on offer, findData() gives -1 and the rebuilt list keeps its
    // default.
    if (index >= 0)
        locationChoice->setCurrentIndex(index);
    locationChoice->setVisible(Locations::offersMxfDirectory(space));
    // Asks for the choice now in effect rather than the one looked up above, as the two differ
    // when that one was not in the list.
    locationText->setReadOnly(restoreLocationChoice() == Locations::ChoiceMxf);
    if (!stored.isEmpty()) {
        // Shown as stored: a location made for another user (or by another rule) stays the job's.
        const QString shown = Locations::stripPrefixForSpaceType(stored, space, names());
        // If stripping the prefix leaves nothing, the whole stored location is shown instead of an
        // empty field.
        locationText->setText(shown.isEmpty() ? stored : shown);
        return;
    }
    // A new job takes the location it is shown with.
    const QString location = restoreLocation();
    locationText->setText(Locations::stripPrefixForSpaceType(location, space, names()));
    job->setRestoreTargetLocation(location, true);
}

void KebItem::KebItemPrivate::showJob()
{
    // Without targets there is nothing to select, and a job without a target would be given an
    // empty one. onMediaSpacesChanged() calls again once the list is filled.
    if (target->count() == 0)
        return;
    // Stays set until the form is complete. A return added in between would leave it set, and the
    // handlers would then ignore the user's edits.
    updating = true;
    if (job) {
        name->setText(job->name());
        // A job whose ID is still -1 has only its name shown; its settings are neither read nor
        // filled with defaults.
        if (job->jobID() != -1) {
            const QDateTime at = job->restoreAt();
            now->setChecked(at.isNull());
            // For a "Now" job the fields show the current time, which gives a sensible starting
            // point if the box is unticked later.
            const QDateTime shown = at.isNull() ? QDateTime::currentDateTime() : at.toLocalTime();
            time->setTime(shown.time());
            date->setDate(shown.date());
            link->setChecked(job->linkToSource());
            const int index = target->findText(job->restoreTargetSpace(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            // If the stored name is not in the list, findText() gives -1 and the first entry is
            // shown.
            target->setCurrentIndex(index >= 0 ? index : 0);
            // A job with no target takes the one shown; one whose target has gone keeps it, so
            // showing it changes nothing the server holds.
            if (index < 0 && job->restoreTargetSpace().isEmpty())
                job->setRestoreTargetSpace(target->currentText(), true);
            // Has to follow the target selection, as the choices and the prefix come from the
            // selected space.
            showLocation();
            // The handler of the "Now" box returned early while updating was set, so this call is
            // what enables or disables the date and time fields. It reads the box, which is
            // already set by now.
            onJobStateChanged(job->state());
            onJobProgressChanged();
        }
    }
    updating = false;
}

// Builds the widgets, fills in the starting values and only then connects the handlers, so that
// none of this setup reaches them. The user and computer names are read once here and used for
// each location afterwards.
KebItem::KebItem(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KebItemPrivate(this))
{
    d->build();
    d->progress->setMinimum(0);
    QPalette palette = d->progress->palette();
    // Set for all three groups, so the text keeps its colour when the window is inactive or the
    // bar is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, QColor(119, 119, 139));
    d->progress->setPalette(palette);
    d->target->clear();
    d->userName = User::current().userName();
    d->computerName = Locations::computerName(SystemInfo::instance()->computerName());
    d->initRestoreTargets();
    d->time->setTime(QTime::currentTime());
    d->date->setDate(QDate::currentDate());

    // The lambdas hold this pointer, and d is also their context object, so the connections are
    // gone before the pointer could be used after its deletion.
    KebItemPrivate *p = d;
    connect(d->header, &KebItemHeader::clicked, this, &KebItem::headerClicked);
    // textEdited() reports only what the user types, not setText(), so a name shown by code is not
    // taken for an edit.
    connect(d->name, &QLineEdit::textEdited, d, [p](const QString &text) { p->onJobNameEdited(text); });
    connect(d->name, &QLineEdit::editingFinished, d, [p] { p->onJobNameEditingFinished(); });
    connect(d->date, &QDateTimeEdit::dateTimeChanged, d, [p] { p->onDateTimeChanged(); });
    connect(d->time, &QDateTimeEdit::dateTimeChanged, d, [p] { p->onDateTimeChanged(); });
    connect(d->now, &QCheckBox::stateChanged, d, [p](int state) { p->onRestoreNowChanged(state); });
    // activated() is emitted only when the user picks an entry. Filling the list or calling
    // setCurrentIndex() stays silent, which showJob() and showLocation() depend on.
    connect(
        d->target, QOverload<int>::of(&QComboBox::activated), d, [p](int index) { p->onRestoreTargetChanged(index); });
    connect(d->locationChoice, QOverload<int>::of(&QComboBox::activated), d,
        [p](int index) { p->onRestoreLocationChoiceChanged(index); });
    connect(
        d->locationText, &QLineEdit::textEdited, d, [p](const QString &text) { p->onRestoreLocationTextEdited(text); });
    connect(d->start, &QAbstractButton::clicked, d, [p] { p->onStartKebJob(); });
    connect(d->settings, &QAbstractButton::clicked, d, [p](bool checked) { p->onSettingsClicked(checked); });
    // Unlike activated(), stateChanged() also follows setChecked(), so its handlers rely on the
    // updating flag.
    connect(d->link, &QCheckBox::stateChanged, d, [p](int state) { p->onLinkToSourceChanged(state); });
    setCurrent(false);
    // The server may have no media spaces yet when the item is created; this connection fills the
    // target list later.
    connect(Storage::Server::instance(), &Storage::Server::mediaSpacesChanged, d, [p] { p->onMediaSpacesChanged(); });
}

KebItem::~KebItem() = default;

// Replaces the shown job; a null pointer just detaches the old one. The old connections are cut
// first, since otherwise the previous job would go on writing its name, state and progress into
// this form, and setting the same job twice would connect it twice.
void KebItem::setJob(const KebJobPtr &job)
{
    if (d->job) {
        for (const QMetaObject::Connection &connection : d->jobConnections)
            disconnect(connection);
    }
    d->job = job;
    if (job) {
        KebItemPrivate *p = d;
        d->jobConnections[0]
            = connect(job.data(), &KebJob::nameChanged, d, [p](const QString &name) { p->onJobNameChanged(name); });
        d->jobConnections[1]
            = connect(job.data(), &KebJob::stateChanged, d, [p](JobState state) { p->onJobStateChanged(state); });
        d->jobConnections[2] = connect(job.data(), &KebJob::progressChanged, d, [p] { p->onJobProgressChanged(); });
    }
    // Comes after connecting, so changes that showing makes to the job, such as a first target,
    // are already signalled back to this item.
    d->showJob();
}

KebJobPtr KebItem::job() const
{
    return d->job;
}

// Marks the item as the current one through its icon and the "active" property of the header.
void KebItem::setCurrent(bool current)
{
    d->current = current;
    d->headerIcon->setPixmap(QPixmap(current ? QStringLiteral(":/keb/keb") : QStringLiteral(":/keb/keb_grey")));
    d->header->setProperty("active", current);
    // A style sheet of its own makes the frame take the page's rules again, [active] included.
    d->header->setStyleSheet(QStringLiteral("foo"));
    // Losing the mark folds the settings away and unchecks the button to match. Gaining it does
    // not open them; that is left to the settings button.
    if (!current) {
        d->settings->setChecked(false);
        d->details->hide();
    }
}

bool KebItem::isCurrent() const
{
    return d->current;
}

void KebItem::setModalCalls(ModalCalls *calls)
{
    // Only the pointer is stored and it is not deleted here, so the object has to live as long as
    // this item can show warnings.
    d->modal = calls;
}

} // namespace Keb
