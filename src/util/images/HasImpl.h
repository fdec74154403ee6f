#pragma once

#include <QObject>

class ImplPrivate;

// Base of objects whose state lives in a private object. The derived class that created the
// private object owns it and deletes it; this base never does.
class HasImpl : public QObject
{
public:
    explicit HasImpl(ImplPrivate *impl = nullptr, QObject *parent = nullptr);
    ~HasImpl() override;

protected:
    ImplPrivate *impl; // may be null; not owned by this base
};
