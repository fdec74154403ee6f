#pragma once

#include "records/users/UserAndGroupData.h"

#include <QDialog>

class ModalCalls;

// The details of one user: picture, user name, password and its confirmation, display name,
// e-mail and status message. Editing an existing user saves the changed fields through the
// metadata service on OK; collecting a new user (setAddingNew) only checks and keeps them for
// the caller. The dialog never holds the user's current password: the password fields show a
// placeholder, and only a field the user changed is a new password.
class UserDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    class UserDetailsDialogPrivate;

    explicit UserDetailsDialog(QWidget *parent = nullptr);
    ~UserDetailsDialog() override;

    void setUser(const Qorm::UserData &user);
    // Collects a new user, starting from the template when it names one.
    void setAddingNew(const Qorm::UserData &userTemplate);
    // The password fields may be edited; applies from the next setUser or setAddingNew.
    void allowEditPassword(bool allow);
    // The record with what was accepted; never the current password.
    Qorm::UserData user() const;

    // Warnings run through these calls, and the picture's file dialog; null for real ones.
    void setModalCalls(ModalCalls *calls);

    // What the password fields show for an existing user: a text no user types.
    static QString passwordPlaceholder();

public slots:
    // Checks and saves in the background, the dialog disabled meanwhile; closes only on
    // success.
    void accept() override;
    // Not while a save runs: its answer decides.
    void reject() override;

private:
    UserDetailsDialogPrivate *d;
};
