#pragma once

// The controller button mapping in use.
class ActiveController {
public:
    // Rebuilds the mapping from the custom file, or from the packaged table when asked or when
    // there is no custom file.
    static void LoadMappingData(bool loadDefault);
    static inline bool isInMappingMode = false;
};
