#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/Dialog2Buttons.h"
#include "input/InputSeams.h"

class CorvaneManager;

// The play scene's rewind button with its cooldown ring, a permanent widget of the scene. The
// cooldown (twice the title's rewind duration, 30 s) runs only while the session is unpaused
// and no rewind plays; once it is over the button may be pressed (or the controller's rewind
// key): the game pauses and a question asks whether to rewind; yes plays the last seconds back
// and restarts the cooldown, no resumes play. The ring is a filled circle sector drawn as a
// mesh that shrinks as the cooldown runs out.
//
// What the scene sets: rewindButton (its click bound to OnRewindButtonClicked),
// m_TextCooldown, m_CooldownObject (a world object with a MeshFilter and a MeshRenderer; it is
// placed over the button each frame, one ring unit to one canvas unit) and rewindAudio.
class DialogRewind : public BaseGameDialog, public IRewindWidget {
public:
    static constexpr const char* kRewindCountPref = "key_rewindCount";
    static constexpr const char* kReadyText = "time\nrewind";
    static constexpr const char* kContentKey = "_REWIND_CONTENT";
    // The rewind_status texts of the analytics event.
    static constexpr const char* kAcceptedStatus = "accepted";
    static constexpr const char* kDeclinedStatus = "declined";
    static constexpr int kRingSortingOrder = 100;

    engine::Ref<engine::Text> m_TextCooldown;
    float m_TimeCooldownMax = 10;
    engine::Ref<engine::Button> rewindButton;
    engine::Ref<engine::GameObject> m_CooldownObject;
    engine::Ref<engine::AudioSource> rewindAudio;
    float m_TimeCooldown = 10;
    bool m_CanRewind = false;
    engine::Ref<CorvaneManager> m_corvaneManager;
    engine::Ref<engine::MeshRenderer> m_MeshRenderer;
    engine::Ref<engine::MeshFilter> m_MeshFilter;
    float angleStep = 1;
    std::vector<engine::Vector3> vertexList;
    std::vector<int> triangleList;
    engine::Quaternion quaternion;
    float m_CircleRadius = 38;
    std::shared_ptr<engine::Mesh> mesh;
    engine::Ref<Dialog2Buttons> confirmDialog;
    int rewindCount = 0;

    void OnRewindButtonClicked() override { OnRewindButtonClicked(""); }
    void OnRewindButtonClicked(const std::string& data);
    // The question's yes.
    void Rewind(const std::string& data);
    // The question's no, its close button and the back key.
    void OnRewindNo(const std::string& data);
    void SetCooldownCircleVisibility(bool isVisible);
    void SetRewindButtonVisibility(bool isVisible);
    void Setup(CorvaneManager* pm);
    // The ring: a sector of num - 1 degrees from the top; hidden below 3 degrees.
    void MakeCircle(int num);

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void SeedVertices();
    // The ring object over the button: its screen centre, canvas units to world units.
    void PlaceRing();
};
