#include "toolkit/SaveManager.h"

void SaveManager::Awake() {
    CorvaneMonoSingleton<SaveManager>::Awake();
}
