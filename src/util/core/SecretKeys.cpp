#include "util/core/SecretKeys.h"

namespace Util {

namespace {

// Looked for inside the name with its separators taken out: "aws_access_key" holds
// "accesskey", "WWW-Authenticate" holds "authenticate".
const char *const secretWords[] = {"password", "passwd", "passphrase", "secret", "token", "authorization",
    "authenticate", "credential", "apikey", "authkey", "accesskey", "privatekey", "cookie"};

// Secret only as the name's last word: "smb_pass" and "pwd" are, "passive" and "bypass" are not.
const char *const secretLastWords[] = {"pass", "pwd"};

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(' ');
}

} // namespace

bool isSecretKey(const QString &key)
{
    QString joined;
    joined.reserve(key.size());
    QString lastWord;
    for (const QChar c : key) {
        if (isSeparator(c)) {
            if (!joined.isEmpty())
                lastWord.clear();
            continue;
        }
        const QChar lower = c.toLower();
        joined += lower;
        lastWord += lower;
    }
    for (const char *word : secretWords) {
        if (joined.contains(QLatin1String(word)))
            return true;
    }
    for (const char *word : secretLastWords) {
        if (lastWord == QLatin1String(word))
            return true;
    }
    return false;
}

} // namespace Util
