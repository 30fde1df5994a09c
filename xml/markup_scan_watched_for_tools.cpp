// The scan as a tool watches it (ScanMarkupWatched): the scanner's own steps, telling an
// XmlScanWatch what they find. The module never watches its scan, and this code is not part of it.
#include "xml/markup_scanner.h"

#include "xml/markup_scan.h"

namespace {

struct ScanReports {
    static constexpr bool watching = true;
    const XmlScanWatch& watch;
    void Tag(const char* lessThan, const char* greaterThan) {
        if (watch.onTag) watch.onTag(watch.user, lessThan, greaterThan);
    }
    void LeadByte(const char* leadByte) {
        if (watch.onLeadByte) watch.onLeadByte(watch.user, leadByte);
    }
};

}  // namespace

int ScanMarkupWatched(const XmlHandlers* handlers, const XmlScanWatch& watch, const char* begin, const char* end,
                      const char** next) {
    ScanReports reports{watch};
    return Scan(handlers, begin, end, next, reports);
}
