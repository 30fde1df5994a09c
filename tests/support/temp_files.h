// Files with given bytes in a fresh temporary folder, for tests that read from disk. Works with
// the native standard library and with mingw's, so the same tests run natively and under Wine.
#pragma once

#include <string>

// A fresh, empty folder under the system's temporary folder; it is removed, with everything in
// it, when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes bytes, exactly, to the file name in the folder (replacing it) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // The path that the file name has in the folder, whether or not it exists.
    std::string PathOf(const std::string& name) const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One file of given bytes in a folder of its own, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& bytes, const std::string& name = "kbkey.xml")
        : path_(folder_.Write(name, bytes)) {}
    const std::string& Path() const { return path_; }
    const char* c_str() const { return path_.c_str(); }

private:
    TempFolder folder_;
    std::string path_;
};
