#pragma once

#include <QString>

// The one rule for names that hold secrets, whatever names them: JSON keys of bodies and
// records, settings keys, header names, the segments of a request path. The log masking, the
// settings dump, the settings file (which keeps such values encoded) and the credentials
// records all ask it, so a secret hidden in one place is hidden in all.
namespace Util {

// Whether a value under this name must never be shown or logged. Case and the separators "-",
// "_", "." and " " do not count: "Set-Cookie", "X-Api-Key", "aws_access_key" and "dbPassword"
// are secret names, and so is a name whose last word is "pass" or "pwd" ("smb_pass").
bool isSecretKey(const QString &key);

// The text that stands for a secret value in logs and dumps.
inline QString secretMask()
{
    return QStringLiteral("******");
}

} // namespace Util
