#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

// A shader and its named properties (textures, floats, colours).
class Material {
public:
    explicit Material(Shader* shader = nullptr) : shader(shader) {}
    static std::shared_ptr<Material> Create(Shader* shader) {
        return std::make_shared<Material>(shader);
    }
    // An independent copy (the properties are copied, textures shared).
    static std::shared_ptr<Material> Copy(const Material& other) {
        return std::make_shared<Material>(other);
    }

    // A material resource ("Materials/<name>") in the text form below; null when missing or
    // malformed (logged). Lines, '#' starts a comment:
    //   shader <shader name>
    //   color <property> r g b [a]
    //   float <property> value
    //   texture <property> <image resource name>
    static std::shared_ptr<Material> Load(const std::string& resourceName);
    static std::shared_ptr<Material> Parse(const std::string& text, const std::string& name,
                                           std::string* error = nullptr);

    std::string name;
    Shader* shader = nullptr;

    void SetTexture(const std::string& property, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> GetTexture(const std::string& property) const;
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetFloat(const std::string& property, float value) { floats_[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0) const;
    void SetColor(const std::string& property, Color value) { colors_[property] = value; }
    Color GetColor(const std::string& property, Color fallback = Color::white()) const;
    Color color() const { return GetColor("_Color"); }
    bool HasProperty(const std::string& property) const;

    const std::map<std::string, std::shared_ptr<Texture2D>>& textures() const { return textures_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Color>& colors() const { return colors_; }

private:
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
};

}  // namespace engine
