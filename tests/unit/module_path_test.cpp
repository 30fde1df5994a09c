// The path operations that turn the module's own path into the path of the binding file beside it.
#include "bindings/module_path.h"

#include "platform/win32.h"
#include "tests/support/test_support.h"

#include <cstring>
#include <string>

namespace {

// A path in a MAX_PATH buffer, with a guard byte behind the buffer that no operation may touch.
struct PathBuffer {
    char bytes[MAX_PATH + 1];
    // The path and its NUL must fit in MAX_PATH bytes, which means at most 259 characters; a
    // longer path would overwrite the guard.
    explicit PathBuffer(const std::string& path) {
        // Besides setting the guard, this puts non-zero bytes behind the path's NUL, so an
        // operation that fails to write its own terminator shows in Text().
        std::memset(bytes, 0x7E, sizeof bytes);
        std::memcpy(bytes, path.c_str(), path.size() + 1);
    }
    // 0x7E is positive even where char is signed, so the comparison with an int needs no cast.
    bool GuardIntact() const { return bytes[MAX_PATH] == 0x7E; }
    std::string Text() const { return bytes; }
};

// "D:\" and then 'a's up to length bytes.
std::string LongPath(size_t length) { return "D:\\" + std::string(length - 3, 'a'); }

TEST(StripFileName, CutsTheLastComponent) {
    struct Case {
        const char* behaviour;
        std::string before;
        BOOL result;
        std::string after;
    };
    const Case cases[] = {
        {"module-in-folder", "D:\\dir\\mod.dll", TRUE, "D:\\dir"},
        {"module-in-root-keeps-drive-alone", "D:\\mod.dll", TRUE, "D:"},
        {"bare-file-name-has-no-folder", "mod.dll", FALSE, "mod.dll"},
        {"trailing-backslash-cuts-last-folder", "D:\\dir\\sub\\", TRUE, "D:\\dir"},
        {"root-alone-is-not-cut", "D:\\", FALSE, "D:\\"},
        {"empty-stays-empty", "", FALSE, ""},
        {"leading-backslash-leaves-empty-folder", "\\mod.dll", TRUE, ""},
        {"forward-slash-is-no-separator", "D:/dir/mod.dll", FALSE, "D:/dir/mod.dll"},
        {"network-path", "\\\\server\\share\\mod.dll", TRUE, "\\\\server\\share"},
    };
    for (const Case& c : cases) {
        // The cut is made in place, so each case needs a fresh buffer.
        PathBuffer path(c.before);
        EXPECT_EQ(StripFileName(path.bytes), c.result) << c.behaviour;
        EXPECT_EQ(path.Text(), c.after) << c.behaviour;
    }
}

TEST(AppendFileName, PutsOneBackslashBetween) {
    struct Case {
        const char* behaviour;
        std::string before;
        const char* name;
        BOOL result;
        std::string after;
    };
    // The buffer's 260 bytes hold 259 characters and the NUL. A folder of 249 takes a backslash
    // and the 9 characters of kbkey.xml: 249 + 1 + 9 = 259, which fits. With 250 the backslash is
    // already written when the name proves too long, so the result is FALSE and the backslash
    // stays. A folder of 259 has no room even for that and is left as it was.
    const Case cases[] = {
        {"folder", "D:\\dir", "kbkey.xml", TRUE, "D:\\dir\\kbkey.xml"},
        {"drive-alone", "D:", "kbkey.xml", TRUE, "D:\\kbkey.xml"},
        {"trailing-backslash-is-kept-single", "D:\\dir\\", "kbkey.xml", TRUE, "D:\\dir\\kbkey.xml"},
        {"empty-path-takes-name-alone", "", "kbkey.xml", TRUE, "kbkey.xml"},
        {"empty-name-changes-nothing", "D:\\dir", "", TRUE, "D:\\dir"},
        {"name-is-not-examined", "D:\\dir", "\\kbkey.xml", TRUE, "D:\\dir\\\\kbkey.xml"},
        {"folder-of-249-bytes-fills-the-buffer", LongPath(249), "kbkey.xml", TRUE, LongPath(249) + "\\kbkey.xml"},
        {"folder-of-250-bytes-keeps-its-backslash", LongPath(250), "kbkey.xml", FALSE, LongPath(250) + "\\"},
        {"folder-of-259-bytes-has-no-room-for-backslash", LongPath(259), "kbkey.xml", FALSE, LongPath(259)},
        {"name-exactly-filling-the-buffer", LongPath(257) + "\\", "x", TRUE, LongPath(257) + "\\x"},
        {"name-one-byte-too-long", LongPath(257) + "\\", "xy", FALSE, LongPath(257) + "\\"},
    };
    for (const Case& c : cases) {
        PathBuffer path(c.before);
        EXPECT_EQ(AppendFileName(path.bytes, c.name), c.result) << c.behaviour;
        EXPECT_EQ(path.Text(), c.after) << c.behaviour;
        EXPECT_LE(path.Text().size(), size_t(MAX_PATH - 1)) << c.behaviour;
        // The text alone would not show a write past the end, since Text() stops at the first NUL.
        EXPECT_TRUE(path.GuardIntact()) << c.behaviour;
    }
}

// On success the result points at the terminating NUL, so a caller can go on writing there; null
// means that the path was left as it was.
TEST(AppendBackslash, TestsTheRoomFirst) {
    struct Case {
        const char* behaviour;
        std::string before;
        bool appended;  // false: null returned
        std::string after;
    };
    // A path that already ends in a backslash needs no room, which is why 259 characters pass when
    // the last of them is one.
    const Case cases[] = {
        {"empty-becomes-a-backslash", "", true, "\\"},
        {"plain-folder", "D:\\dir", true, "D:\\dir\\"},
        {"already-there-is-not-doubled", "D:\\dir\\", true, "D:\\dir\\"},
        {"258-bytes-still-fit", LongPath(258), true, LongPath(258) + "\\"},
        {"259-bytes-do-not", LongPath(259), false, LongPath(259)},
        {"259-bytes-ending-in-backslash-need-nothing", LongPath(258) + "\\", true, LongPath(258) + "\\"},
    };
    for (const Case& c : cases) {
        PathBuffer path(c.before);
        char* end = AppendBackslash(path.bytes);
        if (c.appended) {
            // A null has to stop the test here, because the next line reads through end.
            ASSERT_NE(end, nullptr) << c.behaviour;
            EXPECT_EQ(*end, '\0') << c.behaviour;
            // D:\dir has 6 characters, so with the backslash added end lies 7 past the start.
            EXPECT_EQ(end - path.bytes, static_cast<long>(c.after.size())) << c.behaviour;
        } else {
            EXPECT_EQ(end, nullptr) << c.behaviour;
        }
        EXPECT_EQ(path.Text(), c.after) << c.behaviour;
        EXPECT_TRUE(path.GuardIntact()) << c.behaviour;
    }
}

TEST(FindFileNamePart, PointsAfterTheLastSeparator) {
    struct Case {
        const char* behaviour;
        const char* path;
        const char* part;
    };
    const Case cases[] = {
        {"file-in-folder", "D:\\dir\\mod.dll", "mod.dll"},
        {"trailing-backslash-belongs-to-the-part", "D:\\dir\\sub\\", "sub\\"},
        {"no-separator-is-all-name", "mod.dll", "mod.dll"},
        {"root-alone-is-all-name", "D:\\", "D:\\"},
        {"empty", "", ""},
        {"lone-backslash", "\\", "\\"},
    };
    for (const Case& c : cases) {
        const char* part = FindFileNamePart(c.path);
        EXPECT_STREQ(part, c.part) << c.behaviour;
        // Equal text could also stand at another address; the offset ties the result to the path
        // that was passed. For D:\dir\mod.dll it is 14 - 7 = 7.
        EXPECT_EQ(part - c.path, static_cast<long>(std::strlen(c.path) - std::strlen(c.part))) << c.behaviour;
    }
}

// An empty string has no last character and must give false, and a forward slash does not count.
TEST(EndsWithBackslash, LooksAtTheLastCharacter) {
    EXPECT_FALSE(EndsWithBackslash(""));
    EXPECT_TRUE(EndsWithBackslash("\\"));
    EXPECT_TRUE(EndsWithBackslash("D:\\dir\\"));
    EXPECT_FALSE(EndsWithBackslash("D:\\dir"));
    EXPECT_FALSE(EndsWithBackslash("D:/dir/"));
}

TEST(FindLastChar, SearchesOnlyTheRange) {
    // The backslashes stand at offsets 1 and 3. A range that ends at 3 therefore finds the one at
    // 1, and a range that ends at 1 holds only the a.
    const char path[] = "a\\b\\c";
    EXPECT_EQ(FindLastChar(path, path + 5, '\\'), path + 3);
    EXPECT_EQ(FindLastChar(path, path + 3, '\\'), path + 1) << "end is not included";
    EXPECT_EQ(FindLastChar(path, path + 1, '\\'), nullptr);
    EXPECT_EQ(FindLastChar(path, path, '\\'), nullptr) << "empty range";
    EXPECT_EQ(FindLastChar(path + 4, path + 2, '\\'), nullptr) << "end before start";
}

// Shift_JIS: 0x95 0x5C and 0x83 0x5C are kanji and katakana whose second byte is a backslash.
const char Kanji[] = "\x95\x5C";
const char Katakana[] = "\x83\x5C";

TEST(DoubleBytePaths, SecondByteBackslashIsNoSeparator) {
    // The expectations hold only where 0x95 and 0x83 are lead bytes, as they are in code page 932.
    REQUIRE_CODE_PAGE(932);
    const std::string dir = std::string("D:\\dir\\");
    struct Case {
        const char* behaviour;
        std::string path;
        size_t partOffset;
        BOOL stripped;
        std::string folder;
    };
    // partOffset counts bytes, two for a double-byte character: D:\, the kanji and the separator
    // make 3 + 2 + 1 = 6. A cut removes the separator too, so the folder that remains is one byte
    // shorter than partOffset.
    const Case cases[] = {
        {"last-character-double-byte", dir + Kanji, 7, TRUE, "D:\\dir"},
        {"two-such-characters-at-the-end", dir + Kanji + Katakana, 7, TRUE, "D:\\dir"},
        {"such-character-inside-the-name", dir + Kanji + "b.dll", 7, TRUE, "D:\\dir"},
        {"such-character-ends-the-folder", std::string("D:\\") + Kanji + "\\mod.dll", 6, TRUE,
         std::string("D:\\") + Kanji},
        {"folder-of-such-characters-only", std::string(Kanji) + Katakana + "\\mod.dll", 5, TRUE,
         std::string(Kanji) + Katakana},
        {"real-trailing-backslash-after-one", dir + Kanji + "\\", 7, TRUE, "D:\\dir"},
        {"no-real-separator", std::string(Kanji) + "mod.dll", 0, FALSE, std::string(Kanji) + "mod.dll"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFileNamePart(c.path.c_str()) - c.path.c_str(), static_cast<long>(c.partOffset))
            << c.behaviour;
        PathBuffer path(c.path);
        EXPECT_EQ(StripFileName(path.bytes), c.stripped) << c.behaviour;
        EXPECT_EQ(path.Text(), c.folder) << c.behaviour;
    }
}

TEST(DoubleBytePaths, FolderEndingInSecondByteBackslashGetsItsSeparator) {
    REQUIRE_CODE_PAGE(932);
    const std::string folder = std::string("D:\\") + Kanji;
    // The last byte is 0x5C but belongs to the kanji. Judging by that byte alone would make
    // AppendFileName join the name on without a separator.
    EXPECT_FALSE(EndsWithBackslash(folder.c_str()));
    EXPECT_TRUE(EndsWithBackslash((folder + "\\").c_str()));
    PathBuffer path(folder);
    EXPECT_EQ(AppendFileName(path.bytes, "kbkey.xml"), TRUE);
    EXPECT_EQ(path.Text(), folder + "\\kbkey.xml");
}

TEST(DoubleBytePaths, CharacterStraddlingTheEndIsSteppedOverWhole) {
    REQUIRE_CODE_PAGE(932);
    // The bytes at offsets 0 to 4 are a, backslash, 0x95, 0x5C, backslash; only offsets 1 and 4
    // are separators.
    const std::string path = std::string("a\\") + Kanji + "\\";
    const char* p = path.c_str();
    // The range holds 0x95 without its second byte. Stepping over the pair lands beyond end, and
    // the search must stop there too instead of running on to the backslash at offset 4.
    EXPECT_EQ(FindLastChar(p, p + 3, '\\'), p + 1) << "the range ends inside the character";
    EXPECT_EQ(FindLastChar(p, p + 4, '\\'), p + 1) << "its second byte is not a backslash";
    EXPECT_EQ(FindLastChar(p, p + 5, '\\'), p + 4);
}

// A lead byte is one character with the byte after it, but not with the NUL that ends the string:
// the lead byte then stands alone, and the NUL after it is a character of its own.
TEST(DoubleBytePaths, LeadByteBeforeTheNulStandsAlone) {
    REQUIRE_CODE_PAGE(932);
    const char path[] = "a\\\x95\0\\";
    EXPECT_EQ(FindLastChar(path, path + 4, '\0'), path + 3) << "the NUL is not swallowed by the lead byte";
    EXPECT_EQ(FindLastChar(path, path + 5, '\\'), path + 4) << "the walk goes on after it";
    EXPECT_STREQ(FindFileNamePart(path), "\x95") << "a path cut after a lead byte";
}

TEST(SingleBytePaths, ByteAfterAnAccentedLetterIsASeparator) {
    REQUIRE_CODE_PAGE(1252);
    // In code page 1252 0x95 is a bullet, not a lead byte: the 0x5C after it separates.
    const std::string path = std::string("D:\\dir\\") + Kanji + "b.dll";
    // The last separator is the byte at offset 8, right after 0x95, so the part starts at offset
    // 9.
    EXPECT_STREQ(FindFileNamePart(path.c_str()), "b.dll");
}

}  // namespace
