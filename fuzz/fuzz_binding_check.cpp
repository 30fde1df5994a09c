// Bytes to kbkey check's verdict, through a file as kbhost checks one: CheckBindingFile never
// crashes or hangs, says the file is not read exactly when LoadXmlFile gives no document, puts
// every diagnostic inside the file (an empty file gets one about the file as a whole), builds the
// table that the module builds, and leaves no file open.
//
// Control byte: bit 0 code page.
#include "fuzz/fuzz_support.h"

#include "bindings/binding_table.h"
#include "bindings/key_code.h"
#include "bindings/binding_walk.h"
#include "platform/sim_win32.h"
#include "tools/check/binding_check.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string filePath;  // kbkey.xml in the run's binding folder

// True when line and column name a byte of [begin, end): lines and columns count from 1, and a
// line ends with its line feed.
bool InsideTheFile(const char* begin, const char* end, int line, int column) {
    if (line < 1 || column < 1) return false;
    const char* p = begin;
    for (int l = 1; l < line; ++l) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (p == nullptr) return false;
        ++p;
    }
    return column - 1 < end - p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = MakeBindingFolder();
    if (folder.empty()) return 1;
    filePath = folder + "/kbkey.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput in = SplitControlByte(data, size);
    sim::Reset();
    sim::SetCodePage(CodePageOf(in.control));

    FILE* f = std::fopen(filePath.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    const size_t length = static_cast<size_t>(in.end - in.begin);
    FUZZ_CHECK(std::fwrite(in.begin, 1, length, f) == length && std::fclose(f) == 0);

    const BindingCheck check = CheckBindingFile(filePath.c_str());
    FUZZ_CHECK(sim::OpenFileObjects() == 0);

    XmlNode* root = LoadXmlFile(filePath.c_str());
    FUZZ_CHECK(check.read == (root != nullptr));
    BindingModeList table;
    ApplyBindingDocument(root, table);
    delete root;
    FUZZ_CHECK(SameTables(check.table, table));

    if (length == 0) {
        FUZZ_CHECK(check.diagnostics.size() == 1 && check.diagnostics[0].line == 0);
        return 0;
    }
    FUZZ_CHECK(!check.diagnostics.empty() || check.read);
    for (const CheckDiagnostic& d : check.diagnostics) {
        FUZZ_CHECK(InsideTheFile(in.begin, in.end, d.line, d.column));
        FUZZ_CHECK(!d.message.empty());
    }
    return 0;
}
