#include "ui/widgets/UserDetailsDialog.h"

#include "LibraryLogging.h"

#include "services/metadata/QormAPI.h"
#include "ui/modal/ModalCalls.h"
#include "ui/widgets/ImageLabel.h"
#include "util/images/UtilImage.h"
#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("UserDetailsDialog", text);
}

} // namespace

class UserDetailsDialog::UserDetailsDialogPrivate : public QObject
{
public:
    explicit UserDetailsDialogPrivate(UserDetailsDialog *owner);

    QLineEdit *addRow(const char *labelName, const char *labelText, const char *editName, const char *accessibleName,
        QLineEdit::EchoMode echo);
    void fill(const Qorm::UserData &user);
    void applyFieldStates();
    // The user's answer to a refusal: the dialog stays open with what was typed.
    void warn(const QString &text);
    void fetchPicture(const QString &thumbnailID);
    // While the save runs the fields and buttons are disabled.
    void setSaving(bool saving);
    void saved(bool ok, const Qorm::UserData &sent, const QString &reason, const QString &error);

    UserDetailsDialog *dialog;
    ImageLabel *thumbnail = nullptr;
    QFormLayout *formLayout = nullptr;
    QLineEdit *userName = nullptr;
    QLineEdit *password = nullptr;
    QLineEdit *confirm = nullptr;
    QLineEdit *displayName = nullptr;
    QLineEdit *email = nullptr;
    QLineEdit *status = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    Qorm::UserData user;
    bool addingNew = false;
    bool editPassword = false;
    ModalCalls *calls = nullptr;
    bool saving = false;
    // Counts fills, so that a picture fetched for an earlier record is not shown.
    int fillSerial = 0;
};

UserDetailsDialog::UserDetailsDialogPrivate::UserDetailsDialogPrivate(UserDetailsDialog *owner)
    : QObject(owner)
    , dialog(owner)
{
    dialog->setObjectName(QStringLiteral("UserDetailsDialog"));
    dialog->resize(290, 300);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    auto *verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    thumbnail = new ImageLabel(dialog);
    thumbnail->setObjectName(QStringLiteral("label_thumbnail"));
    thumbnail->setMinimumSize(QSize(120, 120));
    thumbnail->setAlignment(Qt::AlignCenter);
    thumbnail->setWordWrap(true);
    thumbnail->setText(translated("(drop image here or click to set)"));
    thumbnail->setAccessibleName(translated("Picture"));
    horizontalLayout->addWidget(thumbnail);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    formLayout = new QFormLayout;
    formLayout->setObjectName(QStringLiteral("formLayout"));
    verticalLayout->addLayout(formLayout);
    userName = addRow("label_userName", QT_TRANSLATE_NOOP("UserDetailsDialog", "User name:"), "lineEdit_userName",
        QT_TRANSLATE_NOOP("UserDetailsDialog", "User name"), QLineEdit::Normal);
    password = addRow("label_password", QT_TRANSLATE_NOOP("UserDetailsDialog", "Password:"), "lineEdit_password",
        QT_TRANSLATE_NOOP("UserDetailsDialog", "Password"), QLineEdit::Password);
    confirm = addRow("label_confirm", QT_TRANSLATE_NOOP("UserDetailsDialog", "Confirm:"), "lineEdit_confirm_password",
        QT_TRANSLATE_NOOP("UserDetailsDialog", "Confirm password"), QLineEdit::Password);
    displayName = addRow("label_display_name", QT_TRANSLATE_NOOP("UserDetailsDialog", "Display name:"),
        "lineEdit_displayName", QT_TRANSLATE_NOOP("UserDetailsDialog", "Display name"), QLineEdit::Normal);
    email = addRow("label_email", QT_TRANSLATE_NOOP("UserDetailsDialog", "Email:"), "lineEdit_email",
        QT_TRANSLATE_NOOP("UserDetailsDialog", "Email"), QLineEdit::Normal);
    status = addRow("label_status", QT_TRANSLATE_NOOP("UserDetailsDialog", "Status:"), "lineEdit_status",
        QT_TRANSLATE_NOOP("UserDetailsDialog", "Status"), QLineEdit::Normal);
    // A password never holds white space, in either mode.
    const QRegExp noSpace(QStringLiteral("[\\S]*"), Qt::CaseSensitive, QRegExp::RegExp);
    password->setValidator(new QRegExpValidator(noSpace, password));
    confirm->setValidator(new QRegExpValidator(noSpace, confirm));

    verticalLayout->addItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Expanding));
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Nothing is saved without the picture the user gave: OK waits while it is read.
    connect(thumbnail, &ImageLabel::readingChanged, buttonBox,
        [this](bool reading) { buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!reading); });

    dialog->setWindowTitle(UserDetailsDialog::tr("User Details"));
}

