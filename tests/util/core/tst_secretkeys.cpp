// The one rule for names that hold secrets, shared by the log masking, the settings and the
// credentials records.
#include "util/core/SecretKeys.h"

#include <QtTest>

class TestSecretKeys : public QObject
{
    Q_OBJECT
private slots:
    void secretNames_data();
    void secretNames();
};

void TestSecretKeys::secretNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("secret");

    // Words anywhere in the name, whatever the case and the separators.
    for (const char *name :
        {"password", "Password", "db-password", "amqp_password", "dbPassword", "passwd", "passphrase", "secret",
            "clusterSecret", "aws_secret_key_id", "token", "access_token", "consul/token", "Authorization",
            "Proxy-Authorization", "WWW-Authenticate", "credentials", "apikey", "api_key", "X-Api-Key", "auth_key",
            "access_key", "aws_access_key", "aws_access_key_id", "private-key", "Cookie", "Set-Cookie"})
        QTest::addRow("%s", name) << QString::fromLatin1(name) << true;
    // "pass" and "pwd" only as the last word.
    for (const char *name : {"pass", "smb_pass", "isis_pass", "massstore_pass", "pwd", "db.pwd"})
        QTest::addRow("%s", name) << QString::fromLatin1(name) << true;
    for (const char *name : {"", "user", "username", "name", "key", "value", "share", "author", "passive", "bypass",
             "compass", "pass_through", "passes", "pwd_hint", "keystring"})
        QTest::addRow("not: '%s'", name) << QString::fromLatin1(name) << false;
}

void TestSecretKeys::secretNames()
{
    QFETCH(QString, name);
    QFETCH(bool, secret);
    QCOMPARE(Util::isSecretKey(name), secret);
}

QTEST_APPLESS_MAIN(TestSecretKeys)
#include "tst_secretkeys.moc"
