#include "input/ActiveController.h"

void ActiveController::LoadMappingData(bool loadDefault) {}
