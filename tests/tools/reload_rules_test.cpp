// When a host checks a binding file that is being saved: each row a story of what the host sees
// of the file at which time, and the times at which it checks it.
#include "tools/kbhost/reload_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The file as the host sees it: a size and a write time, or none.
WatchedFile File(uint64_t size, uint64_t written) { return WatchedFile{true, size, written}; }
const WatchedFile Gone{false, 0, 0};

struct Seen {
    uint32_t at;  // when the folder changed
    WatchedFile file;
};

// Runs the host's watch: it looks at each change, and again whenever the rule's wait runs out,
// until a few seconds after the last change; the times at which it checks the file.
std::vector<uint32_t> Checks(const WatchedFile& start, const std::vector<Seen>& seen) {
    SettleState state = StartSettle(start);
    std::vector<uint32_t> checks;
    WatchedFile file = start;
    size_t next = 0;
    for (uint32_t now = 0; now < 10000;) {
        if (next < seen.size() && seen[next].at == now) file = seen[next++].file;
        if (FileSettled(state, file, now)) checks.push_back(now);
        const uint32_t wait = SettleWait(state, now);
        const uint32_t nextChange = next < seen.size() ? seen[next].at : 10000;
        now = wait == NoSettleWait || now + wait > nextChange ? nextChange : now + wait;
    }
    return checks;
}

TEST(SettleRule, ChecksOnceTheFileHasStayedTheSame) {
    struct Case {
        const char* behaviour;
        std::vector<Seen> seen;
        std::vector<uint32_t> checks;
    };
    const WatchedFile before = File(100, 1);
    const Case cases[] = {
        {"one-write", {{1000, File(120, 2)}}, {1300}},
        {"a-burst-of-writes-is-checked-once-after-the-last", {{1000, File(10, 2)}, {1100, File(60, 3)}, {1250, File(120, 4)}},
         {1550}},
        {"a-write-in-place-of-the-same-size", {{1000, File(100, 2)}}, {1300}},
        {"save-by-rename-old-away-then-new-in", {{1000, Gone}, {1010, File(120, 2)}}, {1310}},
        {"delete-then-create-a-second-later", {{1000, Gone}, {2000, File(120, 2)}}, {2300}},
        {"a-file-gone-for-good-is-checked-after-a-while", {{1000, Gone}}, {3000}},
        {"another-file-of-the-folder-changed", {{1000, before}}, {}},
        {"two-saves-apart-are-two-checks", {{1000, File(120, 2)}, {5000, File(130, 3)}}, {1300, 5300}},
        {"a-write-while-waiting-starts-the-wait-anew", {{1000, File(120, 2)}, {1299, File(130, 3)}}, {1599}},
        {"a-file-written-empty-first-is-checked-once-its-text-is-there", {{1000, File(0, 2)}, {1500, File(120, 3)}},
         {1800}},
        {"a-file-left-empty-is-checked-after-a-while", {{1000, File(0, 2)}}, {3000}},
    };
    for (const Case& c : cases) EXPECT_EQ(Checks(before, c.seen), c.checks) << c.behaviour;
}

}  // namespace
