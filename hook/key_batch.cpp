// The keystrokes of one firing, sent in one SendInput call (key_batch.h).
#include "hook/key_batch.h"

void StartBatch(KeyBatch& batch, ULONG_PTR extra) {
    batch.count = 0;
    batch.extra = extra;
}

void AddKeystroke(KeyBatch& batch, BYTE vk, DWORD flags) {
    // Keeps the write below in bounds: the 161st keystroke sends the first 160 and becomes entry
    // 0.
    if (batch.count == KeyBatch::Room) SendBatch(batch);
    INPUT& input = batch.inputs[batch.count++];
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = 0;
    input.ki.dwFlags = flags;
    input.ki.time = 0;
    input.ki.dwExtraInfo = batch.extra;
}

void AddInput(KeyBatch& batch, const INPUT& input) { batch.inputs[batch.count++] = input; }

UINT SendBatch(KeyBatch& batch) {
    const UINT count = static_cast<UINT>(batch.count);
    // Emptied whatever SendInput accepts: inputs it did not take are not kept, and only the
    // returned number tells the caller.
    batch.count = 0;
    return count == 0 ? 0 : SendInput(count, batch.inputs, sizeof(INPUT));
}
