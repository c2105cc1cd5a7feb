#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"
#include "platform/mouse_driver.h"

namespace platform {
namespace {

std::deque<PcKey> Buffer;
bool ScanPending = false;
std::uint8_t PendingScan = 0;

}  // namespace

std::uint8_t ReadKeyRaw() {
    if (ScanPending) {
        ScanPending = false;
        return PendingScan;
    }
    while (Buffer.empty()) {
        // A blocking read is not a mouse wait: reporting goes off.
        MouseDriverNoteBlockingRead();
        CurrentBackend().WaitForInput(-1);
    }
    PcKey key = Buffer.front();
    Buffer.pop_front();
    // The enhanced keyboard's grey cursor block arrives as E0h plus the scan
    // code; it is returned like its keypad twin.
    if (key.character == 0xE0 && key.scan > 0x46) key.character = 0;
    if (key.character == 0) {
        ScanPending = true;
        PendingScan = key.scan;
    }
    return key.character;
}

bool KeyAvailable() {
    if (ScanPending || !Buffer.empty()) return true;
    CurrentBackend().WaitForInput(KeyAvailableWaitMs);
    return !Buffer.empty();
}

void PushKey(PcKey key) { Buffer.push_back(key); }

void ResetKeyboardForTest() {
    Buffer.clear();
    ScanPending = false;
    PendingScan = 0;
}

}  // namespace platform
