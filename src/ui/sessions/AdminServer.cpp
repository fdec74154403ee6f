#include "AdminServer.h"

#include "LibraryLogging.h"

namespace Admin {

Server *Server::instance()
{
    static Server server;
    return &server;
}

Server::Server() = default;

bool Server::loggedIn() const
{
    return m_loggedIn;
}

Qorm::Features Server::enabledFeatures() const
{
    return m_features;
}

bool Server::isFeatureEnabled(Qorm::Feature feature) const
{
    if (!m_loggedIn)
        return false;
    return m_features.testFlag(feature);
}

bool Server::isOptionalFeatureEnabled(const QString &name) const
{
    QString key = name.toLower();
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char('_'));
    return m_optionalFeatures.contains(key);
}

bool Server::inStandAloneMode() const
{
    return isOptionalFeatureEnabled(QStringLiteral("standalone"));
}

bool Server::isBrowseCommentSearchEnabled() const
{
    return isOptionalFeatureEnabled(QStringLiteral("browse-comment-search"));
}

void Server::setLoggedIn(bool loggedIn, Qorm::Features features)
{
    m_features = features;
    setLoggedIn(loggedIn);
}

void Server::setLoggedIn(bool loggedIn)
{
    m_loggedIn = loggedIn;
    qCDebug(lcLibrary) << "Admin::Server::login:" << (loggedIn ? "true" : "false") << m_features;
    emit loggedInChanged(loggedIn);
}

void Server::setOptionalFeatures(const QStringList &features)
{
    m_optionalFeatures = features;
    emit featuresChanged();
}

QStringList Server::optionalFeatures() const
{
    return m_optionalFeatures;
}

} // namespace Admin
