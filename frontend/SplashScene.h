#pragma once

#include "framework/BaseGameScene.h"

// The splash screen's scene component.
class SplashScene : public BaseGameScene {};
