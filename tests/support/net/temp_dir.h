// Temporary folders for the server-access tests, and a scoped change of the current directory
// (the program keeps its files there).
#pragma once

#include <filesystem>

#include "temp_folder.h"

namespace ludora::test {

using TempDir = TempFolder;

class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::filesystem::path& dir);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path m_previous;
};

}  // namespace ludora::test
