/*
 * Keeps a plain back pointer to its HasImpl, not dereferenced here.
 */
#include "util/images/ImplPrivate.h"

ImplPrivate::ImplPrivate(HasImpl *owner)
    : QObject(nullptr)
    , owner(owner)
{
}

ImplPrivate::~ImplPrivate() = default;
