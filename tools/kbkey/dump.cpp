// kbkey dump: reads a file as the module reads kbkey.xml and prints the binding table it builds.
#include "tools/kbkey/commands.h"

#include "bindings/binding_walk.h"
#include "bindings/key_notation.h"
#include "tools/check/file_reading.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstdio>
#include <memory>
#include <string>

int RunDump(int argc, char** argv) {
    if (argc != 1) return UsageError("dump needs exactly one FILE");
    const char* path = argv[0];
    // The module's own steps after the debug line: the key names, the document, the one walk.
    FillKeyNameTable();
    std::string text;
    const auto dump = [&text](const char* begin, const char* end) {
        std::unique_ptr<XmlNode> root(BuildXmlDocument(begin, end));
        if (!root) return false;
        BindingModeList table;
        ApplyBindingDocument(root.get(), table);
        text = FormatBindingTable(table);
        return true;
    };
    CheckDiagnostic unread;
    if (!ReadBindingFile(path, dump, unread)) return ReportNotRead(path, unread);
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
