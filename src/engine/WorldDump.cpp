/*
 * Turns the live world into one JSON value for tests to read. It lays the world out, walks its
 * objects into one entry each, then adds the pointer, the sound log and the frame's state. It
 * advances no frame and runs no clicks or updates, but the layout pass can move and resize
 * objects.
 */
#include "WorldDump.h"

#include <cmath>

#include "Widgets.h"

namespace eng {

nlohmann::json DumpWorld(World& world_, float screenPoints) {
    using nlohmann::json;
    // Updates run after a frame's own layout, so without this pass the positions below could be
    // out of date.
    world_.LayoutPass();
    json objects = json::array();
    world_.ForEachObject([&](Object& o) {
        if (o.PendingDestroy()) return;  // gone at the end of the frame; a tap cannot find it either
        Vec3 wp = o.WorldPosition();
        // nlohmann reads a braced list of string-first pairs as an object and a list of bare
        // numbers as an array.
        json j = {{"path", o.Path()},
                  {"name", o.name},
                  {"active", o.activeSelf()},
                  {"activeInHierarchy", o.ActiveInHierarchy()},
                  {"position", {wp.x, wp.y, wp.z}},
                  {"localPosition", {o.localPosition.x, o.localPosition.y, o.localPosition.z}},
                  {"scale", {o.localScale.x, o.localScale.y, o.localScale.z}},
                  {"size", {o.size.x, o.size.y}}};
        json comps = json::array();
        for (auto& c : o.components()) comps.push_back(c->ClassName());
        j["components"] = comps;
        if (auto* img = o.Get<Image>())
            j["image"] = {{"sprite", img->sprite ? json(img->sprite->path()) : json(nullptr)},
                          {"color", {img->color.r, img->color.g, img->color.b, img->color.a}}};
        if (auto* t = o.Get<Text>()) j["text"] = {{"text", t->text()}};
        if (auto* b = o.Get<Button>())
            j["button"] = {{"enabled", b->enabled}, {"interactable", b->interactable}};
        if (screenPoints > 0) {
            // The rectangle at the object's own size and scale, centred on its place.
            Vec2 s = o.WorldScale();
            // A mirrored object has a negative scale: width 100 at scale -2 still gives a half
            // width of 100.
            float hw = std::fabs(o.size.x * s.x) / 2, hh = std::fabs(o.size.y * s.y) / 2;
            Vec2 a = world_.camera.WorldToScreen(wp.x - hw, wp.y + hh);
            Vec2 b = world_.camera.WorldToScreen(wp.x + hw, wp.y - hh);
            // Corners at x 200 and 500 with screenPoints 2 give x 100 and width 150.
            j["screen"] = {a.x / screenPoints, a.y / screenPoints, (b.x - a.x) / screenPoints,
                           (b.y - a.y) / screenPoints};
        }
        objects.push_back(std::move(j));
    });
    // The same conversion ProcessClicks uses, so this point compares directly with object
    // positions.
    const Vec2 at = world_.camera.ScreenToWorld(world_.input.position().x, world_.input.position().y);
    json sounds = json::array();
    for (auto& s : world_.audio.log()) {
        json played{{"frame", s.frame}, {"clip", s.clip ? json(*s.clip) : json(nullptr)}};
        if (!s.own.empty()) played["own"] = s.own;
        sounds.push_back(std::move(played));
    }
    return {
        {"frame", world_.frame()},
        {"time", world_.time()},
        {"scene", world_.sceneIndex()},
        {"objects", objects},
        {"sounds", sounds},
        {"log", world_.logLines()},
        {"faults", world_.faults()},
        {"openedUrls", world_.openedUrls()},
        {"quit", world_.quitRequested()},
        // Where the pointer is, in world coordinates, and whether it is held.
        {"pointer",
         {{"held", world_.input.held()}, {"settling", world_.input.settling()}, {"position", {at.x, at.y}}}}};
}

}  // namespace eng
