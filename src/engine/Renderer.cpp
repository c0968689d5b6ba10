#include "Renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Blit.h"
#include "Widgets.h"

namespace eng {

void Renderer::Draw(World& world) {
    int w = 0, h = 0;
    if (target_)
        w = target_->w, h = target_->h;
    else
        SDL_GetRendererOutputSize(r_, &w, &h);
    Draw(world, {SDL_Rect{0, 0, w, h}});
}

void Renderer::DrawInto(SDL_Surface* target) {
    target_ = blit::Supported(target) ? target : nullptr;
}

void Renderer::Draw(World& world, const std::vector<SDL_Rect>& areas) {
    int w = 0, h = 0;
    if (target_)
        w = target_->w, h = target_->h;
    else
        SDL_GetRendererOutputSize(r_, &w, &h);
    world.camera.screenW = w;
    world.camera.screenH = h;
    world.LayoutPass();
    Color bg = world.background();
    bg.a = 255;
    bool opaque = false;
    SDL_FRect place{0, 0, static_cast<float>(w), static_cast<float>(h)};
    const Pixels back = Background(world, w, h, opaque, place);
    for (const SDL_Rect& area : areas) {
        // Clipped, each copy touches only the pixels of the area (SDL_RenderClear would ignore the clip).
        clip_ = area;
        if (!target_) SDL_RenderSetClipRect(r_, &area);
        // Under an opaque background picture the colour would never show.
        if (!opaque)
            Fill(SDL_FRect{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
                           static_cast<float>(area.h)},
                 bg, false);
        if (back) Copy(back, nullptr, place, Color{}, !opaque);
        for (auto& root : world.roots()) DrawObject(world, *root);
    }
    if (!target_) SDL_RenderSetClipRect(r_, nullptr);
}

void Renderer::Fill(const SDL_FRect& r, Color c, bool blend) {
    if (target_) {
        blit::Fill(target_, blit::FillPlace(r), clip_, c, blend);
        return;
    }
    SDL_SetRenderDrawBlendMode(r_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(r_, &r);
}

void Renderer::Copy(const Pixels& p, const SDL_Rect* from, const SDL_FRect& to, Color mod, bool blend) {
    if (p.surface) {
        if (!target_) return;
        const SDL_Rect all{0, 0, p.surface->w, p.surface->h};
        blit::Copy(p.surface, from ? *from : all, target_, blit::CopyPlace(to), clip_, mod, blend);
        return;
    }
    if (!p.texture || target_) return;
    SDL_SetTextureColorMod(p.texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(p.texture, mod.a);
    SDL_SetTextureBlendMode(p.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(r_, p.texture, from, &to);
}

void Renderer::ReleaseBackground() {
    if (bgCache_ && !bgStreaming_) {
        SDL_DestroyTexture(bgCache_);
        bgCache_ = nullptr;
    }
    bgDirect_ = bgReady_ = false;
    if (bgFor_) bgFor_->heldElsewhere = false;
    bgFor_ = nullptr;
}

Renderer::~Renderer() {
    ReleaseBackground();
    if (bgCache_) SDL_DestroyTexture(bgCache_);
}

bool Renderer::CoverWith(SpriteAsset& bg, int w, int h) {
    SDL_Surface* src = bg.Surface();
    SDL_Point px = bg.PixelSize();
    // Only the full picture, four bytes a pixel (ARGB8888 or RGB888, the same layout).
    if (!src || !bg.Opaque() || src->w != px.x || src->h != px.y || src->format->BytesPerPixel != 4)
        return false;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (SDL_Window* win = SDL_RenderGetWindow(r_); win && SDL_GetRendererInfo(r_, &info) == 0 &&
                                                   SDL_strcmp(info.name, "software") == 0 &&
                                                   SDL_GetWindowPixelFormat(win) == SDL_PIXELFORMAT_RGB888)
        format = SDL_PIXELFORMAT_RGB888;  // copied to the window as it is, with no alpha to mask
    Uint32 has = 0;
    int hasW = 0, hasH = 0, access = 0;
    if (bgCache_ && bgStreaming_) SDL_QueryTexture(bgCache_, &has, &access, &hasW, &hasH);
    if (!bgCache_ || !bgStreaming_ || has != format || hasW != w || hasH != h) {
        if (bgCache_) SDL_DestroyTexture(bgCache_);
        bgCache_ = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
        bgStreaming_ = bgCache_ != nullptr;
        if (!bgCache_) return false;
        SDL_SetTextureBlendMode(bgCache_, SDL_BLENDMODE_NONE);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(bgCache_, nullptr, &pixels, &pitch) != 0) return false;
    // Cover: the picture fills the window whatever its shape, centred, cut at the long side; sampled as
    // SDL's software renderer samples a scaled copy of the whole picture placed there.
    float k = std::max(static_cast<float>(w) / px.x, static_cast<float>(h) / px.y);
    SDL_FRect d{(w - px.x * k) / 2, (h - px.y * k) / 2, px.x * k, px.y * k};
    const int x0 = static_cast<int>(d.x), y0 = static_cast<int>(d.y);
    const int cw = std::max(1, static_cast<int>(d.w)), ch = std::max(1, static_cast<int>(d.h));
    const Uint32 incx = (static_cast<Uint32>(px.x) << 16) / static_cast<Uint32>(cw);
    const Uint32 incy = (static_cast<Uint32>(px.y) << 16) / static_cast<Uint32>(ch);
    std::vector<int> column(static_cast<size_t>(w), -1);
    for (int x = 0; x < w; ++x)
        if (int u = x - x0; u >= 0 && u < cw)
            column[x] =
                std::min(static_cast<int>((incx / 2 + static_cast<Uint32>(u) * incx) >> 16), px.x - 1);
    int lastSy = -1;
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
        const int v = y - y0;
        if (v < 0 || v >= ch) {
            std::fill(out, out + w, 0u);  // beyond the picture, as a fresh texture shows
            lastSy = -1;
            continue;
        }
        const int sy = std::min(static_cast<int>((incy / 2 + static_cast<Uint32>(v) * incy) >> 16), px.y - 1);
        if (sy == lastSy) {
            // Scaled up, rows repeat: the row above is the same.
            std::memcpy(out, static_cast<Uint8*>(pixels) + (y - 1) * pitch, static_cast<size_t>(w) * 4);
            continue;
        }
        lastSy = sy;
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
        for (int x = 0; x < w; ++x) out[x] = column[x] < 0 ? 0u : row[column[x]] | 0xFF000000u;
    }
    SDL_UnlockTexture(bgCache_);
    return true;
}

Renderer::Pixels Renderer::Background(World& world, int w, int h, bool& opaque, SDL_FRect& place) {
    opaque = false;
    const Sprite& bg = world.backgroundImage();
    if (!bg || w <= 0 || h <= 0) {
        ReleaseBackground();
        return {};
    }
    if (target_) {
        // In memory it is scaled as it is copied, area by area (its rows repeat from the one above): no
        // window-sized copy is kept (32 MiB at 4K, for a 1280x720 picture).
        if (bg != bgFor_) {
            if (bgFor_) bgBefore_ = bgFor_;
            ReleaseBackground();
            bgFor_ = bg;
            if (bgBefore_ == bg) bgBefore_ = nullptr;
        }
        SDL_Surface* pic = bg->Pixels();
        if (!pic) return {};
        // Cover: the picture fills the window whatever its shape, centred, cut at the long side.
        const float k = std::max(static_cast<float>(w) / pic->w, static_cast<float>(h) / pic->h);
        place = {(w - pic->w * k) / 2, (h - pic->h * k) / 2, pic->w * k, pic->h * k};
        const SDL_Rect to = blit::CopyPlace(place);
        opaque = bg->Opaque() && to.x <= 0 && to.y <= 0 && to.x + to.w >= w && to.y + to.h >= h;
        return {nullptr, pic};
    }
    if (bg != bgFor_ || w != bgW_ || h != bgH_ || !bgReady_) {
        if (bgFor_ && bgFor_ != bg) bgBefore_ = bgFor_;
        ReleaseBackground();
        // Held here, the picture outlives a change to a screen with the same background: it is neither
        // decoded again nor scaled again.
        bgFor_ = bg, bgW_ = w, bgH_ = h;
        SDL_Point px = bg->PixelSize();
        if (px.x == w && px.y == h && bg->Opaque()) {
            if (!bg->Texture(r_)) return {};
            bgReady_ = bgDirect_ = true;  // the window's size already: drawn as it is
        } else if (CoverWith(*bg, w, h)) {
            bgReady_ = true;
            bg->heldElsewhere = true;
        } else if (SDL_Texture* tex = bg->Texture(r_)) {
            bgReady_ = true;
            if (bgCache_) SDL_DestroyTexture(bgCache_);
            bgStreaming_ = false;
            bgCache_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (bgCache_) {
                SDL_Texture* previous = SDL_GetRenderTarget(r_);
                SDL_SetRenderTarget(r_, bgCache_);
                // Cover: the picture fills the window whatever its shape, centred, cut at the long side.
                float k = std::max(static_cast<float>(w) / px.x, static_cast<float>(h) / px.y);
                SDL_FRect d{(w - px.x * k) / 2, (h - px.y * k) / 2, px.x * k, px.y * k};
                SDL_SetTextureColorMod(tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(tex, 255);
                SDL_RenderCopyF(r_, tex, nullptr, &d);
                SDL_SetRenderTarget(r_, previous);
                // An opaque picture covers every pixel: copied, not blended.
                if (bg->Opaque()) SDL_SetTextureBlendMode(bgCache_, SDL_BLENDMODE_NONE);
                bg->DropTexture();  // the scaled copy is all that is drawn from now on
                bg->heldElsewhere = true;
            }
        }
        if (bgBefore_ == bg) bgBefore_ = nullptr;
    }
    if (!bgReady_) return {};
    Pixels p;
    p.texture = bgDirect_ ? bg->Texture(r_) : bgCache_;
    opaque = p && bg->Opaque();
    return p;
}

void Renderer::DrawObject(World& world, Object& o) {
    if (!o.activeSelf()) return;
    Vec3 p = o.WorldPosition();
    Vec2 s = o.WorldScale();
    float scale = world.camera.Scale();
    float w = o.size.x * s.x * scale, h = o.size.y * s.y * scale;
    Vec2 c = world.camera.WorldToScreen(p.x, p.y);
    SDL_FRect dst{c.x - std::fabs(w) / 2, c.y - std::fabs(h) / 2, std::fabs(w), std::fabs(h)};
    // Scales multiply down the tree: a rectangle beyond any screen (or not a number at all) is not drawn,
    // so that no pixel count below is ever made from it.
    constexpr float kFar = 1e7f;
    const bool near = std::fabs(dst.x) < kFar && std::fabs(dst.y) < kFar && dst.w < kFar && dst.h < kFar;
    if (near && dst.w >= 0.5f && dst.h >= 0.5f) {
        if (auto* img = o.Get<Image>(); img && img->enabled) DrawImage(world, o, *img, dst);
        if (auto* t = o.Get<Text>(); t && t->enabled) DrawText(world, o, *t, dst);
    }
    for (size_t i = 0; i < o.children().size(); ++i) DrawObject(world, *o.children()[i]);
}

void Renderer::DrawImage(World& world, Object& o, Image& img, const SDL_FRect& dst) {
    Color col = img.color;
    // A button shows that it is held down or cannot be used.
    auto* button = o.Get<Button>();
    const bool buttons = button && button->image() == &img;
    if (auto* b = button; buttons) {
        float f = b->pressed ? 0.82f : 1.0f;
        col.r = static_cast<unsigned char>(col.r * f);
        col.g = static_cast<unsigned char>(col.g * f);
        col.b = static_cast<unsigned char>(col.b * f);
        if (!b->interactable) col.a = static_cast<unsigned char>(col.a * 0.5f);
    }
    if (col.a == 0) return;
    // The size it is drawn at, at rest: animations that squash or pop a picture in do not ask for other
    // detail.
    const Vec2 ws = DetailScale(o);
    float cs = world.camera.Scale();
    // Clamped as floats before they become pixel counts: a scale may make any size.
    auto pixelsAtRest = [&](float extent, float scale) {
        float v = std::ceil(extent * scale * cs);
        return v > 0 ? static_cast<int>(std::min(v, 16384.0f)) : 0;
    };
    int drawnW = pixelsAtRest(o.size.x, ws.x);
    int drawnH = pixelsAtRest(o.size.y, ws.y);
    // And the whole pixels it covers at rest: a texture made at that size is copied, not scaled.
    SDL_Point exact{0, 0};
    if (img.sprite && img.slice <= 0) {
        DrawnRect rest = RestRect(o, img, cs);
        exact = ExactSize(rest, rest.keepsShape ? img.sprite->PixelSize() : SDL_Point{0, 0});
    }
    Pixels pic;
    if (img.sprite && target_)
        pic.surface = img.slice > 0 ? img.sprite->Pixels()
                                    : img.sprite->Pixels(drawnW, drawnH, exact, buttons ? Color{} : col);
    else if (img.sprite)
        pic.texture = img.slice > 0 ? img.sprite->Texture(r_)
                                    : img.sprite->Texture(r_, drawnW, drawnH, exact, buttons ? Color{} : col);
    if (!pic) {
        if (img.sprite) return;  // a missing picture draws nothing; the fault is logged
        Fill(dst, col, true);
        return;
    }
    // A texture that holds its colour already is copied as it is.
    const Color mod = img.slice <= 0 && SameColor(img.sprite->Tint(), col) ? Color{} : col;
    // A picture without an alpha channel, drawn fully opaque, is copied rather than blended.
    const bool blend = !(img.sprite->Opaque() && col.a == 255);
    SDL_Point px = img.sprite->PixelSize();
    if (img.slice > 0 && px.x > 2 * img.slice && px.y > 2 * img.slice) {
        // Nine-slice: corners keep their size (one source pixel per canvas unit), edges and centre stretch.
        float scale =
            world.camera.Scale() * std::min(std::fabs(o.WorldScale().x), std::fabs(o.WorldScale().y));
        float b = std::min({img.slice * scale, dst.w / 2, dst.h / 2});
        int sl = img.slice;
        int sx[4] = {0, sl, px.x - sl, px.x}, sy[4] = {0, sl, px.y - sl, px.y};
        // Whole pixels, so that neighbouring slices meet without a seam.
        float dx[4] = {std::round(dst.x), std::round(dst.x + b), std::round(dst.x + dst.w - b),
                       std::round(dst.x + dst.w)};
        float dy[4] = {std::round(dst.y), std::round(dst.y + b), std::round(dst.y + dst.h - b),
                       std::round(dst.y + dst.h)};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
                SDL_FRect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
                if (d.w > 0 && d.h > 0) Copy(pic, &src, d, mod, blend);
            }
        return;
    }
    SDL_FRect d = dst;
    if (img.preserveAspect && px.x > 0 && px.y > 0) {
        float k = std::min(dst.w / px.x, dst.h / px.y);
        d.w = px.x * k;
        d.h = px.y * k;
        d.x = dst.x + (dst.w - d.w) / 2;
        d.y = dst.y + (dst.h - d.h) / 2;
    }
    Copy(pic, nullptr, d, mod, blend);
}

void Renderer::DrawText(World& world, Object& o, Text& t, const SDL_FRect& dst) {
    t.shownRect = SDL_FRect{0, 0, 0, 0};
    if (t.text().empty()) return;
    // Laid out at the size it has at rest, as pictures are: a pop-in or a squash scales the drawn text and
    // does not lay it out again.
    Vec2 ws = o.WorldScale();
    float cs = world.camera.Scale();
    const Vec2 rest = DetailScale(o);
    float restX = rest.x, restY = rest.y;
    float kx = std::fabs(ws.x) / restX, ky = std::fabs(ws.y) / restY;
    if (kx <= 0 || ky <= 0) return;
    // Sizes come from scene files: whatever they say, a whole number of pixels within reason.
    auto pixels = [](float v) { return v > 0 ? static_cast<int>(std::min(v, 16384.0f)) : 0; };
    Text::CacheKey key{t.textVersion(),
                       t.font,
                       std::max(4, pixels(std::round(t.fontSize * cs * restY))),
                       pixels(std::fabs(o.size.x) * restX * cs),
                       pixels(std::fabs(o.size.y) * restY * cs),
                       t.align};
    // A layout that came out empty (no font, no room) stays empty until something changes, too.
    // Made again, too, when frames go from SDL's renderer to memory or back.
    if (!(t.cacheKey == key) || (target_ ? t.cache != nullptr : t.cachePixels != nullptr)) {
        t.DropCache();
        t.cacheKey = key;
        auto fontAt = [&](int px) { return world.assets.GetFont(t.font, px); };
        t.shown = LayOutText(t.text(), fontAt,
                             TextBox{key.width, key.height, key.pixelSize, ReadableMinimum(key.pixelSize)});
        TTF_Font* f = t.shown.pixelSize > 0 ? fontAt(t.shown.pixelSize) : nullptr;
        std::string joined = t.shown.Joined();
        if (f && !joined.empty()) {
            TTF_SetFontWrappedAlign(f, t.align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                       : t.align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                       : TTF_WRAPPED_ALIGN_CENTER);
            // The lines are broken already: wrap only at their ends.
            if (SDL_Surface* surf =
                    TTF_RenderUTF8_Blended_Wrapped(f, joined.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
                if (!target_) {
                    t.cache = SDL_CreateTextureFromSurface(r_, surf);
                    SDL_FreeSurface(surf);
                } else if (blit::Supported(surf)) {
                    t.cachePixels = surf;
                } else {
                    t.cachePixels = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
                    SDL_FreeSurface(surf);
                }
            }
        }
    }
    const Pixels pic{t.cache, t.cachePixels};
    if (!pic) return;
    int tw = 0, th = 0;
    if (t.cachePixels)
        tw = t.cachePixels->w, th = t.cachePixels->h;
    else
        SDL_QueryTexture(t.cache, nullptr, nullptr, &tw, &th);
    float w = tw * kx, h = th * ky;
    float x = t.align == Text::Align::Left    ? dst.x
              : t.align == Text::Align::Right ? dst.x + dst.w - w
                                              : dst.x + (dst.w - w) / 2;
    float y = dst.y + (dst.h - h) / 2;
    // Whatever the layout could not avoid (a glyph wider than the box) is cut at the rectangle's edge.
    float x0 = std::max(x, dst.x), y0 = std::max(y, dst.y);
    float x1 = std::min(x + w, dst.x + dst.w), y1 = std::min(y + h, dst.y + dst.h);
    if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) return;
    SDL_Rect src{static_cast<int>((x0 - x) / kx), static_cast<int>((y0 - y) / ky),
                 static_cast<int>(std::lround((x1 - x0) / kx)),
                 static_cast<int>(std::lround((y1 - y0) / ky))};
    src.w = std::clamp(src.w, 1, tw - src.x);
    src.h = std::clamp(src.h, 1, th - src.y);
    t.shownRect = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
    Copy(pic, &src, t.shownRect, t.color, true);
}

}  // namespace eng
