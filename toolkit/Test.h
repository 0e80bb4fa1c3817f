#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"

namespace engine {
class GameObject;
class Image;
class InputField;
class Text;
namespace net {
class Http;
}
}  // namespace engine

// One listed cell of the backend test screen: six texts.
class TestCell : public engine::Component {
public:
    engine::Ref<engine::Text> id, hours, synched, dateUpdated, url, checksum;

    void Setup(const std::string& id, int hours, bool synched, const std::string& dateUpdated,
               const std::string& url, const std::string& checksum);
};

// A developer screen for the backend's older cell calls: lists the signed-in player's cells as
// rows, uploads a local file into a cell, downloads a cell's file. No scene of the game holds
// it. Paths are read inside the app's data directory when relative; a download's path must be
// relative and stay inside it (no ".."), else it is refused with a log line.
class Test : public engine::Component {
public:
    // Copied once per listed cell, under cellContent.
    engine::Prefab testCell;
    // Takes touches only while the player is signed in.
    engine::Ref<engine::Image> functionPanel;
    engine::Ref<engine::GameObject> cellContent;
    engine::Ref<engine::InputField> cellIdUpload, cellPathUpload;
    engine::Ref<engine::InputField> cellIdDownload, cellPathDownload;
    // Shows whether the backend client is signed in.
    engine::Ref<engine::Text> status;

    Test();
    ~Test() override;

    void GetSaveList();
    void UploadSave();
    void DownloadSave();
    static bool IsStrEqualNull(const std::string* text) { return !text || text->empty(); }

    void Start() override;

private:
    std::unique_ptr<engine::net::Http> http_;
};
