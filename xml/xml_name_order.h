// The order of names in the reader's attribute maps, which the key-name table shares: byte by byte
// as unsigned values, and a name that is a prefix of another sorts first (std::string's own order).
// It compares views, so that a name is looked up where it stands, without making a string of it,
// and the few bytes of a name are compared in line.
#pragma once

#include <cstddef>
#include <string_view>

struct XmlNameLess {
    typedef void is_transparent;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = static_cast<unsigned char>(a[i]);
            const unsigned char y = static_cast<unsigned char>(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};
