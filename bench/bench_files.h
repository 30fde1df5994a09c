// The generated binding files of the benchmarks, and a module folder in the simulated layer that
// holds one of them as kbkey.xml.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

const int64_t BenchSmall = 4096;              // a typical binding file
const int64_t BenchMedium = 1 << 20;
const int64_t BenchLarge = 16 << 20;

// The generated file of that size, made once per process.
const std::string& BenchFile(size_t bytes);

// A fresh temporary folder holding bytes as kbkey.xml, set up as the folder of the module in the
// simulated layer (GetModuleFileNameA answers a keybind.dll in it). Removed with the object.
class BenchModuleFolder {
public:
    explicit BenchModuleFolder(const std::string& bytes);
    ~BenchModuleFolder();
    BenchModuleFolder(const BenchModuleFolder&) = delete;
    BenchModuleFolder& operator=(const BenchModuleFolder&) = delete;

    // Resets the simulated machine and sets the module's path again.
    void Arrange() const;
    const std::string& FilePath() const { return file_; }

private:
    std::string folder_;
    std::string file_;
};
