#pragma once

class QByteArray;
class QResource;
class QString;

// The bytes of a compiled-in resource, uncompressed when it is stored compressed; empty (with a
// warning) when there is no such resource.
QByteArray getResourceData(const QResource &resource);
QByteArray getResourceData(const QString &path);