QLineEdit *UserDetailsDialog::UserDetailsDialogPrivate::addRow(const char *labelName, const char *labelText,
    const char *editName, const char *accessibleName, QLineEdit::EchoMode echo)
{
    auto *label = new QLabel(translated(labelText), dialog);
    label->setObjectName(QLatin1String(labelName));
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(QLatin1String(editName));
    edit->setEchoMode(echo);
    edit->setAccessibleName(translated(accessibleName));
    label->setBuddy(edit);
    formLayout->addRow(label, edit);
    return edit;
}

void UserDetailsDialog::UserDetailsDialogPrivate::fill(const Qorm::UserData &given)
{
    user = given;
    // The current password stays with the caller: the record sent back carries only a new one.
    const bool passwordMarked = user.isDirty(Qorm::UserPassword);
    user.setPassword(QString());
    if (!passwordMarked)
        user.clearDirty(Qorm::UserPassword);
    userName->setText(user.userName());
    displayName->setText(user.fullDisplayName());
    email->setText(user.email());
    status->setText(user.statusMessage());
    password->setText(passwordPlaceholder());
    confirm->setText(passwordPlaceholder());
    // The caller's copy may hold the picture already (the user button fetched it).
    ++fillSerial;
    const QImage picture = user.thumbnail();
    if (!picture.isNull())
        thumbnail->setImage(QPixmap::fromImage(picture));
    else if (!user.thumbnailID().isEmpty())
        fetchPicture(user.thumbnailID());
}

// The label keeps its text until the picture has come.
void UserDetailsDialog::UserDetailsDialogPrivate::fetchPicture(const QString &thumbnailID)
{
    const int serial = fillSerial;
    Thread::runInBackground(
        this, [thumbnailID] { return QormAPI::getThumbnailImage(thumbnailID); },
        [this, serial](const QImage &picture) {
            if (serial == fillSerial && !picture.isNull() && thumbnail->image().isNull())
                thumbnail->setImage(QPixmap::fromImage(picture));
        });
}

void UserDetailsDialog::UserDetailsDialogPrivate::setSaving(bool on)
{
    saving = on;
    for (QWidget *each : {static_cast<QWidget *>(thumbnail), static_cast<QWidget *>(displayName),
             static_cast<QWidget *>(email), static_cast<QWidget *>(status), static_cast<QWidget *>(buttonBox)})
        each->setEnabled(!on);
    if (on) {
        userName->setEnabled(false);
        password->setEnabled(false);
        confirm->setEnabled(false);
    } else {
        applyFieldStates();
    }
}

void UserDetailsDialog::UserDetailsDialogPrivate::saved(
    bool ok, const Qorm::UserData &sent, const QString &reason, const QString &error)
{
    setSaving(false);
    // The record as the client left it (a new picture's id included), as after a save here.
    user = sent;
    if (!ok) {
        qCWarning(lcLibrary) << "UserDetailsDialog: the user's details were not saved:" << error;
        warn(UserDetailsDialog::tr("The user details could not be saved.") + QLatin1Char('\n') + reason);
        return;
    }
    dialog->QDialog::accept();
}

void UserDetailsDialog::UserDetailsDialogPrivate::applyFieldStates()
{
    userName->setEnabled(addingNew);
    password->setEnabled(editPassword);
    confirm->setEnabled(editPassword);
}

void UserDetailsDialog::UserDetailsDialogPrivate::warn(const QString &text)
{
    ModalCalls::warning(calls, dialog, UserDetailsDialog::tr("QORM Control"), text, QMessageBox::Ok);
}

// The dialog

