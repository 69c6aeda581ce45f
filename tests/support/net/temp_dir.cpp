/*
 * Changes the working directory for a scope and returns to the previous one on destruction,
 * ignoring errors there.
 */
#include "net/temp_dir.h"

namespace ludora::test {

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& dir)
    : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}

}  // namespace ludora::test
