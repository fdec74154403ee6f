#pragma once

#include "ui/sessions/AdminServer.h"

namespace Qorm {

// The outcome of a login, as the admin session, the login dialogs and start-up share it.
enum LoginResult : int {
    LoginDone = Admin::LoginDone,
    LoginNoConnection = Admin::LoginNoConnection,
    LoginBadUser = Admin::LoginBadUser,
    LoginBadPassword = Admin::LoginBadPassword,
    LoginNoDatabase = Admin::LoginNoDatabase,
    LoginNoVelmorant = Admin::LoginNoVelmorant,
    // The client's release does not fit the admin server's.
    LoginVersionMismatch = 7,
    LoginFailed = Admin::LoginFailed,
    // The user followed the offer of a newer client.
    LoginDownload = 9,
    // The check goes on without waiting; the dialog hears its end through finishValidation().
    LoginPending = 10,
};

} // namespace Qorm
