// The generators write as the demo does: through the one file writer.
#include "tools/common/atomic_file.h"

#include <cstdint>
#include <span>

#include "platform/output_file.h"

namespace tools {

std::string writeAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    return platform::writeWholeFile(path, write);
}

std::string writeFileAtomically(const std::string& path, std::string_view bytes) {
    return platform::writeWholeFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace tools
