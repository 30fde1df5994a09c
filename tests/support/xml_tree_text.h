// A document tree as one line of text, for tests that compare trees with expected ones.
#pragma once

#include "xml/xml_node.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Bytes below 0x20 or from 0x7F up as \xHH, so that a failure shows every byte.
inline std::string ShowBytes(std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One entry per element, depth first: the name in angle brackets (so an empty name shows as <>),
// each attribute as @name=value in the element's (name) order, and #text when the text is not empty; indented
// two spaces per depth and joined with " | ". Walks without recursion.
inline std::string TreeText(const XmlNode& root) {
    std::string out;
    std::vector<std::pair<const XmlNode*, size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const XmlNode* node = pending.back().first;
        const size_t depth = pending.back().second;
        pending.pop_back();
        if (!out.empty()) out += " | ";
        out += std::string(2 * depth, ' ') + "<" + ShowBytes(node->GetName()) + ">";
        for (const XmlAttribute& attribute : node->Attributes())
            out += " @" + ShowBytes(attribute.Name()) + "=" + ShowBytes(attribute.Value());
        if (*node->GetText()) out += " #" + ShowBytes(node->GetText());
        const auto& children = node->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, depth + 1);
    }
    return out;
}
