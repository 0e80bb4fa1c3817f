#pragma once

// Rewind history: the newest state in full and, for each older one, an LZ4 block of the XOR
// between it and its successor. Playback walks from the newest state backwards, undoing one
// delta a frame, so no keyframes are needed and dropping the oldest delta keeps the rest valid.
// Memory is bounded by the frame count (seconds x 60) and by a byte budget.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace morvath {

class RewindHistory {
public:
    static constexpr int kMaxSeconds = 600;
    static constexpr size_t kByteBudget = 32u << 20;

    // 0 or less: off. Clears the history.
    void Setup(int seconds);
    bool enabled() const { return capacity_ > 0; }
    void Clear();

    // Records the state reached by a frame.
    void Push(const uint8_t* state);

    // Playback, newest first: the first call takes the newest state, each further call steps one
    // state back. False when there is nothing further back (or no history).
    bool PlaybackNext();
    bool playing() const { return playing_; }
    // The state playback stands on (valid while playing).
    const uint8_t* cursor() const { return cursor_.data(); }
    // Continues from the cursor: the states newer than it are dropped. False when not playing.
    bool Settle(uint8_t* stateOut);
    void StopPlayback() { playing_ = false; }

    size_t memoryBytes() const;
    int frames() const { return hasHead_ ? static_cast<int>(deltas_.size()) + 1 : 0; }

private:
    void Trim();

    int capacity_ = 0;  // states kept, head included
    bool hasHead_ = false;
    std::vector<uint8_t> head_;
    std::deque<std::vector<uint8_t>> deltas_;  // back() is the delta from head_ to the one before
    size_t deltaBytes_ = 0;
    std::vector<uint8_t> scratch_, packed_;

    bool playing_ = false;
    size_t pos_ = 0;  // deltas still to undo from the cursor
    std::vector<uint8_t> cursor_;
};

}  // namespace morvath
