#pragma once

#include <QString>

// The user's sync-client folder on disk, used as a plain folder.
namespace CloudFolder {

// HOLLYQUILL_NUAGE when non-empty, else ~/Nextcloud. One root only: never probes others.
QString root();

} // namespace CloudFolder
