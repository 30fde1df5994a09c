// Bytes to the binding table: the document built in memory and applied to a table, and, for one
// input in four, the whole attach from the file beside the module (LoadBindings through the
// simulated layer), which must give the same table. Checks that every filter is a NUL-terminated
// class name of at most 255 bytes, every code keeps bits 12-15 clear, and each mode accepts the
// windows that its own filters name (so FindMode never passes it over for a later one).
//
// Control byte: bit 0 code page, bits 1-2 both clear: load from the file as well.
#include "fuzz/fuzz_support.h"

#include "bindings/binding_table.h"
#include "bindings/binding_walk.h"
#include "bindings/key_notation.h"
#include "bindings/load_bindings.h"
#include "platform/sim_win32.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstring>
#include <string>

namespace {

// The run's binding folder stands for the module's.
std::string modulePath;  // keybind.dll in it, as a Windows path
std::string filePath;    // kbkey.xml in it

bool FieldIsClassName(const char (&field)[256]) { return std::memchr(field, '\0', sizeof field) != nullptr; }

void CheckTable(const BindingModeList& table) {
    for (size_t i = 0; i < table.size(); ++i) {
        const BindingMode& mode = table[i];
        FUZZ_CHECK(FieldIsClassName(mode.filters.cls));
        FUZZ_CHECK(FieldIsClassName(mode.filters.parentcls));
        FUZZ_CHECK(FieldIsClassName(mode.filters.topcls));
        for (const auto& command : mode.commands) {
            FUZZ_CHECK((command.first & 0xF000) == 0);
            for (int code : command.second.sequence) FUZZ_CHECK(code >= 0 && code <= 0x0FFF);
            FUZZ_CHECK(FindBinding(mode, command.first) == &command.second);
        }
        FUZZ_CHECK(ModeAccepts(mode, mode.filters));
        const BindingMode* found = FindMode(table, mode.filters);
        FUZZ_CHECK(found != nullptr && found <= &mode);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = MakeBindingFolder();
    if (folder.empty()) return 1;
    filePath = folder + "/kbkey.xml";
    modulePath = folder + "/keybind.dll";
    for (char& c : modulePath)
        if (c == '/') c = '\\';  // the simulated CreateFileA turns them back
    FillKeyNameTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in = SplitControlByte(data, size);
    sim::SetCodePage(CodePageOf(in.control));

    BindingModeList table;
    XmlNode* root = BuildXmlDocument(in.begin, in.end);
    ApplyBindingDocument(root, table);
    delete root;
    CheckTable(table);

    if ((in.control & 6) == 0) {
        FILE* f = std::fopen(filePath.c_str(), "wb");
        FUZZ_CHECK(f != nullptr);
        size_t length = static_cast<size_t>(in.end - in.begin);
        FUZZ_CHECK(std::fwrite(in.begin, 1, length, f) == length && std::fclose(f) == 0);

        sim::Reset();
        sim::SetCodePage(CodePageOf(in.control));
        sim::SetModuleFileName(modulePath);
        BindingModeList().swap(BindingTable);
        LoadBindings(nullptr);
        FUZZ_CHECK(sim::OpenFileObjects() == 0);
        // An empty file is refused by the loader; in memory the same no bytes give an empty tree.
        FUZZ_CHECK(SameTables(BindingTable, table));
        BindingModeList().swap(BindingTable);
    }
    return 0;
}
