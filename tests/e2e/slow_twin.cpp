// A twin that takes its time: copied as kbhost64.exe beside a host, it is started as the real twin
// is ("kbhost64 --twin PARENT READY") but installs no hook and sets READY only after a minute,
// longer than a host waits for a twin (20 s), or once PARENT has ended. It lets the end-to-end
// tests show that a twin's slow start holds up nothing in the host that started it.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

const DWORD StartMs = 60000;

HANDLE HandleArgument(const char* text) {
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::strtoull(text, nullptr, 10)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--twin") != 0) return 2;
    const HANDLE parent = HandleArgument(argv[2]);
    const HANDLE ready = HandleArgument(argv[3]);
    WaitForSingleObject(parent, StartMs);
    SetEvent(ready);
    return 0;
}
