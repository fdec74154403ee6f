/*
 * Picks and builds the container for a clip by its file type. Container::create() maps the type to
 * a row with rowOfType(), copies that row's maker out of a shared table and calls it on the clip
 * files. Makers and the opener hand-off are registered at run time, so a row has to be filled
 * before create() can serve its types. One mutex guards the table, and it is released before a
 * maker or the hand-off runs.
 */
#include "media/readers/ContainerFactory.h"
#include "LibraryLogging.h"

#include "media/readers/Container.h"

#include <QDebug>

#include <array>
#include <initializer_list>
#include <mutex>

namespace Media {

namespace ContainerFactory {

namespace {

struct Rows
{
    std::mutex mutex;
    std::array<ContainerMaker, RowCount> makers;
    std::function<void(UrlOpener *)> openerHandOff;
};

Rows &rows()
{
    // Built on first use, so a registration made during another file's static initialisation still
    // finds a constructed table.
    static Rows table;
    return table;
}

// Indexed by Row, so the entries must keep the order of the enum: MovRow is 2 and gives the third
// name.
const char *const containerNames[RowCount] = {"Media::AvFormatContainer", "Media::MxfContainer", "Media::MovContainer",
    "Media::MainConceptMpeg2Container", "Media::WavContainer", "Media::AiffContainer", "Media::RawContainer",
    "Media::R3dProxyContainer", "Media::ImageSeqContainer"};

bool isOneOf(const Util::FileType &type, std::initializer_list<Util::FileType> types)
{
    for (const Util::FileType &candidate : types) {
        if (type == candidate)
            return true;
    }
    return false;
}

} // namespace

void setMaker(Row row, const ContainerMaker &maker)
{
    // RowCount is rejected too: it is the size of the array, not a row.
    if (row < 0 || row >= RowCount)
        return;
    std::lock_guard<std::mutex> lock(rows().mutex);
    rows().makers[size_t(row)] = maker;
}

void clear()
{
    std::lock_guard<std::mutex> lock(rows().mutex);
    rows().makers.fill(ContainerMaker());
    rows().openerHandOff = nullptr;
}

int rowOfType(const Util::FileType &type)
{
    using Util::FileType;
    // The order matters: Sony's custom MXF files are MXF too, but only FFmpeg reads them.
    if (type == FileType::mxfopsonycustom())
        return AvFormatRow;
    if (isOneOf(type, {FileType::mxf(), FileType::mxfop1a(), FileType::mxfop1b(), FileType::mxfopatom()}))
        return MxfRow;
    if (isOneOf(type, {FileType::mov(), FileType::mp4()}))
        return MovRow;
    if (isOneOf(type, {FileType::mp2ts(), FileType::mp2ps(), FileType::mp2raw()}))
        return Mpeg2Row;
    if (isOneOf(type, {FileType::avi(), FileType::dv(), FileType::wmv(), FileType::flv()}))
        return AvFormatRow;
    if (type == FileType::wav())
        return WavRow;
    if (type == FileType::aiff())
        return AiffRow;
    if (type == FileType::qormRawDir())
        return RawRow;
    if (type == FileType::r3d())
        return R3dRow;
    // The formats named here reach this row whatever isImage() says of them.
    if (isOneOf(type, {FileType::dng(), FileType::cin(), FileType::dpx(), FileType::ari(), FileType::exr()})
        || type.isImage())
        return ImageSequenceRow;
    return -1;
}

const char *rowContainerName(Row row)
{
    return row >= 0 && row < RowCount ? containerNames[row] : "";
}

void setOpenerHandOff(const std::function<void(UrlOpener *)> &handOff)
{
    std::lock_guard<std::mutex> lock(rows().mutex);
    rows().openerHandOff = handOff;
}

void handOffOpener(UrlOpener *opener)
{
    // The function is copied under the lock and called after it: the mutex is not recursive, so a
    // hand-off that registers or clears would otherwise deadlock.
    std::function<void(UrlOpener *)> handOff;
    {
        std::lock_guard<std::mutex> lock(rows().mutex);
        handOff = rows().openerHandOff;
    }
    if (handOff)
        handOff(opener);
}

} // namespace ContainerFactory

Container *Container::create(ClipFiles files)
{
    const Util::FileType type = files.containerType();
    const int row = ContainerFactory::rowOfType(type);
    // -1 has to stop here, before the row is turned into an array index.
    if (row < 0) {
        if (type == Util::FileType::braw())
            qCWarning(lcLibrary) << "BRaw Support is not available";
        return nullptr;
    }
    ContainerMaker maker;
    {
        std::lock_guard<std::mutex> lock(ContainerFactory::rows().mutex);
        maker = ContainerFactory::rows().makers[size_t(row)];
    }
    // Calling an empty std::function would throw, so an unregistered row becomes a warning and
    // null.
    if (!maker) {
        qCWarning(lcLibrary) << "Media::Container::create: no"
                             << ContainerFactory::rowContainerName(ContainerFactory::Row(row)) << "in this program for"
                             << type;
        return nullptr;
    }
    return maker(files);
}

} // namespace Media
