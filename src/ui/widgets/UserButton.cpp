#include "ui/widgets/UserButton.h"

#include "services/metadata/QormAPI.h"
#include "ui/modal/ModalCalls.h"
#include "ui/widgets/UserDetailsDialog.h"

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

    UserButton *button;
    Qorm::UserData user;
    ModalCalls *calls = nullptr;

public slots:
    void onClicked();
};

QImage UserButton::UserButtonPrivate::picture()
{
    QImage image = user.thumbnail();
    if (image.isNull() && !user.thumbnailID().isEmpty()) {
        user.setThumbnail(QormAPI::getThumbnailImage(user.thumbnailID()));
        // Fetched, not edited: it must not go back to the service with the next save.
        user.clearDirty(Qorm::UserAndGroupThumbnail);
        image = user.thumbnail();
    }
    const QImage fallback = UserButton::defaultPicture();
    if (image.isNull())
        return fallback;
    if (image.width() > fallback.width() || image.height() > fallback.height())
        return image.scaled(fallback.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void UserButton::UserButtonPrivate::updateDisplay()
{
    const QString name = user.fullDisplayName();
    button->setText(name.isEmpty() ? user.userName() : name);
    const QImage image = picture();
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    // At its own size: an icon is drawn no larger than the icon size.
    if (!image.isNull())
        button->setIconSize(image.size());
}

void UserButton::UserButtonPrivate::onClicked()
{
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
    d->updateDisplay();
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
