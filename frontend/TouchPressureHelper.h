#pragma once

#include "framework/CorvaneMonoSingleton.h"

// Reads the pressure of the current touches by finger id. A finger that is not down reads
// pressure 1 of at most 1.
class TouchPressureHelper : public SingletonMono<TouchPressureHelper> {
public:
    static constexpr int PEEK = 1001;
    static constexpr int POP = 1002;

    float currentPressure = 0;
    float deltaPressurePerSecond = 2;
    float maximumPossiblePressure = 2;

    // Whether the platform reports touch pressure (read-only).
    bool touchPressureSupported() const;
    // pointerID when a current touch has that finger id, else -1.
    int getTouchID(int pointerID) const;
    // Whether a current touch with that finger id has not ended.
    bool isPressed(int pointerID) const;
    float getPressure(int pointerID) const;
    float getMaximumPossiblePressure(int pointerID) const;
    static void touch3DVibrate(int value);
};
