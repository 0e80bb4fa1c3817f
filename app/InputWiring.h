#pragma once

// Connects the input layer to the framework: its hooks to the application singleton, the audio
// controller, the settings record and the image cache, and the touch controls and the button
// mapping to the framework's announcements. The app runs it once at start-up; running it again
// replaces the earlier wiring.
void WireInputHooks();
