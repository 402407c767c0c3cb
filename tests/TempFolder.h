// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of a test's own below the temporary folder, removed with all it holds when the test ends. Its path
// has no link in it, so that names made absolute against the current folder compare equal.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TTempFolder {
public:
    explicit TTempFolder(const std::string& Name = "memlets") {
        std::string pattern = (std::filesystem::temp_directory_path() / (Name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no temporary folder " << pattern;
            return;
        }
        FPath = std::filesystem::canonical(pattern).string();
    }
    ~TTempFolder() {
        std::error_code ec;
        if (!FPath.empty()) std::filesystem::remove_all(FPath, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};
