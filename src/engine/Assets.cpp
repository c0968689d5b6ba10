#include "Assets.h"

#include "Blit.h"
#include "Codecs.h"
#include "ContentJson.h"
#include "ContentPath.h"
#include "Math.h"
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

namespace eng {

std::string Assets::FullPath(const std::string& path) const {
    return InContent(root_, path);
}

bool Assets::Read(const std::string& path, ContentKind kind, std::vector<unsigned char>& bytes,
                  std::string& why) const {
    if (auto problem = ContentPathProblem(path)) {
        why = *problem;
        return false;
    }
    return ReadContentFile(FullPath(path), kind, bytes, why);
}

nlohmann::json Assets::ReadJson(const std::string& path) const {
    std::vector<unsigned char> bytes;
    std::string why;
    if (!Read(path, ContentKind::Json, bytes, why)) throw ContentFault(path, "", why);
    return ParseContentJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            path);
}

DecodedPicture DecodePicture(const std::vector<unsigned char>& bytes) {
    DecodedPicture out;
    // The header and chunks first: a small file cannot ask for gigabytes, a file cut short says so.
    out.problem = PngProblem(bytes, kMaxPicturePixels);
    if (!out.problem.empty()) return out;
    std::string why;
    out.surface = DecodePng(bytes, why);
    if (out.surface) {
        out.fullSize = {out.surface->w, out.surface->h};
        out.opaque = !SDL_ISPIXELFORMAT_ALPHA(out.surface->format->format);
    } else {
        out.problem = "PNG cannot be decoded: " + why;
    }
    return out;
}

DecodedPicture DecodePictureFile(const std::string& full) {
    std::vector<unsigned char> bytes;
    DecodedPicture out;
    if (!ReadContentFile(full, ContentKind::Picture, bytes, out.problem)) return out;
    return DecodePicture(bytes);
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

SDL_Point ExactSize(const DrawnRect& r, SDL_Point px) {
    // The renderer's own arithmetic (Renderer::DrawImage), so that the sizes agree to the pixel.
    float w = r.w, h = r.h;
    if (r.keepsShape && px.x > 0 && px.y > 0) {
        float k = std::min(r.w / px.x, r.h / px.y);
        w = px.x * k;
        h = px.y * k;
    }
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return {0, 0};
    return {static_cast<int>(w), static_cast<int>(h)};
}

SDL_Surface* ScaleNearest(SDL_Surface* src, int w, int h) {
    if (!src || w <= 0 || h <= 0 || src->format->BytesPerPixel != 4) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format);
    if (!out) return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(src, &mode);
    SDL_SetSurfaceBlendMode(out, mode);
    // SDL's scaled blits step through the source in 16.16 fixed point from the middle of the first step.
    const Uint32 incx = (static_cast<Uint32>(src->w) << 16) / static_cast<Uint32>(w);
    const Uint32 incy = (static_cast<Uint32>(src->h) << 16) / static_cast<Uint32>(h);
    Uint32 posy = incy / 2;
    for (int y = 0; y < h; ++y, posy += incy) {
        const int sy = std::min(static_cast<int>(posy >> 16), src->h - 1);
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
        auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        Uint32 posx = incx / 2;
        for (int x = 0; x < w; ++x, posx += incx)
            o[x] = row[std::min(static_cast<int>(posx >> 16), src->w - 1)];
    }
    return out;
}

bool BakeTint(SDL_Surface* s, Color tint) {
    if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 p = row[x];
            Uint32 a = (p >> 24) * tint.a / 255, r = ((p >> 16) & 0xFF) * tint.r / 255;
            Uint32 g = ((p >> 8) & 0xFF) * tint.g / 255, b = (p & 0xFF) * tint.b / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return true;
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
    if (auto own = ownClips_.find(path); own != ownClips_.end()) made->own_ = own->second;
    clips_[path] = made;
    return made;
}

