#pragma once

#include <QMetaType>

// Registers a type with the meta-type system under its name, together with its data-stream
// operators, so that variants, queued signals and streams all know it.
template<typename T>
int registerStreamableMetaType(const char *name)
{
    const int id = qRegisterMetaType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
    return id;
}
