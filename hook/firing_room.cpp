// The process's one room for a firing's typed-ahead keys (type_ahead.h). Zero until a binding
// fires, so it lies in the module's uninitialised data, which takes no room in the file and no
// memory of a program until a binding fires in it: the Windows build compiles this file without
// a section per object, which the linker would keep as initialised data.
#include "hook/type_ahead.h"

namespace {

FiringRoom TheFiringRoom;
volatile LONG FiringRoomClaimed = 0;  // 1 while a thread holds the room

}  // namespace

FiringRoom* ClaimFiringRoom() {
    return InterlockedCompareExchange(&FiringRoomClaimed, 1, 0) == 0 ? &TheFiringRoom : nullptr;
}

void ReleaseFiringRoom() { InterlockedExchange(&FiringRoomClaimed, 0); }
