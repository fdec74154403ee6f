#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

// A new random UUID (version 4) made from the kernel's random generator.
QUuid createRandomUuid();

// The name-based UUID of RFC 4122 with SHA-1 (version 5): the same namespace and name
// always give the same UUID.
QUuid createNameUuid(const QUuid &nameSpace, const QByteArray &name);

// The 36-character text form without the braces, lower-case hexadecimal.
QString uuidToStrippedString(const QUuid &uuid);
