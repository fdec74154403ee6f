#pragma once

namespace Qorm {
class UserData;
}

namespace User {

// The logged-in user, created empty on first use and kept until the process ends. The
// start-up and the login fill it before other threads read it.
Qorm::UserData &current();

} // namespace User
