/*
 * Keeps a bounded history of machine states and plays it back from newest to oldest. Push stores
 * the XOR of the old head and the new state as an LZ4 block, then Trim drops blocks from the old
 * end. PlaybackNext starts a copy of head_ in cursor_ and undoes one delta a call; Settle turns
 * that cursor into the new head. Setup with a positive time has to come first, as Push ignores
 * states while capacity_ is 0.
 */
#include "platform/morvath/Rewind.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

#include "platform/morvath/Machine.h"

namespace morvath {

namespace {
// Bookkeeping of one stored delta beyond its bytes (vector header, allocator, deque slot).
constexpr size_t kEntryOverhead = sizeof(std::vector<uint8_t>) + 16;

// out = a ^ b over n bytes, eight at a time (out may be a or b).
void Xor(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t x[4], y[4];
        std::memcpy(x, a + i, 32);
        std::memcpy(y, b + i, 32);
        for (int k = 0; k < 4; ++k) x[k] ^= y[k];
        std::memcpy(out + i, x, 32);
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        x ^= y;
        std::memcpy(out + i, &x, 8);
    }
    for (; i < n; ++i) out[i] = a[i] ^ b[i];
}

// delta = head ^ state, then head = state, in one pass over the three buffers.
void XorAndKeep(uint8_t* delta, uint8_t* head, const uint8_t* state, size_t n) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t h[4], s[4];
        std::memcpy(h, head + i, 32);
        std::memcpy(s, state + i, 32);
        // h already holds the old head, so head can be overwritten before the XOR is taken.
        std::memcpy(head + i, s, 32);
        for (int k = 0; k < 4; ++k) h[k] ^= s[k];
        std::memcpy(delta + i, h, 32);
    }
    for (; i < n; ++i) {
        delta[i] = head[i] ^ state[i];
        head[i] = state[i];
    }
}
}  // namespace

void RewindHistory::Setup(int seconds) {
    Clear();
    // Clamping before the multiplication keeps the product small: 10 seconds give 600 states, 1000
    // seconds are cut to 600 and give 36000.
    capacity_ = seconds <= 0 ? 0 : std::min(seconds, kMaxSeconds) * 60;
    // Swapping with an empty temporary frees the storage, which clear() would keep and
    // memoryBytes() would still count.
    if (capacity_ == 0) {
        // Off: give the buffers back.
        std::vector<uint8_t>().swap(head_);
        std::vector<uint8_t>().swap(cursor_);
        std::vector<uint8_t>().swap(scratch_);
        std::vector<uint8_t>().swap(packed_);
    }
}

void RewindHistory::Clear() {
    hasHead_ = false;
    deltas_.clear();
    deltaBytes_ = 0;
    playing_ = false;
}

void RewindHistory::Push(const uint8_t* state) {
    if (capacity_ <= 0) return;
    playing_ = false;
    if (!hasHead_) {
        head_.assign(state, state + kStateSize);
        hasHead_ = true;
        return;
    }
    scratch_.resize(kStateSize);
    XorAndKeep(scratch_.data(), head_.data(), state, kStateSize);
    packed_.resize(static_cast<size_t>(LZ4_compressBound(kStateSize)));
    const int n = LZ4_compress_default(
        reinterpret_cast<const char*>(scratch_.data()), reinterpret_cast<char*>(packed_.data()),
        static_cast<int>(kStateSize), static_cast<int>(packed_.size()));
    if (n <= 0) {
        // Cannot happen with a bound-sized buffer; start over rather than keep a broken chain
        // (head_ already holds the state).
        Clear();
        // Clear() has just reset this flag, and without it the next Push would not build its delta
        // on head_.
        hasHead_ = true;
        return;
    }
    deltas_.emplace_back(packed_.begin(), packed_.begin() + n);
    deltaBytes_ += static_cast<size_t>(n) + kEntryOverhead;
    Trim();
}

void RewindHistory::Trim() {
    // The + 1 counts head_, which has no delta: a capacity of 600 leaves room for 599 deltas.
    while (!deltas_.empty() &&
           (static_cast<int>(deltas_.size()) + 1 > capacity_ || deltaBytes_ > kByteBudget)) {
        deltaBytes_ -= deltas_.front().size() + kEntryOverhead;
        deltas_.pop_front();
    }
}

bool RewindHistory::PlaybackNext() {
    if (!hasHead_) return false;
    if (!playing_) {
        playing_ = true;
        cursor_ = head_;
        // With three deltas pos_ starts at 3: this call shows the head, the next three undo
        // deltas_[2], [1] and [0], and the fifth returns false with the cursor still on the oldest
        // state.
        pos_ = deltas_.size();
        return true;
    }
    if (pos_ == 0) return false;
    const auto& d = deltas_[pos_ - 1];
    scratch_.resize(kStateSize);
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(d.data()),
                                      reinterpret_cast<char*>(scratch_.data()),
                                      static_cast<int>(d.size()), static_cast<int>(kStateSize));
    // An undecodable delta cuts off everything older. The cursor has not been touched yet, so it
    // still holds the last good state, and pos_ = 0 makes further calls stop too.
    if (n != static_cast<int>(kStateSize)) {
        pos_ = 0;
        return false;
    }
    Xor(cursor_.data(), cursor_.data(), scratch_.data(), kStateSize);
    --pos_;
    return true;
}

bool RewindHistory::Settle(uint8_t* stateOut) {
    if (!playing_) return false;
    playing_ = false;
    // The first pos_ deltas lead back from the cursor and stay; those behind them lead to newer
    // states.
    while (deltas_.size() > pos_) {
        deltaBytes_ -= deltas_.back().size() + kEntryOverhead;
        deltas_.pop_back();
    }
    head_ = cursor_;
    std::memcpy(stateOut, cursor_.data(), kStateSize);
    return true;
}

size_t RewindHistory::memoryBytes() const {
    size_t bytes = deltaBytes_ + head_.capacity() + cursor_.capacity() + scratch_.capacity() +
                   packed_.capacity();
    return bytes;
}

}  // namespace morvath