UserDetailsDialog::UserDetailsDialog(QWidget *parent)
    : QDialog(parent)
    , d(new UserDetailsDialogPrivate(this))
{
}

UserDetailsDialog::~UserDetailsDialog() = default;

QString UserDetailsDialog::passwordPlaceholder()
{
    // Eight bullets and a word joiner: no keyboard types them. No white space, so that the user
    // can edit it away key by key within the fields' validator.
    return QString(8, QChar(0x2022)) + QChar(0x2060);
}

void UserDetailsDialog::setUser(const Qorm::UserData &user)
{
    d->fill(user);
    d->applyFieldStates();
}

void UserDetailsDialog::setAddingNew(const Qorm::UserData &userTemplate)
{
    d->addingNew = true;
    d->editPassword = true;
    d->user = Qorm::UserData();
    setWindowTitle(tr("New User Details"));
    const QRegExp name(QStringLiteral("[A-Za-z_0-9]*"), Qt::CaseSensitive, QRegExp::RegExp);
    d->userName->setValidator(new QRegExpValidator(name, d->userName));
    if (!userTemplate.userName().isEmpty()) {
        d->fill(userTemplate);
        // A new user never starts with the placeholder as password.
        d->password->clear();
        d->confirm->clear();
    }
    d->applyFieldStates();
}

void UserDetailsDialog::allowEditPassword(bool allow)
{
    d->editPassword = allow;
}

Qorm::UserData UserDetailsDialog::user() const
{
    return d->user;
}

void UserDetailsDialog::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
    d->thumbnail->setModalCalls(calls);
}

void UserDetailsDialog::reject()
{
    if (!d->saving)
        QDialog::reject();
}

void UserDetailsDialog::accept()
{
    if (d->saving || d->thumbnail->isReading())
        return;
    // Passwords are taken as typed: white space cannot be typed, and trimming would change one.
    const QString password = d->password->text();
    const QString confirmation = d->confirm->text();
    const QString placeholder = passwordPlaceholder();
    const bool passwordTyped = password != placeholder || confirmation != placeholder;
    const QString userName = d->userName->text().trimmed();

    if (d->addingNew) {
        QStringList errors;
        if (userName.isEmpty())
            errors << tr("You must supply a user name");
        if (password != confirmation)
            errors << tr("Passwords do not match");
        if (!errors.isEmpty()) {
            d->warn(errors.join(QLatin1Char('\n')));
            return;
        }
    } else if (d->editPassword && passwordTyped && password != confirmation) {
        // Nothing is saved: the other changes would go without the password the user meant.
        d->warn(tr("Passwords do not match"));
        return;
    }

    const QPixmap picture = d->thumbnail->newImage();
    if (!picture.isNull())
        d->user.setThumbnail(UtilImage::makeThumbnailLarge(picture.toImage()));
    d->user.setUserName(userName);
    d->user.setDisplayName(d->displayName->text().trimmed());
    d->user.setEmail(d->email->text().trimmed());
    d->user.setStatusMessage(d->status->text().trimmed());
    if (d->editPassword && (d->addingNew || passwordTyped))
        d->user.setPassword(password);

    if (d->addingNew) {
        // The caller creates the user from user().
        QDialog::accept();
        return;
    }
    if (!d->user.isDirty()) {
        QDialog::accept();
        return;
    }
    // Saved in the background (a new picture first, then the record); the dialog closes when
    // the service has taken it, and stays open with what was typed when it refuses.
    struct Outcome
    {
        bool ok = false;
        Qorm::UserData user;
        QString reason;
        QString error;
    };
    d->setSaving(true);
    const Qorm::UserData toSave = d->user;
    Thread::runInBackground(
        d,
        [toSave] {
            Outcome outcome;
            Metadata::JSONClient *client = QormAPI::client();
            outcome.user = toSave;
            outcome.ok = client->updateUser(outcome.user);
            if (!outcome.ok) {
                // The client's error is the calling thread's.
                outcome.reason = client->getErrorResponseError();
                if (outcome.reason.isEmpty())
                    outcome.reason = client->getError();
                outcome.error = client->getError();
            }
            return outcome;
        },
        [this](const Outcome &outcome) { d->saved(outcome.ok, outcome.user, outcome.reason, outcome.error); });
}
