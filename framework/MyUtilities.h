#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace MyClasses {

// Small operations shared by the framework and the in-house toolkit.
class MyUtilities {
public:
    // Scene-tree look-up; names compare exactly.
    static engine::GameObject* FindRootObject(const std::string& name);
    static engine::GameObject* FindChildObject(engine::GameObject* root, const std::string& name);
    static engine::GameObject* FindObject(engine::GameObject* root, const std::string& name);
    static std::vector<engine::GameObject*> FindActiveChildObjects(engine::GameObject* root);

    // Digests of a whole file in upper-case hexadecimal; none when the file cannot be read.
    static std::optional<std::string> HashMD5Hex(const std::string& path);
    static std::optional<std::string> HashMD5(const std::string& path);  // "AA-BB-..."
    static std::optional<std::string> HashSHA1Hex(const std::string& path);
    static std::optional<std::string> HashSHA1(const std::string& path);

    static std::istringstream ConvertStringToStream(const std::string& text) {
        return std::istringstream(text);
    }
    // Replaces begin+key+end macros by the map's values ("[key_missing]" when absent). A value
    // that keeps expanding into macros stops after a bounded number of passes.
    static std::string ReplaceTextMacros(const std::string& input,
                                         const std::map<std::string, std::string>& map,
                                         char begin = '{', char end = '}');
    static constexpr int kMaxMacroPasses = 64;
    static std::string RemoveQuotationMarks(const std::string& text);
    static std::string NormalizeWhitespaces(const std::string& text);
    static void TestMacro();

    // Number lists split at one character; none when a piece does not parse.
    static std::optional<std::vector<uint8_t>> ConvertStringToArrayByte(const std::string& text,
                                                                        char split);
    static std::optional<std::vector<int8_t>> ConvertStringToArraySByte(const std::string& text,
                                                                        char split);
    static std::optional<std::vector<int16_t>> ConvertStringToArrayShort(const std::string& text,
                                                                         char split);
    static std::optional<std::vector<uint16_t>> ConvertStringToArrayUShort(const std::string& text,
                                                                           char split);
    static std::optional<std::vector<int32_t>> ConvertStringToArrayInt(const std::string& text,
                                                                       char split);
    static std::optional<std::vector<uint32_t>> ConvertStringToArrayUInt(const std::string& text,
                                                                         char split);
    static std::optional<std::vector<float>> ConvertStringToArrayFloat(const std::string& text,
                                                                       char split);
    static std::optional<std::vector<double>> ConvertStringToArrayDouble(const std::string& text,
                                                                         char split);
    static std::optional<engine::Vector2> ConvertStringToVector2(const std::string& text,
                                                                 char split);
    static std::optional<engine::Vector3> ConvertStringToVector3(const std::string& text,
                                                                 char split);
    static std::optional<std::vector<engine::Vector2>> ConvertStringToArrayVector2(
        const std::string& text, char first, char second);
    static std::optional<std::vector<engine::Vector3>> ConvertStringToArrayVector3(
        const std::string& text, char first, char second);
    static std::string ConvertArrayIntToString(const std::vector<int>& list, char join);
    static std::string ConvertArrayFloatToString(const std::vector<float>& list, char join);
    template <class T>
    static std::vector<std::string> ConvertListObjectToArrayString(const std::vector<T>& list) {
        std::vector<std::string> out;
        for (const auto& v : list) {
            std::ostringstream s;
            s << v;
            out.push_back(s.str());
        }
        return out;
    }

    static void Swap(int& a, int& b) {
        int t = a;
        a = b;
        b = t;
    }
    // Runs job and then callback on a new thread. Threads are joined by JoinThreads, which the
    // app calls at shutdown (and which runs at process exit at the latest).
    static void StartThread(std::function<void()> job, std::function<void()> callback = nullptr);
    static void JoinThreads();

    static void DrawDebugLine(engine::Vector3, engine::Vector3, engine::Color, float) {}
    static void DrawDebugLine(engine::Vector3, engine::Vector3, float, engine::Color, float) {}
    static void DrawDebugCircle(engine::Vector3, engine::Vector3, float, engine::Color, float) {}
    static void DrawDebugArc(engine::Vector3, engine::Vector3, engine::Vector3, float, float,
                             engine::Color, float) {}
};

}  // namespace MyClasses
