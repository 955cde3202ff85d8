#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace veltrace::testing {

// A fresh folder for a test's files, removed with everything in it afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrace-test-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string path() const { return path_.string(); }

    std::string write(const std::string& name, std::string_view bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::ssize(bytes));
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace veltrace::testing