Clip Assets::MadeClip(const std::string& name, std::vector<Sint16> samples) {
    auto made = std::make_shared<ClipAsset>(*this, name);
    made->samples_ = std::move(samples);
    made->decoded_ = true;
    made->failed_ = made->samples_.empty();
    return made;
}

void Assets::SetOwnClip(const std::string& path, const std::string& file) {
    if (file.empty())
        ownClips_.erase(path);
    else
        ownClips_[path] = file;
    if (auto it = clips_.find(path); it != clips_.end())
        if (auto live = it->second.lock()) live->Reset(file);
}

TTF_Font* Assets::GetFont(const std::string& path, int pixelSize) {
    auto key = std::make_pair(path, pixelSize);
    fontsUsed_.insert(key);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    std::string why;
    // A font is opened at each size a screen asks for: its file is read and checked once, and every size
    // reads it where it lies, where each size had read a copy of its own (680 KB for Andika).
    std::shared_ptr<const std::vector<unsigned char>>& file = fontFiles_[path];
    if (!file) {
        auto bytes = std::make_shared<std::vector<unsigned char>>();
        if (Read(path, ContentKind::Font, *bytes, why)) why = FontProblem(*bytes);
        if (why.empty()) file = std::move(bytes);
    }
    if (file) {
        if (SDL_RWops* rw = SDL_RWFromConstMem(file->data(), static_cast<int>(file->size())))
            f = TTF_OpenFontRW(rw, 1, pixelSize);
        if (!f) why = std::string("cannot be opened: ") + TTF_GetError();
    } else {
        fontFiles_.erase(path);
    }
    if (!f) ReportFault(path, "font", why);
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
    fontsUsed_.clear();
    fontFiles_.clear();  // after the fonts that read them
}

void Assets::DropFontsOfEarlierScreens() {
    std::set<std::string> open;
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (fontsUsed_.count(it->first)) {
            open.insert(it->first.first);
            ++it;
            continue;
        }
        if (it->second) TTF_CloseFont(it->second);
        it = fonts_.erase(it);
    }
    fontsUsed_.clear();
    for (auto it = fontFiles_.begin(); it != fontFiles_.end();)
        it = open.count(it->first) ? std::next(it) : fontFiles_.erase(it);  // after the fonts that read them
}

Assets::~Assets() {
    DropFonts();
}

namespace {
DecodedPicture ReadPicture(const Assets& assets, const std::string& path) {
    std::vector<unsigned char> bytes;
    DecodedPicture d;
    if (assets.Read(path, ContentKind::Picture, bytes, d.problem)) d = DecodePicture(bytes);
    return d;
}
}  // namespace

SpriteAsset::~SpriteAsset() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (drawn_) SDL_FreeSurface(drawn_);
    if (surface_) SDL_FreeSurface(surface_);
}

SDL_Surface* SpriteAsset::Surface() {
    if (surface_ || failed_) return surface_;
    std::optional<DecodedPicture> d = assets_->TakePrefetched(path_);
    if (!d) d = ReadPicture(*assets_, path_);
    surface_ = d->surface;
    surfaceShrink_ = d->shrink;
    surfaceExact_ = d->exact && surface_ ? SDL_Point{surface_->w, surface_->h} : SDL_Point{0, 0};
    surfaceTint_ = d->tint;
    if (surface_) {
        size_ = d->fullSize;
        opaque_ = d->opaque;
    } else {
        failed_ = true;
        assets_->ReportFault(path_, "picture", d->problem);
    }
    return surface_;
}

void SpriteAsset::DropTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (drawn_) SDL_FreeSurface(drawn_);
    texture_ = nullptr;
    drawn_ = nullptr;
    textureOwner_ = nullptr;
    textureShrink_ = 1;
    textureExact_ = {0, 0};
    textureTint_ = Color{};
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

SDL_Texture* SpriteAsset::Texture(SDL_Renderer* renderer, int drawnW, int drawnH, SDL_Point exact,
                                  Color tint) {
    return renderer ? Make(renderer, drawnW, drawnH, exact, tint).texture : nullptr;
}

