#pragma once

#include <QObject>
#include <QVariant>

// Carries the changes of one settings key to the receivers connected to it.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed(const QVariant &value);
};
