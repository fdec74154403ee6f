#pragma once

#include "util/http/Credentials.h"

namespace Qorm {
namespace AMQP {

// The broker login the bus starts with: the settings "amqp-user" and "amqp-password",
// by default "qorm" with the deployment's standard password.
Credentials defaultLogin();

} // namespace AMQP
} // namespace Qorm
