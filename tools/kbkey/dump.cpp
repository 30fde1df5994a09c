// kbkey dump: reads a file as the module reads kbkey.xml and prints the binding table it builds.
#include "tools/kbkey/commands.h"

#include "bindings/key_notation.h"
#include "bindings/binding_walk.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstdio>

int RunDump(int argc, char** argv) {
    if (argc != 1) return UsageError("dump needs exactly one FILE");
    const char* path = argv[0];
    // The module's own steps after the debug line: the key names, the document, the one walk.
    FillKeyNameTable();
    XmlNode* root = LoadXmlFile(path);
    if (root == nullptr) {
        std::fprintf(stderr, "kbkey: %s: not read\n", path);
        return 1;
    }
    BindingModeList table;
    ApplyBindingDocument(root, table);
    delete root;
    std::fputs(FormatBindingTable(table).c_str(), stdout);
    return 0;
}
