#pragma once

#include <QObject>

class HasImpl;

// Base of the private objects that hold the state of a HasImpl. It has no parent: its owner
// creates it and ends its life.
class ImplPrivate : public QObject
{
public:
    explicit ImplPrivate(HasImpl *owner);
    ~ImplPrivate() override;

protected:
    HasImpl *owner; // not owned
};
