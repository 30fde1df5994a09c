// Why the tools read nothing from a binding file (file_reading.h).
#include "tools/check/file_reading.h"

CheckDiagnostic FileDiagnostic(const std::string& message) { return {0, 0, CheckSeverity::Error, message}; }

CheckDiagnostic RefusedDocumentDiagnostic() {
    return {1, 1, CheckSeverity::Error,
            "the file begins with a \"<\" that no \">\" follows, so the module reads nothing from it"};
}

CheckDiagnostic UnmappedFileDiagnostic(XmlFileStatus status, const char* path) {
    switch (status) {
    case XmlFileStatus::CannotOpen: return FileDiagnostic("the file cannot be opened: " + OpenFailureText(path));
    case XmlFileStatus::Empty: return FileDiagnostic("the file is empty, so the module binds no keys");
    case XmlFileStatus::TooLarge: return FileDiagnostic("the file is 4 GiB or larger, which the module does not read");
    case XmlFileStatus::CannotMap:
        return FileDiagnostic("the file cannot be mapped into memory, so the module does not read it");
    case XmlFileStatus::Mapped: break;
    }
    return FileDiagnostic("the file was read");
}

CheckDiagnostic TooLargeFileDiagnostic(size_t size) {
    return FileDiagnostic("the file is too large to read (" + std::to_string(size) +
                          " bytes): what it holds takes more memory than this program can have");
}
