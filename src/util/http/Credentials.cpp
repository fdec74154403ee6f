/*
 * Two credentials are equal only when user name and password both match, case included.
 */
#include "util/http/Credentials.h"

Credentials::Credentials(const QString &userName, const QString &password)
    : m_userName(userName)
    , m_password(password)
{
}

bool Credentials::operator==(const Credentials &other) const
{
    return m_userName == other.m_userName && m_password == other.m_password;
}
