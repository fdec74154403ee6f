#pragma once

#include "util/filetypes/MediaFileTypeImpl.h"

namespace Util {

// Generic MXF: refined to its operational pattern from the header partition pack.
class MxfFileTypeImpl : public MediaFileTypeImpl
{
public:
    MxfFileTypeImpl();

    qint16 refineBufferSize() const override;
    bool isAmbiguous() const override;
    QList<const FileTypeImpl *> moreSpecificTypes() const override;
};

class MxfOpatomFileTypeImpl : public MediaFileTypeImpl
{
public:
    MxfOpatomFileTypeImpl();
    qint16 refineBufferSize() const override;
    bool identify(const QByteArray &buffer) const override;
};

class MxfOp1aFileTypeImpl : public MediaFileTypeImpl
{
public:
    MxfOp1aFileTypeImpl();
    qint16 refineBufferSize() const override;
    bool identify(const QByteArray &buffer) const override;
};

class MxfOp1bFileTypeImpl : public MediaFileTypeImpl
{
public:
    MxfOp1bFileTypeImpl();
    qint16 refineBufferSize() const override;
    bool identify(const QByteArray &buffer) const override;
};

// Sony's variant: eight zero bytes before the header partition pack.
class MxfOpSonyCustomFileTypeImpl : public MediaFileTypeImpl
{
public:
    MxfOpSonyCustomFileTypeImpl();
    qint16 refineBufferSize() const override;
    bool identify(const QByteArray &buffer) const override;
};

} // namespace Util
