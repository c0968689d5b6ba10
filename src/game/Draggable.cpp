#include "Draggable.h"

#include <algorithm>

#include "ContentRecords/Gloski.h"

#include "DraggableSpot.h"
#include "Managers/GameManager.h"
#include "Managers/ZwrotyManager.h"
#include "Reflect.h"
#include "Widgets.h"
#include "World.h"

namespace brumelka {

namespace {
const eng::Color kInPlay{250, 250, 250, 250};
const eng::Color kSpotEmpty{204, 225, 226, 250};
const eng::Color kSpotFilled{250, 250, 250, 250};
const eng::Color kLocked{0, 0, 0, 0};

const eng::Color kBadgeFirst{254, 202, 87, 255}, kBadgeDone{92, 184, 92, 255};

// The badge in a spot's corner: "1" on the spot of the first answer while it waits, a star on a spot that
// holds its answer (which keeps its own colours: done, not disabled), none otherwise. Made once per spot;
// it blocks no tap.
enum class Badge { None, First, Done };
void ShowBadge(eng::World& world, eng::Object* spot, Badge badge) {
    if (!spot) return;
    eng::Object* b = nullptr;
    for (const auto& c : spot->children())
        if (c->name == "spotBadge") b = c.get();
    if (!b) {
        if (badge == Badge::None) return;
        b = world.CreateObject("spotBadge", spot);
        b->localPosition = {spot->size.x * 0.4f, spot->size.y * 0.4f, 0};
        b->size = {150, 150};
        auto* ring = b->Add<eng::Image>();
        ring->sprite = world.assets.GetSprite("ui/circle.png");
        ring->raycastTarget = false;
        eng::Object* digit = world.CreateObject("spotBadgeText", b);
        digit->size = {150, 150};
        auto* t = digit->Add<eng::Text>();
        t->SetText("1");
        t->fontSize = 110;
        t->color = {255, 255, 255, 255};
        eng::Object* star = world.CreateObject("spotBadgeStar", b);
        star->size = {100, 100};
        auto* s = star->Add<eng::Image>();
        s->sprite = world.assets.GetSprite("ui/icon_star.png");
        s->color = {255, 255, 255, 255};
        s->preserveAspect = true;
        s->raycastTarget = false;
    }
    b->SetActive(badge != Badge::None);
    if (auto* ring = b->Get<eng::Image>()) ring->color = badge == Badge::Done ? kBadgeDone : kBadgeFirst;
    for (const auto& c : b->children())
        c->SetActive(c->name == "spotBadgeStar" ? badge == Badge::Done : badge == Badge::First);
}

void EmptySpot(eng::World& world, eng::Object* spot, bool first) {
    if (!spot) return;
    if (auto* img = spot->Get<eng::Image>()) {
        img->sprite = nullptr;
        img->color = kSpotEmpty;
    }
    if (auto* c = spot->Get<eng::Collider>()) c->SetTrigger(true);
    ShowBadge(world, spot, first ? Badge::First : Badge::None);
}
}  // namespace

void Draggable::Register() {
    // Before the board: its first layout relies on the homes and references recorded here.
    eng::ClassDef<Draggable>().field("objName", &Draggable::objName).startOrder(-10);
}

void Draggable::Start() {
    zwrotyManager = world().FindObjectOfType<ZwrotyManager>();
    gameManager = FindGameManager(world());
    thisColider = Get<eng::Collider>();
    cam = &world().camera;
    isDragged = false;
    canByDragged = true;
    onPosicion = false;
    homeLocal_ = object()->localPosition;
    startPosition = Home();
    nowDragObj = "null";
    machOne = false;
    if (!thisColider)
        throw eng::ContentFault(world().currentSceneFile(), object()->Path() + ".Draggable",
                                "a piece needs a collider to be picked up");
}

bool Draggable::AtHome() const {
    const eng::Vec3 p = object()->localPosition;
    float dx = p.x - homeLocal_.x, dy = p.y - homeLocal_.y, dz = p.z - homeLocal_.z;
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
    const float ox = at.x + board->contentOffset().x * s.x, oy = at.y + board->contentOffset().y * s.y;
    const float sx = s.x * board->contentScale(), sy = s.y * board->contentScale();
    return {ox + local.x * sx, oy + local.y * sy, at.z + local.z};
}

void Draggable::PutHome() {
    object()->localPosition = homeLocal_;
    startPosition = Home();
}

bool Draggable::NeedsFrames() const {
    return !onPosicion && (isDragged || !AtHome());
}

void Draggable::Update(float dt) {
    startPosition = Home();
    if (onPosicion) return;
    bool popping = zwrotyManager && zwrotyManager->isReScale;
    if (!isDragged && !AtHome() && !popping) GlideHome(dt);
    const bool wasDragged = isDragged;
    const eng::Input& input = world().input;
    eng::Vec2 w = cam ? cam->ScreenToWorld(input.position().x, input.position().y) : eng::Vec2{};
    if ((input.held() && canByDragged && nowDragObj == "null") || nowDragObj == objName) {
        eng::Collider* hit = world().physics.OverlapPoint(w);
        if (hit && hit == thisColider.get()) {
            if (!isDragged) Raise();
            isDragged = true;
            gliding_ = false;
            nowDragObj = objName;
        }
        if (isDragged) {
            object()->SetWorldPosition({w.x, w.y, 0});
            JudgeAt(w);
        }
    } else {
        isDragged = false;
    }
    if (input.releasedThisFrame()) {
        canByDragged = true;
        nowDragObj = "null";
        // Let go: a later press must hit the piece again to pick it up.
        if (wasDragged && !AtHome() && gameManager) gameManager->PlaySound(sound::Click);
        isDragged = false;
    }
}

void Draggable::GlideHome(float dt) {
    if (!gliding_) {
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
    t = t * (2 - t);  // eases out: fast at first, settling at home
    object()->SetWorldPosition({glideFrom_.x + (startPosition.x - glideFrom_.x) * t,
                                glideFrom_.y + (startPosition.y - glideFrom_.y) * t,
                                glideFrom_.z + (startPosition.z - glideFrom_.z) * t});
}

void Draggable::JudgeAt(eng::Vec2 centre) {
    if (!zwrotyManager) return;
    for (eng::Object* spot : {zwrotyManager->spot1.get(), zwrotyManager->spot2.get()}) {
        if (!spot || !spot->ActiveInHierarchy()) continue;
        auto* c = spot->Get<eng::Collider>();
        // A filled spot is solid (no longer a trigger): it takes nothing more.
        if (!c || !c->isTrigger || !c->Contains(centre)) continue;
        Judge(spot);
        return;
    }
}

void Draggable::Raise() {
    eng::Object* parent = object()->parent();
    if (!parent || parent->children().back().get() == object()) return;
    parent->AddChild(parent->DetachChild(object()));
}

void Draggable::Judge(eng::Object* spotObject) {
    if (onPosicion || !spotObject) return;
    auto* spot = spotObject->Get<DraggableSpot>();
    if (!spot) return;
    const std::string& s = spot->GetName();
    if (objName == s && objName == "1") machOne = true;
    if (!(objName == s && (objName == "1" || machOne))) {
        Reject();
        return;
    }
    Accept(spotObject);
    spot->Filled();
}

void Draggable::Reject() {
    // Not this spot: it glides home from here, and stays out of reach until the finger lifts.
    isDragged = false;
    canByDragged = false;
    nowDragObj = "null";
    if (gameManager) gameManager->PlaySound(sound::Click);
}

void Draggable::Accept(eng::Object* spotObject) {
    eng::Object* spot = nullptr;
    int grey = objName == "1" ? 0 : 1;
    eng::Sprite own;
    if (auto* img = Get<eng::Image>()) {
        own = img->sprite;
        img->sprite = nullptr;
        img->color = kLocked;
    }
    if (zwrotyManager) spot = grey == 0 ? zwrotyManager->spot1.get() : zwrotyManager->spot2.get();
    if (spot) {
        if (auto* img = spot->Get<eng::Image>()) {
            // The answer keeps its own colours on its spot, with the badge's star: done, not disabled. The
            // grey picture stands in only for a piece without a picture.
            const Zwroty* record = zwrotyManager->CurrentRecord();
            img->sprite = own ? own
                          : record && grey < record->GetDragSpriteGreyCount()
                              ? record->GetDragSpriteGrey(grey)
                              : nullptr;
            img->color = kSpotFilled;
        }
        if (auto* c = spot->Get<eng::Collider>()) c->SetTrigger(false);
        ShowBadge(world(), spot, Badge::Done);
    }
    object()->SetWorldPosition(spotObject->WorldPosition());
    canByDragged = false;
    onPosicion = true;
    isDragged = false;
    if (matchDragObj != 0) {
        matchDragObj = 0;
        machOne = false;
        if (gameManager) gameManager->PlaySound(sound::Match);
        if (zwrotyManager) zwrotyManager->Cheer();
    } else {
        matchDragObj = 1;
    }
}

void Draggable::SetStartSettings() {
    PutHome();
    gliding_ = false;
    onPosicion = false;
    isDragged = false;
    canByDragged = true;
    eng::Object* spot1 = zwrotyManager ? zwrotyManager->spot1.get() : nullptr;
    eng::Object* spot2 = zwrotyManager ? zwrotyManager->spot2.get() : nullptr;
    if (spot1) spot1->SetActive(true);
    if (auto* img = Get<eng::Image>()) img->color = kInPlay;
    EmptySpot(world(), spot1, true);
    EmptySpot(world(), spot2, false);
}

}  // namespace brumelka
