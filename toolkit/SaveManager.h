#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "framework/CorvaneMonoSingleton.h"
#include "saves/SaveStateCompleted.h"

namespace engine {
class Texture2D;
}

// What the earlier save manager needs of the play session's host (CorvaneManager).
class ISaveManagerHost {
public:
    virtual ~ISaveManagerHost() = default;
    // The core writes the running state to the file; `callback` gets its answer.
    virtual void SaveGame(const std::string& filePath, SaveStateCompleted callback) = 0;
    // The last frame: 320 x 240 RGB, rows from the bottom up.
    virtual const std::vector<uint8_t>& GetRawImgData() = 0;
};

// The toolkit's earlier three-slot save manager. The slots are file paths kept in the
// preference "slots_key" (joined by "\n"); a slot's save goes through the session host, which
// registers itself here when it wakes. The manager may be absent from the loaded scenes; the
// game itself saves through the slot store and never calls it. Main thread only.
class SaveManager : public CorvaneMonoSingleton<SaveManager> {
public:
    static constexpr const char* slots_key = "slots_key";
    static constexpr int MAX_SLOT = 3;
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;

    // The session host; null while no session runs.
    engine::Ref<ISaveManagerHost> corvaneManager;

    int LastSaveSlot() const { return mLastSaveSlot; }
    const std::string& LoadFilePath() const { return mLoadFilePath; }
    void SetLoadFilePath(std::string path) { mLoadFilePath = std::move(path); }
    // Always MAX_SLOT entries; "" marks an empty slot.
    const std::vector<std::string>& SlotFilePaths() const { return mSlotFilePaths; }
    // For the earlier cloud save, which brings slots in; ignored outside 0..MAX_SLOT-1.
    void SetSlotFilePath(int slot, std::string path);

    // The stored list, cut or padded to MAX_SLOT paths; three empty paths when none is stored.
    void LoadFilePathFromPref();
    void SaveFilePathToPref();
    // Forgets every slot path whose file is gone.
    void CheckSlots();
    int NumberOfSaves();
    // Deletes the slot's file and the screenshot beside it; true when the slot is empty after.
    bool DeleteSlot(int slot);
    // The first slot holding exactly this path; -1 when none.
    int FilepathToSlot(const std::string& filepath) const;
    // The host's last frame as a PNG beside the save (".sav" becomes ".png"); false without a
    // host or when the file cannot be written.
    bool SaveScreenshot(const std::string& filepath);
    // Saves the slot's state to <slot folder>/<slot>.sav through the host. The core writes
    // beside that file; only when it reports success does the new file replace the old one
    // (with the old screenshot removed) and do the slot path, "slots_key" and LastSaveSlot
    // change. `callback` then gets the outcome. False, with nothing started, without a host
    // or for a slot outside 0..MAX_SLOT-1.
    bool SaveSlot(int slot, SaveStateCompleted callback);

    void Awake() override;
    void Start() override;

private:
    void Finish(int slot, const std::string& path, const std::string& written,
                const SaveError& result, const SaveStateCompleted& callback);

    int mLastSaveSlot = 0;
    std::string mLoadFilePath;
    std::vector<std::string> mSlotFilePaths = std::vector<std::string>(MAX_SLOT);
    std::vector<uint8_t> mFrameBuffer = std::vector<uint8_t>(WIDTH * HEIGHT * 3);
    std::shared_ptr<engine::Texture2D> mScreenshot;
};
