// Both localization readers: the CSV table of the menus (one column a language) and the JSON
// records of the studio's texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/Resources.h"
#include "framework/CorvaneLocalizationMng.h"
#include "framework/MyLocalizationManager.h"
#include "fuzz/FuzzSupport.h"

// The first byte picks the reader and its options, and the rest is the text. With bit 0 set the
// text is loaded as JSON records, otherwise it stands in for the table resource and is read
// through the static manager.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    if (size < 1) return 0;
    const std::string text(vh::fuzz::Text(data + 1, size - 1));
    if (data[0] & 1) {
        CoreGame::Localization records;
        const bool loaded = records.LoadData(data[0] & 2 ? "corvane" : "texts", text);
        // A failed load must leave no records behind.
        if (!loaded && !records.records().empty()) __builtin_trap();
        for (const auto& r : records.records())
            if (r.id) records.GetString(*r.id, std::string("English"));
        records.GetString("_TITLE");
        return 0;
    }
    engine::Resources::Override(MyLocalizationManager::kTableResource, text);
    // The manager's state outlives a run, so it is reset before loading the new text.
    MyLocalizationManager::ResetForTesting();
    // Bits 1 to 4 give 0 to 15: a first byte of 6 gives 3.
    const auto language = static_cast<ELanguage>(data[0] >> 1 & 15);
    MyLocalizationManager::LoadLanguage(language);
    MyLocalizationManager::LoadKey("_DIALOG_TITLE_EXIT_TO_MAIN_MENU");
    MyLocalizationManager::CheckKey("");
    MyLocalizationManager::LanguageCode();
    return 0;
}
