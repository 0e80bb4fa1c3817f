#pragma once

// States of the multiplayer waiting dialog.
enum class DIALOGWAITINSTATE {
    WAITING = 0,
    PAUSE = 1,
    INTERRUPT = 2,
    WRONGROM = 3,
};
