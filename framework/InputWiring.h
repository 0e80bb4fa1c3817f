#pragma once

// Connects the input layer's hooks to the application singleton, the audio controller, the
// settings record and the image cache. Run when the application singleton registers.
void WireInputHooks();
