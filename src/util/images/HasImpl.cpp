/*
 * Stores the pointer as given; null is accepted and nothing here dereferences it.
 */
#include "util/images/HasImpl.h"

HasImpl::HasImpl(ImplPrivate *impl, QObject *parent)
    : QObject(parent)
    , impl(impl)
{
}

HasImpl::~HasImpl() = default;
