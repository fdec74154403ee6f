#pragma once

#include <QObject>
#include <QVariant>

// Carries the changes of one settings key to the receivers connected to it; or, for the local
// file's store, how many changes its disk has not taken.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed(const QVariant &value);
};
