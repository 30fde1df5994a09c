/*
 * Keeps generated binding files in memory by size, and writes given bytes to a real temporary
 * folder whose path the simulated layer then reports as the module's.
 */
#include "bench/bench_files.h"

#include "bench/binding_file_generator.h"
#include "platform/sim_win32.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <unistd.h>

const std::string& BenchFile(size_t bytes) {
    static std::map<size_t, std::string> files;
    // An empty string marks a size not made yet, since a generated file is never empty; map nodes
    // stay put, so references handed out earlier survive later insertions.
    std::string& file = files[bytes];
    if (file.empty()) file = GenerateBindingFile(bytes);
    return file;
}

BenchModuleFolder::BenchModuleFolder(const std::string& bytes) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kbbench.XXXXXX";
    // mkdtemp writes the final name over the X's in pattern itself.
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    folder_ = pattern;
    file_ = folder_ + "/kbkey.xml";
    FILE* f = std::fopen(file_.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + file_);
    Arrange();
}

BenchModuleFolder::~BenchModuleFolder() {
    // rmdir removes only an empty folder, so the file goes first.
    std::remove(file_.c_str());
    rmdir(folder_.c_str());
}

void BenchModuleFolder::Arrange() const {
    // The module's path is a Windows path; the simulated CreateFileA turns backslashes into slashes.
    std::string module = folder_ + "/keybind.dll";
    for (char& c : module)
        if (c == '/') c = '\\';
    sim::Reset();
    sim::SetModuleFileName(module);
}
