#pragma once

#include "records/users/AppsAndFeatures.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace Admin {

// The process-wide session with the admin server. So far it answers what the media browser's
// panels ask of it: the logged-in user's features and the installation's optional features. The
// login sets the session's state through setLoggedIn and setOptionalFeatures; tests do the same.
class Server : public QObject
{
    Q_OBJECT

public:
    // Made on the first call; lives until the process ends.
    static Server *instance();

    bool loggedIn() const;
    Qorm::Features enabledFeatures() const;

    // False unless a user is logged in; otherwise every bit of the feature must be in the user's
    // mask. A feature of value 0 counts only when the mask is empty, as QFlags::testFlag has it.
    bool isFeatureEnabled(Qorm::Feature feature) const;

    // The name is compared without case, "-" and "_" against the listed features as sent.
    bool isOptionalFeatureEnabled(const QString &name) const;
    bool inStandAloneMode() const;
    bool isBrowseCommentSearchEnabled() const;

    // A successful login stores the user's feature mask; a logout clears the logged-in flag but
    // keeps the mask, which only the next login replaces.
    void setLoggedIn(bool loggedIn, Qorm::Features features);
    void setLoggedIn(bool loggedIn);
    // The optional features as the admin service lists them; loaded once per process.
    void setOptionalFeatures(const QStringList &features);
    QStringList optionalFeatures() const;

signals:
    void loggedInChanged(bool loggedIn);
    void featuresChanged();

private:
    Server();

    Qorm::Features m_features;
    bool m_loggedIn = false;
    QStringList m_optionalFeatures;
};

} // namespace Admin
