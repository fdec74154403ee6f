#pragma once

#include "records/users/UserAndGroupData.h"

#include <QPushButton>

class ModalCalls;

// The button that shows a user by name and picture and opens the user's details when clicked.
class UserButton : public QPushButton
{
    Q_OBJECT
public:
    class UserButtonPrivate;

    explicit UserButton(QWidget *parent = nullptr);
    ~UserButton() override;

    // Fetches the user's picture in the background when the record has only its id, showing the
    // default one until it has come; the fetched picture does not count as a change of the
    // record.
    void setUser(const Qorm::UserData &user);
    Qorm::UserData user() const;

    // The user's record could not be read (the reason, for people): the button keeps the name
    // it shows, says why it opens nothing, and a click asks for the record again
    // (readAgainRequested) instead of opening the details. The next setUser() ends this.
    void setUnread(const QString &reason);
    bool isUnread() const;
    // The record is being read: the button keeps its name, waits and says so.
    void setReading();

signals:
    void readAgainRequested();

public:
    // The details dialog runs through these calls (and its warnings and file dialog); null for
    // real ones.
    void setModalCalls(ModalCalls *calls);

    // The picture shown for a user without one, and the largest picture shown.
    static QImage defaultPicture();

private:
    UserButtonPrivate *d;
};
