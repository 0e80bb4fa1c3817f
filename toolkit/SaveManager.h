#pragma once

#include "engine/core/Object.h"
#include "framework/CorvaneMonoSingleton.h"

class CorvaneManager;

// The toolkit's earlier three-slot save manager. It may be absent from the loaded scenes; when
// it exists, the play session's host hands itself over when it wakes. Nothing else in this
// title uses it.
class SaveManager : public CorvaneMonoSingleton<SaveManager> {
public:
    // The session host; null while no session runs.
    engine::Ref<CorvaneManager> corvaneManager;

    void Awake() override;
};
