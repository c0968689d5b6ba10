#include "Renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "Widgets.h"

namespace eng {

void Renderer::Draw(World& world) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    Draw(world, {SDL_Rect{0, 0, w, h}});
}

void Renderer::Draw(World& world, const std::vector<SDL_Rect>& areas) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    world.camera.screenW = w;
    world.camera.screenH = h;
    world.LayoutPass();
    Color bg = world.background();
    for (const SDL_Rect& area : areas) {
        // Clipped, each blit touches only the pixels of the area (SDL_RenderClear would ignore the clip).
        SDL_RenderSetClipRect(r_, &area);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(r_, &area);
        DrawBackground(world, w, h);
        for (auto& root : world.roots()) DrawObject(world, *root);
    }
    SDL_RenderSetClipRect(r_, nullptr);
}

Renderer::~Renderer() {
    if (bgCache_) SDL_DestroyTexture(bgCache_);
}

void Renderer::DrawBackground(World& world, int w, int h) {
    const Sprite& bg = world.backgroundImage();
    SDL_Texture* tex = bg ? bg->Texture(r_) : nullptr;
    if (!tex || w <= 0 || h <= 0) return;
    if (bg.get() != bgFor_ || w != bgW_ || h != bgH_ || !bgCache_) {
        if (bgCache_) SDL_DestroyTexture(bgCache_);
        bgCache_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        bgFor_ = bg.get(), bgW_ = w, bgH_ = h;
        if (bgCache_) {
            SDL_Texture* previous = SDL_GetRenderTarget(r_);
            SDL_SetRenderTarget(r_, bgCache_);
            // Cover: the picture fills the window whatever its shape, centred, cut at the long side.
            SDL_Point px = bg->PixelSize();
            float k = std::max(static_cast<float>(w) / px.x, static_cast<float>(h) / px.y);
            SDL_FRect d{(w - px.x * k) / 2, (h - px.y * k) / 2, px.x * k, px.y * k};
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            SDL_RenderCopyF(r_, tex, nullptr, &d);
            SDL_SetRenderTarget(r_, previous);
            bg->DropTexture();  // the scaled copy is all that is drawn from now on
        }
    }
    if (bgCache_) SDL_RenderCopy(r_, bgCache_, nullptr, nullptr);
}

void Renderer::DrawObject(World& world, Object& o) {
    if (!o.activeSelf()) return;
    Vec3 p = o.WorldPosition();
    Vec2 s = o.WorldScale();
    float scale = world.camera.Scale();
    float w = o.size.x * s.x * scale, h = o.size.y * s.y * scale;
    Vec2 c = world.camera.WorldToScreen(p.x, p.y);
    SDL_FRect dst{c.x - std::fabs(w) / 2, c.y - std::fabs(h) / 2, std::fabs(w), std::fabs(h)};
    if (dst.w >= 0.5f && dst.h >= 0.5f) {
        if (auto* img = o.Get<Image>(); img && img->enabled) DrawImage(world, o, *img, dst);
        if (auto* t = o.Get<Text>(); t && t->enabled) DrawText(world, o, *t, dst);
    }
    for (size_t i = 0; i < o.children().size(); ++i) DrawObject(world, *o.children()[i]);
}

void Renderer::DrawImage(World& world, Object& o, Image& img, const SDL_FRect& dst) {
    Color col = img.color;
    // A button shows that it is held down or cannot be used.
    if (auto* b = o.Get<Button>(); b && b->image() == &img) {
        float f = b->pressed ? 0.82f : 1.0f;
        col.r = static_cast<unsigned char>(col.r * f);
        col.g = static_cast<unsigned char>(col.g * f);
        col.b = static_cast<unsigned char>(col.b * f);
        if (!b->interactable) col.a = static_cast<unsigned char>(col.a * 0.5f);
    }
    if (col.a == 0) return;
    // The size it is drawn at, at rest: animations that squash or pop a picture in do not ask for less
    // detail.
    Vec2 ws = o.WorldScale();
    float cs = world.camera.Scale();
    int drawnW = static_cast<int>(std::ceil(o.size.x * std::max(1.0f, std::fabs(ws.x)) * cs));
    int drawnH = static_cast<int>(std::ceil(o.size.y * std::max(1.0f, std::fabs(ws.y)) * cs));
    SDL_Texture* tex = !img.sprite     ? nullptr
                       : img.slice > 0 ? img.sprite->Texture(r_)
                                       : img.sprite->Texture(r_, drawnW, drawnH);
    if (!tex) {
        if (img.sprite) return;  // a missing picture draws nothing; the fault is logged
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, col.a);
        SDL_RenderFillRectF(r_, &dst);
        return;
    }
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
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
                if (d.w > 0 && d.h > 0) SDL_RenderCopyF(r_, tex, &src, &d);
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
    SDL_RenderCopyF(r_, tex, nullptr, &d);
}

void Renderer::DrawText(World& world, Object& o, Text& t, const SDL_FRect& dst) {
    if (t.text().empty()) return;
    float scale = world.camera.Scale() * std::fabs(o.WorldScale().y);
    int px = std::max(4, static_cast<int>(std::lround(t.fontSize * scale)));
    int wrap = std::max(1, static_cast<int>(dst.w));
    std::string key = t.text() + '\x1f' + t.font + '\x1f' + std::to_string(px) + '\x1f' +
                      std::to_string(wrap) + '\x1f' + std::to_string(static_cast<int>(t.align));
    if (t.cacheKey != key || !t.cache) {
        if (t.cache) SDL_DestroyTexture(t.cache);
        t.cache = nullptr;
        t.cacheKey = key;
        // Shrink until the text fits the rectangle's height, as a label should.
        for (int size = px; size >= std::max(4, px * 2 / 5); size = size * 9 / 10) {
            TTF_Font* f = world.assets.GetFont(t.font, size);
            if (!f) break;
            TTF_SetFontWrappedAlign(f, t.align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                       : t.align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                       : TTF_WRAPPED_ALIGN_CENTER);
            SDL_Surface* surf =
                TTF_RenderUTF8_Blended_Wrapped(f, t.text().c_str(), SDL_Color{255, 255, 255, 255}, wrap);
            if (!surf) break;
            bool fits = surf->h <= dst.h + 1 || size * 9 / 10 < std::max(4, px * 2 / 5);
            if (fits) {
                t.cache = SDL_CreateTextureFromSurface(r_, surf);
                SDL_FreeSurface(surf);
                break;
            }
            SDL_FreeSurface(surf);
        }
    }
    if (!t.cache) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(t.cache, nullptr, nullptr, &tw, &th);
    SDL_SetTextureColorMod(t.cache, t.color.r, t.color.g, t.color.b);
    SDL_SetTextureAlphaMod(t.cache, t.color.a);
    float x = t.align == Text::Align::Left    ? dst.x
              : t.align == Text::Align::Right ? dst.x + dst.w - tw
                                              : dst.x + (dst.w - tw) / 2;
    SDL_FRect d{x, dst.y + (dst.h - th) / 2, static_cast<float>(tw), static_cast<float>(th)};
    SDL_RenderCopyF(r_, t.cache, nullptr, &d);
}

}  // namespace eng