SDL_Surface* SpriteAsset::Pixels(int drawnW, int drawnH, SDL_Point exact, Color tint) {
    return Make(nullptr, drawnW, drawnH, exact, tint).surface;
}

SpriteAsset::Drawn SpriteAsset::Make(SDL_Renderer* renderer, int drawnW, int drawnH, SDL_Point exact,
                                     Color tint) {
    // An exact one serves a use it covers, or one a pulse or a bounce grows by a little for a moment: that
    // is drawn from it scaled up rather than decoded again from the file in the frame of the pulse. Another
    // serves one that asks for no more detail than it has.
    auto covers = [&](SDL_Point made) {
        constexpr int kGrowthPercent = 115;
        return made.x > 0 ? exact.x > 0 && exact.x * 100 <= made.x * kGrowthPercent &&
                                exact.y * 100 <= made.y * kGrowthPercent
                          : textureShrink_ <= ShrinkFor(size_, drawnW, drawnH);
    };
    bool recolour = false;
    const bool made = renderer ? texture_ && textureOwner_ == renderer : drawn_ != nullptr;
    if (made && covers(textureExact_)) {
        // One without a colour of its own is coloured at each copy, in whatever colour is asked.
        if (SameColor(tint, textureTint_) || SameColor(textureTint_, Color{})) return {texture_, drawn_};
        tintVaries_ = recolour = true;
    }
    if (tintVaries_) tint = Color{};
    // Made again for more detail than the first use asked: the halved picture, which serves every use.
    const bool again = made && !recolour;
    if (again) exact = {0, 0};
    DropTexture();
    SDL_Surface* s = Surface();
    if (!s) return {};
    int shrink = ShrinkFor(size_, drawnW, drawnH);
    const bool exactServes =
        surfaceExact_.x > 0 && exact.x > 0 && exact.x <= surfaceExact_.x && exact.y <= surfaceExact_.y;
    const bool otherTint = !SameColor(surfaceTint_, Color{}) && !SameColor(surfaceTint_, tint);
    if (surfaceShrink_ > shrink || (surfaceExact_.x > 0 && !exactServes) || otherTint) {
        // Prefetched for a smaller use than it has: decoded again, in full.
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        surfaceShrink_ = 1;
        surfaceExact_ = {0, 0};
        surfaceTint_ = Color{};
        DecodedPicture d = ReadPicture(*assets_, path_);
        if (!d.surface) {
            failed_ = true;
            assets_->ReportFault(path_, "picture", d.problem);
            return {};
        }
        surface_ = s = d.surface;
    }
    textureShrink_ = surfaceShrink_;
    SDL_Surface* up = s;
    if (surfaceExact_.x > 0) {
        textureExact_ = surfaceExact_;
    } else {
        for (int k = surfaceShrink_; k < shrink; k *= 2) {
            SDL_Surface* half = Half(up);
            if (!half) break;
            if (up != s) SDL_FreeSurface(up);
            up = half;
            textureShrink_ = k * 2;
        }
        // Scaled once here rather than at every frame it is drawn.
        if (exact.x > 0 && (exact.x != up->w || exact.y != up->h))
            if (SDL_Surface* scaled = ScaleNearest(up, exact.x, exact.y)) {
                if (up != s) SDL_FreeSurface(up);
                up = scaled;
            }
        if (exact.x > 0 && exact.x == up->w && exact.y == up->h) textureExact_ = exact;
    }
    if (SameColor(surfaceTint_, tint)) {
        textureTint_ = tint;
    } else if (BakeTint(up, tint)) {
        textureTint_ = tint;
        if (up == s) surfaceTint_ = tint;
    }
    if (!renderer) {
        // Kept as made (in the layout the copies read); the decoded pixels go unless they are these.
        if (!blit::Supported(up)) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(up, SDL_PIXELFORMAT_ARGB8888, 0);
            if (up != s) SDL_FreeSurface(up);
            up = converted;
        }
        drawn_ = up;
        if (up == s) surface_ = nullptr;
    } else {
        texture_ = SDL_CreateTextureFromSurface(renderer, up);
        textureOwner_ = renderer;
        if (up != s) SDL_FreeSurface(up);
    }
    // The pixels live on the renderer now; a second copy would double the memory of every picture.
    if (texture_ || drawn_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        surfaceExact_ = {0, 0};
        surfaceTint_ = Color{};
    } else {
        textureExact_ = {0, 0};
        textureTint_ = Color{};
    }
    return {texture_, drawn_};
}

