// The keystrokes of one firing, sent in one SendInput call (key_batch.h).
#include "hook/key_batch.h"

void StartBatch(KeyBatch& batch, ULONG_PTR extra) { StartBatch(batch, extra, batch.local, KeyBatch::LocalRoom); }

void StartBatch(KeyBatch& batch, ULONG_PTR extra, INPUT* room, int size) {
    batch.inputs = room;
    batch.room = size;
    batch.count = 0;
    batch.extra = extra;
    batch.modifiersDown = 0;
    batch.genericDown = 0;
}

namespace {

// The bit of a modifier key in a mask of ModifierKeys; 0 for any other key.
BYTE ModifierBitOf(WORD vk) {
    switch (vk) {
    case VK_SHIFT: return 1u << 0;
    case VK_CONTROL: return 1u << 2;
    case VK_MENU: return 1u << 4;
    }
    for (int i = 0; i < 8; ++i)
        if (vk == ModifierKeys[i]) return static_cast<BYTE>(1u << i);
    return 0;
}

}  // namespace

BYTE ModifierKeysDown(const BYTE* keyState) {
    BYTE keys = 0;
    for (int i = 0; i < 8; ++i)
        if (keyState[ModifierKeys[i]] & 0x80) keys |= static_cast<BYTE>(1u << i);
    return keys;
}

void AddKeystroke(KeyBatch& batch, BYTE vk, DWORD flags) {
    INPUT input;
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = 0;
    input.ki.dwFlags = flags;
    input.ki.time = 0;
    input.ki.dwExtraInfo = batch.extra;
    AddInput(batch, input);
}

void AddInput(KeyBatch& batch, const INPUT& input) {
    if (batch.count == batch.room) SendBatch(batch);
    batch.inputs[batch.count++] = input;
    if (input.ki.dwFlags & KEYEVENTF_UNICODE) return;
    const BYTE bit = ModifierBitOf(input.ki.wVk);
    const bool generic = input.ki.wVk == VK_SHIFT || input.ki.wVk == VK_CONTROL || input.ki.wVk == VK_MENU;
    batch.genericDown &= static_cast<BYTE>(~bit);
    if (input.ki.dwFlags & KEYEVENTF_KEYUP) {
        batch.modifiersDown &= static_cast<BYTE>(~bit);
    } else {
        batch.modifiersDown |= bit;
        if (generic) batch.genericDown |= bit;
    }
}

UINT SendBatch(KeyBatch& batch) {
    const UINT count = static_cast<UINT>(batch.count);
    // Emptied whatever SendInput accepts: inputs it did not take are not kept, and only the
    // returned number tells the caller.
    batch.count = 0;
    return count == 0 ? 0 : SendInput(count, batch.inputs, sizeof(INPUT));
}
