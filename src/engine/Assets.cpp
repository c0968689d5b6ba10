#include "Assets.h"

#include "ContentJson.h"
#include "ContentPath.h"

#include "Codecs.h"
#include "Math.h"
#include "Platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <set>

namespace eng {

std::string Assets::FullPath(const std::string& path) const {
    return InContent(root_, path);
}

SDL_RWops* Assets::Open(const std::string& path) const {
    if (ContentPathProblem(path)) return nullptr;
    return SDL_RWFromFile(FullPath(path).c_str(), "rb");
}

bool Assets::Exists(const std::string& path) const {
    SDL_RWops* rw = Open(path);
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

std::optional<std::string> Assets::ReadText(const std::string& path) const {
    SDL_RWops* rw = Open(path);
    if (!rw) return std::nullopt;
    std::string out;
    char buf[8192];
    size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, n);
    SDL_RWclose(rw);
    return out;
}

nlohmann::json Assets::ReadJson(const std::string& path) const {
    if (auto problem = ContentPathProblem(path)) throw ContentFault(path, "", *problem);
    SDL_RWops* rw = Open(path);
    if (!rw) throw ContentFault(path, "", "no such file");
    // The size first: a file too large for any content is refused before it is read.
    const Sint64 size = SDL_RWsize(rw);
    if (size > static_cast<Sint64>(kMaxJsonBytes)) {
        SDL_RWclose(rw);
        throw ContentFault(path, "", "more than " + std::to_string(kMaxJsonBytes) + " bytes");
    }
    std::string text;
    char buf[8192];
    size_t n;
    while (text.size() <= kMaxJsonBytes && (n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) text.append(buf, n);
    SDL_RWclose(rw);
    return ParseContentJson(text, path);
}

std::string PictureProblem(SDL_RWops* rw) {
    // The signature, then the IHDR chunk: length, type, width, height (big-endian).
    unsigned char head[24] = {};
    const Sint64 at = SDL_RWtell(rw);
    const size_t got = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWseek(rw, at, RW_SEEK_SET);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got < sizeof head || !std::equal(kSignature, kSignature + 8, head) ||
        !std::equal(head + 12, head + 16, "IHDR"))
        return "not a PNG picture";
    auto be32 = [&](int i) {
        return (static_cast<long long>(head[i]) << 24) | (head[i + 1] << 16) | (head[i + 2] << 8) |
               head[i + 3];
    };
    const long long w = be32(16), h = be32(20);
    if (w == 0 || h == 0) return "PNG cannot be decoded: no pixels";
    if (w * h > kMaxPicturePixels)
        return std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
               std::to_string(kMaxPicturePixels) + " a picture may have";
    return "";
}

DecodedPicture DecodePicture(SDL_RWops* rw) {
    DecodedPicture out;
    if (!rw) {
        out.problem = "missing";
        return out;
    }
    out.problem = PictureProblem(rw);
    if (out.problem.empty()) {
        std::string why;
        out.surface = DecodePng(ReadAll(rw), why);
        if (out.surface) {
            out.fullSize = {out.surface->w, out.surface->h};
            out.opaque = !SDL_ISPIXELFORMAT_ALPHA(out.surface->format->format);
        } else
            out.problem = "PNG cannot be decoded: " + why;
        return out;
    }
    SDL_RWclose(rw);
    return out;
}

// Half the size, each pixel the mean of four with their alpha as weight, so that transparent edges stay
// clean.
SDL_Surface* Half(SDL_Surface* src) {
    // Pictures decode as ARGB8888 (or RGB888, the same layout with alpha 255) already.
    const bool direct =
        src->format->format == SDL_PIXELFORMAT_ARGB8888 || src->format->format == SDL_PIXELFORMAT_RGB888;
    SDL_Surface* in = direct ? src : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!in) return nullptr;
    int w = std::max(1, in->w / 2), h = std::max(1, in->h / 2);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
        for (int y = 0; y < h; ++y) {
            const auto* r0 =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(in->pixels) + (2 * y) * in->pitch);
            const auto* r1 = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(in->pixels) +
                                                             std::min(2 * y + 1, in->h - 1) * in->pitch);
            auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < w; ++x) {
                int x1 = std::min(2 * x + 1, in->w - 1);
                Uint32 p[4] = {r0[2 * x], r0[x1], r1[2 * x], r1[x1]};
                Uint32 a = 0, r = 0, g = 0, b = 0;
                for (Uint32 q : p) {
                    Uint32 qa = q >> 24;
                    a += qa;
                    r += ((q >> 16) & 0xFF) * qa;
                    g += ((q >> 8) & 0xFF) * qa;
                    b += (q & 0xFF) * qa;
                }
                o[x] = a == 0 ? 0 : ((a / 4) << 24) | ((r / a) << 16) | ((g / a) << 8) | (b / a);
            }
        }
    }
    if (in != src) SDL_FreeSurface(in);
    return out;
}

// How many times smaller than its px pixels a picture drawn at drawnW x drawnH is kept: halved while the half
// still has all the detail the screen shows, at most to an eighth.
int ShrinkFor(SDL_Point px, int drawnW, int drawnH) {
    int k = 1;
    if (drawnW > 0 && drawnH > 0)
        while (k < 8 && px.x / (2 * k) >= drawnW && px.y / (2 * k) >= drawnH) k *= 2;
    return k;
}

