/*
 * Reads the broker login from the settings, after making sure that both keys have a fallback value
 * to return.
 */
#include "services/amqp/DefaultLogin.h"

#include "util/settings/Settings.h"

#include <mutex>

namespace Qorm {
namespace AMQP {

namespace {

const Settings::Key &userKey()
{
    static const Settings::Key key("amqp-user", Settings::Key::Reset);
    return key;
}

const Settings::Key &passwordKey()
{
    static const Settings::Key key("amqp-password", Settings::Key::Reset);
    return key;
}

void registerDefaults()
{
    static std::once_flag once;
    // Runs once per process, however many threads ask for the login; a concurrent caller waits
    // here until both defaults are registered, so none reads the settings too early.
    std::call_once(once, [] {
        Settings::addDefaultValue(userKey(), QStringLiteral("qorm"));
        Settings::addDefaultValue(passwordKey(), QStringLiteral("quenzimlod"), Settings::Base64);
    });
}

} // namespace

Credentials defaultLogin()
{
    registerDefaults();
    Settings *settings = Settings::instance();
    return Credentials(settings->value(userKey()).toString(), settings->value(passwordKey()).toString());
}

} // namespace AMQP
} // namespace Qorm
