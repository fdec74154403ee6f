/*
 * Hands every caller a reference to one shared function-local object.
 */
#include "model/assets/User.h"
#include "records/users/UserAndGroupData.h"

namespace User {

Qorm::UserData &current()
{
    static Qorm::UserData user;
    return user;
}

} // namespace User
