#pragma once

#include "services/rpc/Exception.h"

#include <QString>

// The exceptions the ingest server's objects raise, shared by all five ingest stubs. Each is a
// class of its own: LoginException here is not the admin interface's, and a handler for one does
// not catch the other.
namespace iingest {

QRPC_INTERFACE_EXCEPTION(ControlException)
QRPC_INTERFACE_EXCEPTION(ModuleException)
QRPC_INTERFACE_EXCEPTION(PluginException)
QRPC_INTERFACE_EXCEPTION(ConfigurationException)
QRPC_INTERFACE_EXCEPTION(ConnectionException)
QRPC_INTERFACE_EXCEPTION(DirectoryListingException)
QRPC_INTERFACE_EXCEPTION(DirectoryCreationException)
QRPC_INTERFACE_EXCEPTION(MountException)
QRPC_INTERFACE_EXCEPTION(SourceException)
QRPC_INTERFACE_EXCEPTION(LoginException)

// Throws the exception a reply of an ingest object names, whatever method it answers: one of the
// ten above, a transport exception, or QRPC::UnknownExceptionException after a warning.
[[noreturn]] void exceptionFactory(const QString &typeName, const QString &message);

} // namespace iingest
