#pragma once

// The console: a machine whose whole condition is one 140,620-byte state. Reset, step and render
// are pure functions of the state, the ROM image and the pads, in integer arithmetic only, so the
// same inputs give the same states and frames on every host (local-network lockstep relies on
// it). Any 140,620 bytes are a state the machine runs without faulting, since states also come
// from files and peers.
//
// State layout:
//   0x00000 system registers, 1024 bytes (tag, ROM id, scroll, pad latches)
//   0x00400 work RAM, 64 KiB (the RAM entry points' address space; map in morvath_api.h)
//   0x10400 backup RAM, 8 KiB (written to the backup-RAM file)
//   0x12400 video RAM, 64 KiB (tiles, background map, sprite shapes, text layer)
//   0x22400 colour RAM, 64 colours x 3 bytes
//   0x224C0 sound generator, 140 bytes (four square-wave channels)

#include <cstddef>
#include <cstdint>

#include "platform/morvath/Rom.h"

namespace morvath {

inline constexpr size_t kStateSize = 140620;
inline constexpr size_t kSysOff = 0x00000, kSysSize = 1024;
inline constexpr size_t kRamOff = 0x00400, kRamSize = 0x10000;
inline constexpr size_t kBramOff = 0x10400, kBramSize = 8192;
inline constexpr size_t kVramOff = 0x12400, kVramSize = 0x10000;
inline constexpr size_t kCramOff = 0x22400, kCramSize = 192;
inline constexpr size_t kPsgOff = 0x224C0, kPsgSize = 140;
static_assert(kPsgOff + kPsgSize == kStateSize);

inline constexpr int kWidth = 320, kHeight = 240;
inline constexpr size_t kFrameSize = kWidth * kHeight * 3;
inline constexpr int kSamplesPerFrame = 800;  // 48 kHz at 60 frames a second
inline constexpr int kPadSize = 13;

// A 13-byte pad array as a bit mask (bit i = button i pressed).
uint16_t PadMask(const uint8_t* pad);

void ResetMachine(uint8_t* state, const uint8_t* rom, const RomLayout& layout);
// Runs one frame; writes that frame's sound into pcm (kSamplesPerFrame mono samples).
void StepMachine(uint8_t* state, const uint8_t* rom, const RomLayout& layout, uint16_t pad1,
                 uint16_t pad2, int16_t* pcm);
// Draws the picture of a state: 320 x 240, R G B, rows bottom to top (the first row is the
// picture's bottom line), the screen texture's own order.
void RenderFrame(const uint8_t* state, uint8_t* rgb);

}  // namespace morvath
