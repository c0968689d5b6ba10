#pragma once
#include <string>

#include "Assets.h"
#include "Collider.h"
#include "Event.h"
#include "Math.h"
#include "Object.h"
#include "Ref.h"

namespace eng {
struct Camera;
}

namespace brumelka {

// A piece of the phrases board: follows the pointer while dragged, glides home whenever it is not, and holds
// still while the board it stands on pops in. Where it may go is its board's to judge: while dragged it
// raises the point the child holds it by (its centre), and the board places it on a spot or refuses it.
// Only one piece at a time follows the pointer.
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

    // The piece that follows the pointer ("null": none), shared by every piece; the scene start of the
    // pieces sets it back.
    static inline std::string nowDragObj = "null";

    // Each frame it is dragged: the point it is held by, in world coordinates.
    eng::Event<Draggable&, eng::Vec2> draggedTo;
    // Let go away from home (it glides back).
    eng::Event<Draggable&> letGo;

    // Home, unlocked, in play colour.
    void SetStartSettings();
    // Placed on `spot` for good: it stands there, takes no more drags and gives up its picture to the spot
    // (returned).
    eng::Sprite PlaceOn(eng::Object* spot);
    // Not this spot: it glides home from here, and stays out of reach until the finger lifts.
    void Refuse();

  private:
    bool AtHome() const;
    // Home in world coordinates, from its place on the board (homeLocal_).
    eng::Vec3 Home() const;
    void PutHome();
    eng::Vec3 homeLocal_;
    void GlideHome(float dt);
    bool gliding_ = false;
    eng::Vec3 glideFrom_;
    float glideTime_ = 0;
    // Drawn over the other pieces while it is dragged.
    void DrawOnTop();
};

}  // namespace brumelka
