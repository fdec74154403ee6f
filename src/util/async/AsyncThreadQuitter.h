#pragma once

#include <QObject>

// Ends the event loop of the thread it lives in when told to.
class AsyncThreadQuitter : public QObject
{
    Q_OBJECT

public:
    explicit AsyncThreadQuitter(QObject *parent = nullptr);

public slots:
    void quit();
};
