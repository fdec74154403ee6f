#pragma once

#include "records/users/UserAndGroupData.h"

namespace User {

// The record of the logged-in user, created empty on first use and kept until the process
// ends; the start-up and the login fill it.
Qorm::UserData &current();

} // namespace User
