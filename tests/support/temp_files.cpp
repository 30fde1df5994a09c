/*
 * Gives a test a folder of its own under the system's temporary folder: the constructor claims it,
 * Write and PathOf work inside it, and the destructor removes the whole tree.
 */
#include "tests/support/temp_files.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // create_directory fails for a name that exists, so a folder that another test (or another
    // test process) made is never shared; a clash just tries the next name.
    std::random_device device;
    // The clock is mixed in because random_device may yield the same sequence in every run on some
    // libraries.
    unsigned long long seed = device() ^
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937_64 random(seed);
    fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("kb-test-" + std::to_string(random() % 1000000000ull));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder under " + base.string());
}

TempFolder::~TempFolder() {
    // With an error_code, a failed removal does not throw out of the destructor, which would end
    // the process.
    std::error_code error;
    fs::remove_all(fs::path(path_), error);
}

std::string TempFolder::PathOf(const std::string& name) const { return (fs::path(path_) / name).string(); }

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    std::string path = PathOf(name);
    std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then is still caught below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}
