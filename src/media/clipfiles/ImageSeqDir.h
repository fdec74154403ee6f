#pragma once

#include "util/filetypes/FileType.h"

#include <QDir>
#include <QStringList>

namespace Media {

// Decides, once at construction, whether a folder holds an image sequence: still images of
// one file type whose names end in consecutive frame numbers (zero-padded, since names are
// ordered by their characters). The reasons for a refusal go to the debug log only.
class ImageSeqDir
{
public:
    // Checks the folder for a sequence of that file type.
    ImageSeqDir(const Util::FileType &type, const QDir &dir);
    // Guesses the file type from the folder's numbered files, then checks as above.
    explicit ImageSeqDir(const QDir &dir);
    virtual ~ImageSeqDir();

    bool isValid() const { return m_imageCount > 0; }
    int imageCount() const { return m_imageCount; }
    // The null type unless valid.
    Util::FileType fileType() const { return m_fileType; }
    // The absolute path of image `index` (0 is the first). Empty, with a warning, when the
    // index is out of range.
    QString pathForIndex(int index) const;

private:
    void checkValidity(const Util::FileType &type);
    QStringList fileNames() const;

    QDir m_dir;
    QStringList m_imageNames;
    int m_imageCount = 0;
    Util::FileType m_fileType;
};

} // namespace Media
