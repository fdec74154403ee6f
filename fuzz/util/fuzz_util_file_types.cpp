// Feeds fuzzed file heads to the content probes of every known kind, as a buffer and as a
// file. An ambiguous kind refines only to one of its candidates whose probe accepts the
// bytes, and reading the file gives what the probes give for its first bytes.
#include "FuzzSupport.h"
#include "util/filetypes/FileType.h"
#include "util/filetypes/FileTypeImpl.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

QList<const Util::FileTypeImpl *> &kinds()
{
    static QList<const Util::FileTypeImpl *> list;
    return list;
}

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    Util::FileTypeImpl::table();
    {
        std::lock_guard<std::mutex> lock(Util::FileTypeImpl::s_mutex);
        for (const Util::FileTypeImpl *kind : Util::FileTypeImpl::staticMap())
            if (!kinds().contains(kind))
                kinds().append(kind);
    }
    if (!kinds().contains(Util::FileTypeImpl::table().null))
        kinds().append(Util::FileTypeImpl::table().null);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head = fuzzBytes(data, size);
    const QString path = folder->filePath(QStringLiteral("head"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(head) == head.size());
    }
    const QFileInfo info(path);

    for (const Util::FileTypeImpl *kind : qAsConst(kinds())) {
        kind->identify(head);
        const Util::FileTypeImpl *refined = kind->refineFromContent(head);
        if (!kind->isAmbiguous()) {
            check(refined == kind);
            continue;
        }
        check(refined == Util::FileTypeImpl::table().null
            || (kind->moreSpecificTypes().contains(refined) && refined->identify(head)));

        const Util::FileType fromFile = Util::FileType(kind).refineFromContent(info);
        const int needed = kind->refineBufferSize();
        if (head.size() < needed)
            check(fromFile.isNull());
        else
            check(fromFile == Util::FileType(kind->refineFromContent(head.left(needed))));
    }
    return 0;
}
