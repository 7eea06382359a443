#pragma once

// The rule for names that the app's own data (an identifier from the app bundle, an app group)
// turns into one file or folder inside the container. Shared by every place that builds such a
// path, so that no name can lead outside the folder it is meant for.

#include <string_view>

namespace foundation {

// True when name is one plain path component: not empty, not "." or "..", no '/' or '\\', no
// control bytes (below 0x20, and 0x7F), at most 255 bytes long.
bool isSafeFileName(std::string_view name);

} // namespace foundation
