// BIOS keyboard services of the virtual PC: the 15-key buffer, the blocking read and the check.
#include "platform/virtual_pc.h"

namespace selfdoc {

bool VirtualPc::push_key(KeyPress key) {
    if (key_count_ == keyboard_capacity) return false;
    keys_[(key_first_ + key_count_) % keyboard_capacity] = key;
    ++key_count_;
    return true;
}

// Waits through the client until a key is typed. A drained PC answers Esc at once, to every read.
KeyPress VirtualPc::read_key() {
    if (drained_) {
        if (drained_escapes_ > 0) --drained_escapes_;
        client_.drained_key_read(*this);
        return esc_key;
    }
    client_.flush(*this, Flush::key_read);
    while (key_count_ == 0) {
        if (drained_) return esc_key;
        client_.await_key(*this);
    }
    const KeyPress key = keys_[key_first_];
    key_first_ = static_cast<uint8_t>((key_first_ + 1) % keyboard_capacity);
    --key_count_;
    return key;
}

// The oldest key, left in the buffer. An empty check lets time pass after it has answered; on a
// drained PC it also brings a full buffer of Esc keys for the checks after it.
std::optional<KeyPress> VirtualPc::peek_key() {
    if (drained_ && drained_escapes_ > 0) return esc_key;
    if (drained_) drained_escapes_ = keyboard_capacity;
    else if (key_count_ != 0) return keys_[key_first_];
    client_.time_passes(*this, Poll::key_check);
    return std::nullopt;
}

}  // namespace selfdoc
