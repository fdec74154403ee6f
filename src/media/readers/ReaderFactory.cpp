#include "LibraryLogging.h"
#include "media/readers/Reader.h"

#include "media/readers/Container.h"
#include "media/readers/GeneralReader.h"

#include <QDebug>

namespace Media {

Reader *Reader::create(ClipFiles files)
{
    const Util::FileType type = files.containerType();
    if (type.isNull()) {
        qCWarning(lcLibrary) << "Media::Reader::create: no file type";
        return new NullReader(files);
    }
    // A generic MXF file is let through: the MXF container finds its operational pattern itself.
    if (type.isAmbiguous() && type != Util::FileType::mxf()) {
        qCWarning(lcLibrary) << "Media::Reader::create: ambiguous file type" << type;
        return new NullReader(files);
    }
    if (Container *container = Container::create(files))
        return new GeneralReader(container);
    return new NullReader(files);
}

} // namespace Media
