/*
 * A slot that ends the event loop of the object's own thread, whichever thread calls it.
 */
#include "util/async/AsyncThreadQuitter.h"

#include <QThread>

AsyncThreadQuitter::AsyncThreadQuitter(QObject *parent)
    : QObject(parent)
{
}

void AsyncThreadQuitter::quit()
{
    thread()->quit();
}
