#pragma once
#include <string>

#include "Collider.h"
#include "Math.h"
#include "Object.h"
#include "Ref.h"

namespace eng {
struct Camera;
}

namespace brumelka {

class GameManager;
class ZwrotyManager;

// A piece of the phrases board: follows the pointer while dragged, glides home whenever it is not, and at the
// moment the point the child holds it by (its centre) comes over an empty drop spot decides whether it
// belongs there; its own collider touching a spot on the way decides nothing. The dragged piece, the first
// answer placed and the count of placed answers are shared by all pieces.
class Draggable : public eng::Component {
  public:
    ENG_CLASS_NAME(Draggable)
    static void Register();
    void Start() override;
    void Update(float dt) override;
    // How long a piece let go or refused takes to glide home.
    static constexpr float kGlideSeconds = 0.15f;
    // Away from home it needs the next frame to get back.
    bool NeedsFrames() const override;

    std::string objName;
    eng::Ref<eng::Collider> thisColider;
    eng::Camera* cam = nullptr;
    bool isDragged = false;
    bool canByDragged = true;
    bool onPosicion = false;
    // Home, in world coordinates: where the piece stands on its board as designed, followed when the board
    // is laid out anew for another window.
    eng::Vec3 startPosition;
    eng::Ref<ZwrotyManager> zwrotyManager;
    eng::Ref<GameManager> gameManager;

    // Shared by every piece for the whole run; the scene start of the pieces and of the board, and every
    // board layout, set them back.
    static inline int matchDragObj = 0;
    static inline bool machOne = false;
    static inline std::string nowDragObj = "null";

    // Home, unlocked, in play colour; both spots emptied.
    void SetStartSettings();

  private:
    bool AtHome() const;
    // Home in world coordinates, from its place on the board (homeLocal_).
    eng::Vec3 Home() const;
    void PutHome();
    eng::Vec3 homeLocal_;
    // Decides on the spot under the centre, if any, empty and live.
    void JudgeAt(eng::Vec2 centre);
    void Judge(eng::Object* spotObject);
    void GlideHome(float dt);
    bool gliding_ = false;
    eng::Vec3 glideFrom_;
    float glideTime_ = 0;
    void Reject();
    void Accept(eng::Object* spot);
    // Drawn over the other pieces while it is dragged.
    void Raise();
};

}  // namespace brumelka
