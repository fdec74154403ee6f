#pragma once

#include <QString>

namespace Aaf::SQL {

// The name under which the servers keep the AAF data of a media file (the file's row in
// velmorant.link_files_aaf); empty when there is none or the query fails.
QString getAafDataResourceID(int fileId);

} // namespace Aaf::SQL
