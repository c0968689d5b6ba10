/*
 * Lets the player pick up a piece, carry it with the pointer and drop it, and glides it back home
 * when it is left elsewhere. Start records the home in the parent's coordinates, and Update then
 * runs the drag and the glide from there. Listeners hear of the drag through draggedTo and letGo,
 * and the piece's state is changed from outside with Refuse, PlaceOn and SetStartSettings. A
 * placed piece ignores the pointer until SetStartSettings puts it back in play.
 */
#include "Draggable.h"

#include <algorithm>

#include "Reflect.h"
#include "Widgets.h"
#include "World.h"

namespace brumelka {

namespace {
const eng::Color kInPlay{250, 250, 250, 250};
const eng::Color kLocked{0, 0, 0, 0};
}  // namespace

void Draggable::Register() {
    // Before the board: its first layout relies on the homes recorded here.
    eng::ClassDef<Draggable>().field("objName", &Draggable::objName).startOrder(-10);
}

void Draggable::Start() {
    thisColider = Get<eng::Collider>();
    cam = &world().camera;
    isDragged = false;
    canByDragged = true;
    onPosicion = false;
    // Home is kept as a local position, so it stays right when the board moves or is scaled;
    // startPosition is its world position, worked out again as needed.
    homeLocal_ = object()->localPosition;
    startPosition = Home();
    nowDragObj = "null";
    if (!thisColider)
        throw eng::ContentFault(world().currentSceneFile(), Place(),
                                "a piece needs a collider to be picked up");
}

bool Draggable::AtHome() const {
    const eng::Vec3 p = object()->localPosition;
    float dx = p.x - homeLocal_.x, dy = p.y - homeLocal_.y, dz = p.z - homeLocal_.z;
    // Compares squared distance, so the tolerance is 0.00001 units and no square root is needed.
    return dx * dx + dy * dy + dz * dz < 1e-10f;
}

eng::Vec3 Draggable::Home() const {
    // As Object::WorldPosition reckons it, step by step, so that a piece at home stands exactly there.
    const eng::Object* o = object();
    const eng::Vec3 local{homeLocal_.x + o->anchorOffset().x, homeLocal_.y + o->anchorOffset().y,
                          homeLocal_.z};
    const eng::Object* board = o->parent();
    if (!board) return local;
    const eng::Vec3 at = board->WorldPosition();
    const eng::Vec2 s = board->WorldScale();
    // For example, a board at x 100 with scale 2, content offset 5 and content scale 0.5 puts
    // local x 10 at 100 + 5 * 2 + 10 * 1 = 120.
    const float ox = at.x + board->contentOffset().x * s.x, oy = at.y + board->contentOffset().y * s.y;
    const float sx = s.x * board->contentScale(), sy = s.y * board->contentScale();
    return {ox + local.x * sx, oy + local.y * sy, at.z + local.z};
}

void Draggable::PutHome() {
    // Writes the stored local position directly, so AtHome holds without rounding from a world
    // conversion.
    object()->localPosition = homeLocal_;
    startPosition = Home();
}

bool Draggable::NeedsFrames() const {
    return !onPosicion && (isDragged || !AtHome());
}

void Draggable::Update(float dt) {
    // Refreshed before anything else, so a glide aims at where home is now even if the board has
    // moved since the last frame.
    startPosition = Home();
    if (onPosicion) return;
    const eng::Object* board = object()->parent();
    const bool popping = board && board->restScale;
    // The glide waits while the board has a restScale set.
    if (!isDragged && !AtHome() && !popping) GlideHome(dt);
    const bool wasDragged = isDragged;
    const eng::Input& input = world().input;
    eng::Vec2 w = cam ? cam->ScreenToWorld(input.position().x, input.position().y) : eng::Vec2{};
    // Either the pointer is held with no piece taken, or this piece is the one already taken.
    if ((input.held() && canByDragged && nowDragObj == "null") || nowDragObj == objName) {
        eng::Collider* hit = world().physics.OverlapPoint(w);
        // The hit is needed to start a drag but not to continue it: once isDragged is set, the
        // piece follows a pointer that has left its collider.
        if (hit && hit == thisColider.get()) {
            if (!isDragged) DrawOnTop();
            isDragged = true;
            gliding_ = false;
            nowDragObj = objName;
        }
        if (isDragged) {
            object()->SetWorldPosition({w.x, w.y, 0});
            draggedTo.Raise(*this, w);
        }
    } else {
        isDragged = false;
    }
    if (input.releasedThisFrame()) {
        // Reset before letGo is raised, so a listener that calls PlaceOn has the last word on
        // canByDragged.
        canByDragged = true;
        nowDragObj = "null";
        // Let go: a later press must hit the piece again to pick it up.
        if (wasDragged && !AtHome()) letGo.Raise(*this);
        isDragged = false;
    }
}

void Draggable::GlideHome(float dt) {
    if (!gliding_) {
        // The first frame of a glide fixes its starting point; picking the piece up clears
        // gliding_, so the next glide starts from the new drop point.
        gliding_ = true;
        glideFrom_ = object()->WorldPosition();
        glideTime_ = 0;
    }
    glideTime_ += dt;
    float t = std::min(1.0f, glideTime_ / kGlideSeconds);
    if (!(t < 1.0f)) {
        gliding_ = false;
        PutHome();
        return;
    }
    // Halfway through the time, t = 0.5 becomes 0.5 * 1.5 = 0.75 of the distance.
    t = t * (2 - t);  // eases out: fast at first, settling at home
    object()->SetWorldPosition({glideFrom_.x + (startPosition.x - glideFrom_.x) * t,
                                glideFrom_.y + (startPosition.y - glideFrom_.y) * t,
                                glideFrom_.z + (startPosition.z - glideFrom_.z) * t});
}

void Draggable::DrawOnTop() {
    eng::Object* parent = object()->parent();
    if (!parent || parent->children().back().get() == object()) return;
    // DetachChild's result goes straight back to AddChild, which makes the piece the last child of
    // the same parent.
    parent->AddChild(parent->DetachChild(object()));
}

void Draggable::Refuse() {
    isDragged = false;
    // Stays false until the pointer is released, so the held pointer can't take the piece again at
    // once; meanwhile Update glides it home.
    canByDragged = false;
    nowDragObj = "null";
}

eng::Sprite Draggable::PlaceOn(eng::Object* spot) {
    eng::Sprite own;
    if (auto* img = Get<eng::Image>()) {
        own = img->sprite;
        // The picture leaves the piece and goes to the caller. SetStartSettings restores the
        // colour but not the sprite, so the caller has to keep it for another round.
        img->sprite = nullptr;
        img->color = kLocked;
    }
    if (spot) object()->SetWorldPosition(spot->WorldPosition());
    canByDragged = false;
    // Stops Update before its glide and drag code, which would otherwise carry the piece back
    // home.
    onPosicion = true;
    isDragged = false;
    return own;
}

void Draggable::SetStartSettings() {
    // Jumps home without a glide, and clearing gliding_ drops one that was under way.
    PutHome();
    gliding_ = false;
    onPosicion = false;
    isDragged = false;
    canByDragged = true;
    if (auto* img = Get<eng::Image>()) img->color = kInPlay;
}

}  // namespace brumelka