ClipAsset::~ClipAsset() {
    decoding_.Cancel(nullptr);
    decoding_.Wait();  // the converter is SDL's: done before SDL shuts down
}

void ClipAsset::Reset(const std::string& own) {
    decoding_.Cancel(nullptr);
    decoding_.Wait();
    if (!samples_.empty()) retired_.push_back(std::move(samples_));
    samples_.clear();
    problem_.clear();
    own_ = own;
    ownUsed_.clear();
    ownFailed_ = false;
    decoded_ = failed_ = false;
}

std::vector<Sint16> ClipAsset::DecodeOwn(std::string& why) const {
    std::vector<unsigned char> bytes;
    if (!ReadContentFile(own_, ContentKind::Recording, bytes, why)) return {};
    if (!(why = RecordingProblem(bytes)).empty()) return {};
    std::vector<Sint16> samples = DecodeRecording(bytes, why);
    if (samples.empty() && why.empty()) why = "holds no sound";
    return samples;
}

void ClipAsset::Preload() {
    if (decoded_ || decoding_.valid()) return;
    if (!own_.empty() && !ownFailed_) {
        // Her recordings are few and short: decoded now, and the built file is the fallback.
        std::string why;
        samples_ = DecodeOwn(why);
        if (!samples_.empty()) {
            decoded_ = true;
            ownUsed_ = own_;
            return;
        }
        ownFailed_ = true;
        assets_->ReportFault(own_, "own recording for " + path_, why + "; the built one plays");
        if (assets_->onOwnClipBroken) assets_->onOwnClipBroken(path_, own_, why);
    }
    std::vector<unsigned char> bytes;
    if (!assets_->Read(path_, ContentKind::Recording, bytes, problem_) ||
        !(problem_ = RecordingProblem(bytes)).empty()) {
        // Missing, refused, cut short or with a header no recording has: said now, not on the first tap.
        decoded_ = failed_ = true;
        assets_->ReportFault(path_, "recording", problem_);
        return;
    }
    if (!assets_->decodeAhead) return;
    if (!platform::HasThreads()) {
        // Decoded now, with the screen that will play it, rather than on the tap that does.
        Samples();
        return;
    }
    // The file is read here; the decoding, a few milliseconds a second of sound, goes to a decoder.
    decoding_ = Decoding<std::vector<Sint16>>([this, bytes = std::move(bytes)] {
        std::string why;
        std::vector<Sint16> samples = DecodeRecording(bytes, why);
        std::lock_guard lock(problemMutex_);
        problem_ = why;
        return samples;
    });
}

const std::vector<Sint16>* ClipAsset::Samples() {
    if (decoded_) return failed_ ? nullptr : &samples_;
    if (!own_.empty() && !ownFailed_ && !decoding_.valid()) {
        Preload();
        if (decoded_) return &samples_;
    }
    decoded_ = true;
    if (decoding_.valid()) {
        samples_ = decoding_.Get();
    } else {
        std::vector<unsigned char> bytes;
        if (assets_->Read(path_, ContentKind::Recording, bytes, problem_))
            samples_ = DecodeRecording(bytes, problem_);
    }
    failed_ = samples_.empty();
    if (failed_) {
        std::lock_guard lock(problemMutex_);
        assets_->ReportFault(path_, "recording", problem_.empty() ? "holds no sound" : problem_);
    }
    return failed_ ? nullptr : &samples_;
}

}  // namespace eng
