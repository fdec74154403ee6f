/*
 * Holds one user record that callers share and change by reference.
 */
#include "User.h"

namespace User {

Qorm::UserData &current()
{
    static Qorm::UserData user;
    return user;
}

} // namespace User
