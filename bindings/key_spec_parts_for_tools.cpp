// The parts of a key text and the tokens of a key sequence, read with the module's own
// steps (key_notation.h), for the tools alone.
#include "bindings/key_spec_parts.h"

KeySpecParts ReadKeySpec(const char* keySpec, size_t length) {
    KeySpecParts parts;
    ParseKeySpecRange<true>(keySpec, length, &parts);
    return parts;
}

std::vector<KeyToken> KeySequenceTokens(const char* text, size_t length) {
    std::vector<KeyToken> tokens;
    ForEachToken(text, text + length, [](char c) { return c == KeySeparator[0]; },
                 [text, &tokens](const char* first, size_t n) {
                     tokens.push_back(KeyToken{static_cast<size_t>(first - text), n});
                 });
    return tokens;
}
