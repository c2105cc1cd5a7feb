#include "platform/keyboard.h"

#include "platform/backend.h"
#include "platform/mouse_driver.h"
#include "platform/pc.h"

namespace platform {

std::uint8_t ReadKeyRaw() {
    KeyboardState& keyboard = ThePc().keyboard;
    if (keyboard.scanPending) {
        keyboard.scanPending = false;
        return keyboard.pendingScan;
    }
    while (keyboard.queue.empty()) {
        // A blocking read is not a mouse wait: reporting goes off.
        MouseDriverNoteBlockingRead();
        CurrentBackend().WaitForInput(-1);
    }
    PcKey key = keyboard.queue.front();
    keyboard.queue.pop_front();
    // The enhanced keyboard's grey cursor block arrives as E0h plus the scan
    // code; it is returned like its keypad twin.
    if (key.character == 0xE0 && key.scan > 0x46) key.character = 0;
    if (key.character == 0) {
        keyboard.scanPending = true;
        keyboard.pendingScan = key.scan;
    }
    return key.character;
}

bool KeyAvailable() {
    const KeyboardState& keyboard = ThePc().keyboard;
    if (keyboard.scanPending || !keyboard.queue.empty()) return true;
    CurrentBackend().WaitForInput(KeyAvailableWaitMs);
    return !keyboard.queue.empty();
}

void PushKey(PcKey key) { ThePc().keyboard.queue.push_back(key); }

}  // namespace platform
