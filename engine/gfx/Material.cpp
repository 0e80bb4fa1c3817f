/*
 * Keeps the process-wide table of shaders by name and builds materials from a line-based text
 * format. The table fills itself with the built-in shaders on first use, and a mutex guards
 * lookups and additions after that. Load fetches a text resource and passes it to Parse, which
 * resolves shader names through Shader::Find and textures through Texture2D::Load, stopping at the
 * first bad line. A material points at a shared shader but keeps its own textures, floats and
 * colours.
 */
#include "engine/gfx/Material.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/gfx/ScreenShaders.h"
#include "engine/io/Resources.h"

namespace engine {

// ---------------------------------------------------------------- shaders

namespace {
// shaders owns each Shader through a unique_ptr, so the pointers handed out stay valid when the
// map grows. order keeps the sequence of first registration, which the map does not.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<Shader>> shaders;
    std::vector<std::string> order;

    // Takes no lock itself: Register calls it with mutex held, and the first fill runs before the
    // registry can be reached. A known name returns the existing shader.
    Shader* Add(const std::string& name) {
        auto& slot = shaders[name];
        if (!slot) {
            slot = std::make_unique<Shader>(name);
            order.push_back(name);
        }
        return slot.get();
    }
};

Registry& ShaderRegistry() {
    // Built once, even when threads race for the first call, and never deleted, so Shader pointers
    // remain usable during program exit.
    static Registry* r = [] {
        auto* reg = new Registry();
        for (const char* n : {Shaders::kUIDefault, Shaders::kSpritesDefault, Shaders::kUnlitTexture,
                              Shaders::kCRTSimple})
            reg->Add(n);
        reg->Add(Shaders::kUIGrayscale)->SetProgram([](const ShadeInput& in) {
            Color c{in.texel.r * in.tint.r, in.texel.g * in.tint.g, in.texel.b * in.tint.b,
                    in.texel.a * in.tint.a};
            // Brightness is taken after tinting, and the weights add up to 1: white stays 1, pure
            // red under a white tint becomes 0.299. Alpha is tinted but not greyed.
            float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
            return Color{l, l, l, c.a};
        });
        for (const auto& [name, program] : ScreenShaders::Programs())
            reg->Add(name)->SetProgram(program);
        return reg;
    }();
    return *r;
}
}  // namespace

Shader* Shader::Find(const std::string& name) {
    auto& r = ShaderRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.shaders.find(name);
    return it == r.shaders.end() ? nullptr : it->second.get();
}

// Returns the shader already under that name or adds one without a program, which Shade then draws
// as texel times tint.
Shader* Shader::Register(const std::string& name) {
    auto& r = ShaderRegistry();
    std::lock_guard lock(r.mutex);
    return r.Add(name);
}

std::vector<std::string> Shader::Names() {
    auto& r = ShaderRegistry();
    std::lock_guard lock(r.mutex);
    return r.order;
}

Color Shader::Shade(const ShadeInput& in) const {
    if (program_) return program_(in);
    return {in.texel.r * in.tint.r, in.texel.g * in.tint.g, in.texel.b * in.tint.b,
            in.texel.a * in.tint.a};
}

// ---------------------------------------------------------------- materials

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture2D> texture) {
    // Null removes the entry, so HasProperty answers false afterwards instead of finding an empty
    // texture.
    if (texture)
        textures_[property] = std::move(texture);
    else
        textures_.erase(property);
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

float Material::GetFloat(const std::string& property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

Color Material::GetColor(const std::string& property, Color fallback) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? fallback : it->second;
}

bool Material::HasProperty(const std::string& property) const {
    // The three kinds live in separate maps, so one name can hold a texture, a float and a colour
    // at once.
    return textures_.count(property) || floats_.count(property) || colors_.count(property);
}

namespace {
bool ParseFloat(const std::string& s, float& out) {
    // The whole word has to be a number: "1.5x" stops early and is refused. from_chars also reads
    // "inf" and "nan", which the finite test rejects. The locale has no influence.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

std::shared_ptr<Material> Material::Parse(const std::string& text, const std::string& name,
                                          std::string* error) {
    auto fail = [&](int line, const std::string& why) -> std::shared_ptr<Material> {
        if (error) *error = "material '" + name + "' line " + std::to_string(line) + ": " + why;
        return nullptr;
    };
    auto m = std::make_shared<Material>();
    m->name = name;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool haveShader = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        // A comment runs from '#' to the end of the line wherever it stands, so names cannot
        // contain that character.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream ls(raw);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        const std::string& kind = w[0];
        if (kind == "shader") {
            // The shader name runs to the end of the line (names may hold blanks).
            auto pos = raw.find("shader") + 6;
            // The keyword is the first word, so the first "shader" found in the line is the
            // keyword even when the name contains it again. A later shader line replaces an
            // earlier one.
            const std::string sname(common::Trim(std::string_view(raw).substr(pos)));
            Shader* s = Shader::Find(sname);
            if (!s) return fail(lineNo, "unknown shader '" + sname + "'");
            m->shader = s;
            haveShader = true;
        } else if (kind == "float" && w.size() == 3) {
            float v;
            if (!ParseFloat(w[2], v)) return fail(lineNo, "bad number");
            m->SetFloat(w[1], v);
        } else if (kind == "color" && (w.size() == 5 || w.size() == 6)) {
            // Alpha is optional: "color _Tint 1 0 0" has 5 words, fills c[0] to c[2] and leaves
            // alpha at 1. Values are not clamped.
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 2; i < w.size(); ++i)
                if (!ParseFloat(w[i], c[i - 2])) return fail(lineNo, "bad number");
            m->SetColor(w[1], {c[0], c[1], c[2], c[3]});
        } else if (kind == "texture" && w.size() == 3) {
            auto tex = Texture2D::Load(w[2]);
            if (!tex) return fail(lineNo, "missing texture '" + w[2] + "'");
            m->SetTexture(w[1], tex);
        } else {
            // A known kind with the wrong number of words also ends here.
            return fail(lineNo, "unknown entry '" + kind + "'");
        }
    }
    // Reported with the number of the last line read, or 0 for an empty text.
    if (!haveShader) return fail(lineNo, "no shader");
    return m;
}

std::shared_ptr<Material> Material::Load(const std::string& resourceName) {
    auto text = Resources::LoadText(resourceName);
    // A missing resource gives null without a log entry from here; a text that fails to parse is
    // logged below.
    if (!text) return nullptr;
    auto slash = resourceName.find_last_of('/');
    // The part after the last slash: "ui/Glow" gives "Glow".
    std::string name = slash == std::string::npos ? resourceName : resourceName.substr(slash + 1);
    std::string err;
    auto m = Parse(*text, name, &err);
    if (!m) Log::Error(err);
    return m;
}

}  // namespace engine
