#pragma once

#include "engine/core/Scene.h"

namespace scenes {

// The backend test screen of the toolkit ("BackendTest"), a developer screen no scene of the
// game opens (the app reaches it with --scene): the app's managers (BuildAppManagers, so the
// backend client runs when the settings name a backend), a canvas "Canvas" scaled to
// 1280 x 720 with the screen component Test, its function panel "FunctionPanel" (the buttons
// "GetSaveList", "UploadSave", "DownloadSave" and the input fields "CellIdUpload",
// "CellPathUpload", "CellIdDownload", "CellPathDownload") and the list "CellContent", whose
// rows (the template "TestCell") stand in one column.
inline constexpr const char* kBackendTestScene = "BackendTest";

void BuildBackendTestScene(engine::Scene& scene);

}  // namespace scenes
