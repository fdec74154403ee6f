#include "ui/widgets/UserButton.h"

#include "services/metadata/QormAPI.h"
#include "ui/modal/ModalCalls.h"
#include "ui/widgets/UserDetailsDialog.h"
#include "util/thread/BackgroundCall.h"

#include <QIcon>

class UserButton::UserButtonPrivate : public QObject
{
    Q_OBJECT
public:
    explicit UserButtonPrivate(UserButton *owner)
        : QObject(owner)
        , button(owner)
    {
    }

    void updateDisplay();
    QImage picture();
    void fetchPicture();

    UserButton *button;
    Qorm::UserData user;
    ModalCalls *calls = nullptr;
    // The thumbnail id being fetched; the default picture shows meanwhile.
    QString fetching;
    // Why the record could not be read; empty while it was read or is being read.
    QString unread;

public slots:
    void onClicked();
};

void UserButton::UserButtonPrivate::fetchPicture()
{
    const QString id = user.thumbnailID();
    if (id.isEmpty() || !user.thumbnail().isNull() || id == fetching)
        return;
    fetching = id;
    Thread::readPictureInBackground(
        this, [id] { return QormAPI::getThumbnailImage(id); },
        [this, id](const QImage &image) {
            if (fetching == id)
                fetching.clear();
            // Another user, or a picture of the user's own, came meanwhile.
            if (user.thumbnailID() != id || !user.thumbnail().isNull() || image.isNull())
                return;
            const bool wasDirty = user.isDirty(Qorm::UserAndGroupThumbnail);
            user.setThumbnail(image);
            // Fetched, not edited: it must not go back to the service with the next save.
            if (!wasDirty)
                user.clearDirty(Qorm::UserAndGroupThumbnail);
            updateDisplay();
        });
}

QImage UserButton::UserButtonPrivate::picture()
{
    const QImage image = user.thumbnail();
    const QImage fallback = UserButton::defaultPicture();
    if (image.isNull())
        return fallback;
    if (image.width() > fallback.width() || image.height() > fallback.height())
        return image.scaled(fallback.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void UserButton::UserButtonPrivate::updateDisplay()
{
    QString name = user.fullDisplayName();
    if (name.isEmpty())
        name = user.userName();
    // The user's own name: an "&" in it marks no shortcut.
    button->setText(name.replace(QLatin1Char('&'), QLatin1String("&&")));
    const QImage image = picture();
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    // At its own size: an icon is drawn no larger than the icon size.
    if (!image.isNull())
        button->setIconSize(image.size());
}

void UserButton::UserButtonPrivate::onClicked()
{
    if (!unread.isEmpty()) {
        emit button->readAgainRequested();
        return;
    }
    if (!user.isValid())
        return;
    UserDetailsDialog dialog;
    dialog.setModalCalls(calls);
    dialog.setUser(user);
    if (ModalCalls::orReal(calls)->exec(&dialog) == QDialog::Accepted) {
        user = dialog.user();
        updateDisplay();
    }
}

// The button

UserButton::UserButton(QWidget *parent)
    : QPushButton(parent)
    , d(new UserButtonPrivate(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, d, &UserButtonPrivate::onClicked);
}

UserButton::~UserButton() = default;

void UserButton::setUser(const Qorm::UserData &user)
{
    d->user = user;
    d->unread.clear();
    setToolTip(QString());
    setAccessibleDescription(QString());
    d->updateDisplay();
    d->fetchPicture();
}

void UserButton::setUnread(const QString &reason)
{
    d->unread = reason.isEmpty() ? tr("no reason given") : reason;
    const QString text = tr("Your user record could not be read (%1), so your details cannot be shown. "
                            "Click to read it again.")
                             .arg(d->unread);
    // Rich text of escaped words: the reason shows as written, never as markup.
    setToolTip(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
    setAccessibleDescription(text);
    setEnabled(true);
}

bool UserButton::isUnread() const
{
    return !d->unread.isEmpty();
}

void UserButton::setReading()
{
    d->unread.clear();
    const QString text = tr("Reading your user record...");
    setToolTip(text);
    setAccessibleDescription(text);
    setEnabled(false);
}

Qorm::UserData UserButton::user() const
{
    return d->user;
}

void UserButton::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

QImage UserButton::defaultPicture()
{
    static const QImage picture(QStringLiteral(":/users/user_small"));
    return picture;
}

#include "UserButton.moc"
