#pragma once

#include "model/entries/DesktopLauncher.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop: records what it was asked, answers the file manager as told.
class FakeLauncher : public DesktopLauncher
{
public:
    bool fileManagerAnswers = true;
    QList<QUrl> shown;
    QList<QPair<QString, QStringList>> started;

    void showItem(const QUrl &url, std::function<void(bool)> done) override
    {
        shown << url;
        done(fileManagerAnswers);
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started << qMakePair(program, arguments);
        return true;
    }
};
