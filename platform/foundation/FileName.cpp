#include "platform/foundation/FileName.h"

namespace foundation {

bool isSafeFileName(std::string_view name)
{
    // The longest name a Linux file system takes.
    constexpr std::size_t kMaximumLength = 255;
    if (name.empty() || name.size() > kMaximumLength || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

} // namespace foundation
