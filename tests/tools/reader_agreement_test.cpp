// The document tree's reader against the one before it: on seeded sample files, broken ones among
// them, kbkey tree and kbkey dump print what they printed then, byte for byte, to standard output
// and standard error, with the same exit status. fixtures/reader_agreement.txt holds what the
// reader before the document arena printed for these samples (reader_samples.h).
#include "tests/support/temp_files.h"
#include "tests/tools/reader_samples.h"
#include "tests/tools/run_kbkey.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// The fixture's records by the behaviour each begins with.
std::map<std::string, std::string> RecordsOf(const std::string& text) {
    std::map<std::string, std::string> records;
    std::string name;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 4, "### ") == 0) name = line.substr(4);
        records[name] += line + "\n";
    }
    return records;
}

TEST(ReaderAgreement, TreeAndDumpPrintWhatTheReaderBeforePrinted) {
    const std::string fixture = ReadWholeFile(std::string(KB_SOURCE_DIR) + "/tests/tools/fixtures/reader_agreement.txt");
    const std::map<std::string, std::string> expected = RecordsOf(fixture);
    const std::vector<ReaderSample> samples = ReaderSamples();
    ASSERT_EQ(expected.size(), samples.size()) << "one record per sample";
    for (const ReaderSample& sample : samples) {
        TempFile file(sample.bytes);
        const auto it = expected.find(sample.behaviour);
        ASSERT_NE(it, expected.end()) << sample.behaviour;
        EXPECT_EQ(ReaderRecord(sample, file.Path(), RunKbkey), it->second) << sample.behaviour;
    }
}

}  // namespace
