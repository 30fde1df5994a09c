// Seeded sample binding files for the test that the reader's output stays as it was
// (reader_agreement_test.cpp), and the record of what kbkey tree and kbkey dump print for one.
// The generator is its own: the same seed gives the same bytes on every machine, library and
// compiler (each throw of the dice is a statement of its own, so no order of evaluation differs).
#pragma once

#include "tests/tools/run_kbkey.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ReaderSample {
    std::string behaviour;
    std::string bytes;
};

class SampleDice {
public:
    explicit SampleDice(uint32_t seed) : state_(seed) {}
    uint32_t Below(uint32_t n) {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) % n;
    }
    const char* Pick(const std::vector<const char*>& from) { return from[Below(static_cast<uint32_t>(from.size()))]; }

private:
    uint32_t state_;
};

// A binding file with modes, commands, attributes in any order and twice over, references, lead
// bytes, comments and stray text.
inline std::string SampleBindingFile(SampleDice& dice) {
    const std::vector<const char*> classes = {"Edit", "", "A&amp;B", "\x82\xA0", "Console&lt;1&gt;", "&am", "x&#65;"};
    const std::vector<const char*> triggers = {"C-f", "M-x", "a", "F4", "&lt;", "S-TAB", "C-", "\x83\x41", "M-S-F12"};
    const std::vector<const char*> texts = {"RIGHT", "C-a C-k", "&amp;x", "", "LEFT UP", "a &lt; b", "\x81<", "  "};
    const std::vector<const char*> quotes = {"'", "\""};
    std::string out = dice.Below(2) ? "<?xml version=\"1.0\"?>\n" : "";
    out += "<keybind>\n";
    for (uint32_t m = 1 + dice.Below(3); m > 0; --m) {
        out += " <mode";
        for (uint32_t a = dice.Below(4); a > 0; --a) {
            const char* q = dice.Pick(quotes);
            const char* name = dice.Pick({"cls", "parentcls", "topcls", "replace", "Cls"});
            const char* value = dice.Pick(classes);
            out += std::string(" ") + name + "=" + q + value + q;
        }
        out += dice.Below(5) == 0 ? "/>\n" : ">\n";
        for (uint32_t c = dice.Below(6); c > 0; --c) {
            out += "  <command";
            for (uint32_t a = 1 + dice.Below(4); a > 0; --a) {
                const char* name = dice.Pick({"type", "trigger", "replace", "trigger", "type"});
                const char* value = name[1] == 'y'   ? dice.Pick({"keyseq", "keyseq", "keyseq", "macro", ""})
                                    : name[1] == 'r' ? dice.Pick(triggers)
                                                     : dice.Pick({"yes", "no", "YES"});
                const char* q = dice.Pick(quotes);
                out += std::string(" ") + name + "=" + q + value + q;
            }
            const char* text = dice.Pick(texts);
            const char* comment = dice.Below(4) == 0 ? "<!-- c -->" : "";
            out += std::string(">") + text + "</command>" + comment + "\n";
        }
        out += dice.Below(6) == 0 ? " </Mode>\n" : " </mode>\n";
    }
    out += dice.Below(8) == 0 ? "</ keybind>\n" : "</keybind>\n";
    return out;
}

// The samples: well-formed files, files cut short, files with a byte changed, and markup soup.
inline std::vector<ReaderSample> ReaderSamples() {
    SampleDice dice(29);
    std::vector<ReaderSample> samples;
    for (int i = 0; i < 12; ++i) samples.push_back({"well-formed-" + std::to_string(i), SampleBindingFile(dice)});
    for (int i = 0; i < 10; ++i) {
        std::string bytes = SampleBindingFile(dice);
        bytes.resize(dice.Below(static_cast<uint32_t>(bytes.size())));
        samples.push_back({"cut-short-" + std::to_string(i), bytes});
    }
    const char damage[] = {'<', '>', '\'', '"', '&', '/', ' ', '\0', '\x81'};
    for (int i = 0; i < 10; ++i) {
        std::string bytes = SampleBindingFile(dice);
        for (uint32_t k = 1 + dice.Below(3); k > 0; --k) {
            const uint32_t at = dice.Below(static_cast<uint32_t>(bytes.size()));
            bytes[at] = damage[dice.Below(sizeof damage)];
        }
        samples.push_back({"byte-changed-" + std::to_string(i), bytes});
    }
    const std::vector<const char*> soup = {"<", ">", "</", "/>", "mode", "command", " ", "'", "\"", "=",
                                           "&amp;", "&lt;", "&", ";", "\x81", "\xE0", "<!--", "-->", "x", "\n"};
    for (int i = 0; i < 6; ++i) {
        std::string bytes;
        for (uint32_t k = 5 + dice.Below(80); k > 0; --k) bytes += dice.Pick(soup);
        samples.push_back({"markup-soup-" + std::to_string(i), bytes});
    }
    return samples;
}

// What kbkey tree and kbkey dump printed for a sample, with the path of its file shown as FILE.
inline std::string ReaderRecord(const ReaderSample& sample, const std::string& path,
                                KbkeyRun (*run)(const std::vector<std::string>&)) {
    std::string record = "### " + sample.behaviour + "\n";
    for (const char* command : {"tree", "dump"}) {
        const KbkeyRun r = run({command, path});
        std::string err = r.err;
        for (size_t at = err.find(path); at != std::string::npos; at = err.find(path, at))
            err.replace(at, path.size(), "FILE");
        record += std::string("$ ") + command + " FILE: exit " + std::to_string(r.status) + "\n" + r.out +
                  "--- error output\n" + err + "--- end\n";
    }
    return record;
}