Sprite Assets::GetSprite(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto live = sprites_[path].lock()) return live;
    auto made = std::make_shared<SpriteAsset>(*this, path);
    sprites_[path] = made;
    return made;
}

Clip Assets::GetClip(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto live = clips_[path].lock()) return live;
    auto made = std::make_shared<ClipAsset>(*this, path);
    clips_[path] = made;
    return made;
}

TTF_Font* Assets::GetFont(const std::string& path, int pixelSize) {
    auto key = std::make_pair(path, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (SDL_RWops* rw = Open(path)) f = TTF_OpenFontRW(rw, 1, pixelSize);
    if (!f) ReportFault(path + ": font: cannot be opened");
    fonts_[key] = f;
    return f;
}

void Assets::ReportFault(const std::string& message) {
    if (onFault)
        onFault(message);
    else
        std::cerr << "fault: " << message << "\n";
}

void Assets::DropFonts() {
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
}

Assets::~Assets() {
    DropFonts();
}

SpriteAsset::~SpriteAsset() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (surface_) SDL_FreeSurface(surface_);
}

SDL_Surface* SpriteAsset::Surface() {
    if (surface_ || failed_) return surface_;
    std::optional<DecodedPicture> d = assets_->TakePrefetched(path_);
    if (!d) d = DecodePicture(assets_->Open(path_));
    surface_ = d->surface;
    surfaceShrink_ = d->shrink;
    if (surface_) {
        size_ = d->fullSize;
        opaque_ = d->opaque;
    } else {
        failed_ = true;
        assets_->ReportFault(path_ + ": picture: " + d->problem);
    }
    return surface_;
}

void SpriteAsset::DropTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureOwner_ = nullptr;
    textureShrink_ = 1;
}

void Assets::Prepare(const std::string& group) {
    if (ContentPathProblem(group) || group.find('/') != std::string::npos) return;
    platform::RequestContentGroup(group);
}

bool Assets::Arriving() const {
    return platform::ContentArriving();
}

void Assets::DropTextures() {
    for (auto& [path, weak] : sprites_)
        if (auto s = weak.lock()) s->DropTexture();
}

SDL_Point SpriteAsset::PixelSize() {
    if (size_.x == 0 && !failed_) Surface();
    return size_;
}

SDL_Texture* SpriteAsset::Texture(SDL_Renderer* renderer, int drawnW, int drawnH) {
    // A texture with at least the detail asked for serves as it is.
    if (texture_ && textureOwner_ == renderer && textureShrink_ <= ShrinkFor(size_, drawnW, drawnH))
        return texture_;
    DropTexture();
    SDL_Surface* s = Surface();
    if (!s) return nullptr;
    int shrink = ShrinkFor(size_, drawnW, drawnH);
    if (surfaceShrink_ > shrink) {
        // Prefetched for a smaller use than it has: decoded again, in full.
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        surfaceShrink_ = 1;
        DecodedPicture d = DecodePicture(assets_->Open(path_));
        if (!d.surface) {
            failed_ = true;
            assets_->ReportFault(path_ + ": picture: " + d.problem);
            return nullptr;
        }
        surface_ = s = d.surface;
    }
    textureShrink_ = surfaceShrink_;
    SDL_Surface* up = s;
    for (int k = surfaceShrink_; k < shrink; k *= 2) {
        SDL_Surface* half = Half(up);
        if (!half) break;
        if (up != s) SDL_FreeSurface(up);
        up = half;
        textureShrink_ = k * 2;
    }
    texture_ = SDL_CreateTextureFromSurface(renderer, up);
    textureOwner_ = renderer;
    if (up != s) SDL_FreeSurface(up);
    // The pixels live on the renderer now; a second copy would double the memory of every picture.
    if (texture_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return texture_;
}

void ClipAsset::Preload() {
    if (decoded_ || decoding_.valid()) return;
    SDL_RWops* rw = assets_->Open(path_);
    if (!rw) {
        Samples();  // missing: said now
        return;
    }
    if (!assets_->decodeAhead) {
        SDL_RWclose(rw);
        return;
    }
    if (!platform::HasThreads()) {
        // Decoded now, with the screen that will play it, rather than on the tap that does.
        SDL_RWclose(rw);
        Samples();
        return;
    }
    // The file is read here; the decoding, a few milliseconds a second of sound, goes to a worker thread.
    decoding_ = std::async(std::launch::async, [bytes = ReadAll(rw)] {
        std::string why;
        std::vector<Sint16> samples = DecodeRecording(bytes, why);
        SDL_TLSCleanup();
        return samples;
    });
}

const std::vector<Sint16>* ClipAsset::Samples() {
    if (decoded_) return failed_ ? nullptr : &samples_;
    decoded_ = true;
    if (decoding_.valid()) {
        samples_ = decoding_.get();
    } else if (SDL_RWops* rw = assets_->Open(path_)) {
        std::string why;
        samples_ = DecodeRecording(ReadAll(rw), why);
    }
    failed_ = samples_.empty();
    if (failed_) assets_->ReportFault(path_ + ": recording: missing or not a recording");
    return failed_ ? nullptr : &samples_;
}

}  // namespace eng
