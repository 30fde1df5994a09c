// kbkey tree FILE: the element tree that the module's XML reader builds from FILE, one line per
// element in document order, starting with the root:
//   INDENT "name" @"attribute"="value"... #text="text"
// with two spaces of indent per depth, attributes in the tree's own (byte-wise) order, and the
// text only when it is not empty. Past a depth of 256 the indent gives way to the depth as a
// number, "[depth 257] " and so on, so that a line costs bytes in the digits of its depth and not
// in the depth itself: a file of a megabyte can nest hundreds of thousands deep, and its indents
// alone would be gigabytes. 256 is deeper than any binding file a person writes (kbkey.xml nests
// three deep) and deeper than an eye can count spaces, and its 512 spaces still fit a wide screen
// line. Every other line starts with a space or a quote, so the bracket cannot be mistaken.
#include "tools/kbkey/commands.h"

#include "tools/check/file_reading.h"
#include "tools/check/quote.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The deepest element whose line is indented; deeper ones are numbered.
const size_t DeepestIndented = 256;

std::string TreeLine(const XmlNode& node, size_t depth) {
    std::string line =
        depth <= DeepestIndented ? std::string(2 * depth, ' ') : "[depth " + std::to_string(depth) + "] ";
    line += Quote(std::string(node.GetName()));
    for (const XmlAttribute& attribute : node.Attributes()) {
        line += " @";
        line += Quote(std::string(attribute.Name()));
        line += '=';
        line += Quote(std::string(attribute.Value()));
    }
    const std::string text = node.GetText();
    if (!text.empty()) {
        line += " #text=";
        line += Quote(text);
    }
    line += '\n';
    return line;
}

// Depth first, parents before children, without recursion: a file may nest very deeply.
void PrintTree(const XmlNode& root, std::FILE* out) {
    std::vector<std::pair<const XmlNode*, size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const XmlNode* node = pending.back().first;
        const size_t depth = pending.back().second;
        pending.pop_back();
        const std::string line = TreeLine(*node, depth);
        std::fwrite(line.data(), 1, line.size(), out);
        const XmlSpan<XmlNode*> children = node->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, depth + 1);
    }
}

}  // namespace

int RunTree(int argc, char** argv) {
    if (argc != 1) return UsageError(argc == 0 ? "tree needs a FILE" : "tree takes one FILE");
    const char* path = argv[0];
    // Printed while the file is read: the lines of a file of millions of attributes take memory too.
    const auto print = [](const char* begin, const char* end) {
        std::unique_ptr<XmlNode> root(BuildXmlDocument(begin, end));
        if (!root) return false;
        PrintTree(*root, stdout);
        return true;
    };
    CheckDiagnostic unread;
    if (!ReadBindingFile(path, print, unread)) return ReportNotRead(path, unread);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
