// texgen's output files, through the generators' shared writers; a failure
// is thrown so that main reports it once.
#include "png_out.h"

#include <stdexcept>

#include "tools/common/atomic_file.h"
#include "tools/common/png_write.h"

namespace texgen {

namespace {
void check(const std::string& error) {
    if (!error.empty()) throw std::runtime_error(error);
}
}  // namespace

void writePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
    check(tools::writeRgbPng(path, width, height, rgb));
}

void writeTextFile(const std::string& path, const std::string& text) {
    check(tools::writeFileAtomically(path, text));
}

}  // namespace texgen
