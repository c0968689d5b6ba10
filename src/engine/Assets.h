#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "ContentFile.h"
#include "DecoderPool.h"
#include "Fault.h"
#include "Math.h"

namespace eng {

class Assets;

// A picture, loaded on first use and shared by path. A null Sprite is "none".
class SpriteAsset {
  public:
    SpriteAsset(Assets& assets, std::string path) : assets_(&assets), path_(std::move(path)) {}
    ~SpriteAsset();
    const std::string& path() const { return path_; }
    // The texture for the renderer, or null when the file is missing or broken (logged once). Given the size
    // in pixels it is drawn at, a picture at least twice as large is kept at a half (a quarter, an eighth) of
    // its size: memory follows what the screen shows, not what the file holds. Given the exact size it is
    // copied at (ExactSize), its first texture is made at that size, so that each frame copies it rather than
    // scales it; a later use that needs more detail (beyond the 15 % a pulse may grow it) gets the halved one
    // again.
    // Given a colour (tint), that first texture holds the picture in that colour, as SDL colours a copy, so
    // that no frame colours it again; Tint() says which colour it holds. A picture asked for in another
    // colour than it holds is made again without one, for good.
    SDL_Texture* Texture(SDL_Renderer* renderer, int drawnW = 0, int drawnH = 0, SDL_Point exact = {0, 0},
                         Color tint = {});
    // The same pixels kept in memory, for a frame drawn in memory (blit.h) rather than by a renderer.
    SDL_Surface* Pixels(int drawnW = 0, int drawnH = 0, SDL_Point exact = {0, 0}, Color tint = {});
    Color Tint() const { return textureTint_; }
    // Made for drawing (on a renderer or in memory), and the exact size it was made at ({0, 0}: none).
    bool Made() const { return texture_ || drawn_; }
    SDL_Point MadeExact() const { return textureExact_; }
    // Pixel size of the picture (0x0 when it cannot be read).
    SDL_Point PixelSize();
    SDL_Surface* Surface();  // decoded pixels, loaded on demand; freed once they are on the renderer
    // The picture has no alpha channel (known once it has been decoded).
    bool Opaque() const { return opaque_; }
    void DropTexture();  // before its renderer goes
    // Nothing needs decoding to draw it: it is on the renderer, decoded, drawn from a scaled copy that the
    // renderer keeps (heldElsewhere), or cannot be read at all.
    bool Ready() const { return texture_ || drawn_ || surface_ || heldElsewhere || failed_; }
    bool heldElsewhere = false;

  private:
    Assets* assets_;
    std::string path_;
    SDL_Surface* surface_ = nullptr;
    // The picture as it is drawn: on a renderer (texture_) or in memory (drawn_), never both.
    struct Drawn {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;
    };
    Drawn Make(SDL_Renderer* renderer, int drawnW, int drawnH, SDL_Point exact, Color tint);
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* drawn_ = nullptr;
    SDL_Renderer* textureOwner_ = nullptr;
    SDL_Point size_{0, 0};
    int surfaceShrink_ = 1;  // surface_ holds the picture at 1/surfaceShrink_ of size_
    int textureShrink_ = 1;  // of texture_ or drawn_, as are textureExact_ and textureTint_
    // Set when surface_ / texture_ hold the picture scaled to the size it is copied at.
    SDL_Point surfaceExact_{0, 0}, textureExact_{0, 0};
    Color surfaceTint_, textureTint_;  // the colour their pixels hold (white: as the file has them)
    bool tintVaries_ = false;
    bool failed_ = false;
    bool opaque_ = false;
};
using Sprite = std::shared_ptr<SpriteAsset>;

// A recording, decoded on first use (or by Preload) and shared by path. A null Clip is "none".
class ClipAsset {
  public:
    ClipAsset(Assets& assets, std::string path) : assets_(&assets), path_(std::move(path)) {}
    ~ClipAsset();
    const std::string& path() const { return path_; }
    // 16-bit mono samples at kAudioRate; null when missing or broken (logged once).
    const std::vector<Sint16>* Samples();
    // Decodes ahead of the first play, on a worker thread; a missing file is reported at once.
    void Preload();
    // The user's own recording that these samples come from instead of the built file, or empty.
    const std::string& ownFile() const { return ownUsed_; }

  private:
    friend class Assets;
    // Decodes again on next use, from `own` when it is not empty (the user's recording changed). Samples
    // that were handed out stay valid while the asset lives: the sound device may still be reading them.
    void Reset(const std::string& own);
    // The user's recording's samples, or empty when it cannot be played (reported; the built file is used).
    std::vector<Sint16> DecodeOwn(std::string& why) const;
    Assets* assets_;
    std::string path_;
    std::string own_;      // the user's recording to try first
    std::string ownUsed_;  // set once it decoded
    std::vector<std::vector<Sint16>> retired_;
    bool ownFailed_ = false;
    std::vector<Sint16> samples_;
    Decoding<std::vector<Sint16>> decoding_;
    std::mutex problemMutex_;
    std::string problem_;  // why it cannot be played; written by the decoder under problemMutex_
    bool decoded_ = false;
    bool failed_ = false;
};
using Clip = std::shared_ptr<ClipAsset>;

// Pictures are PNG files of at most kMaxPicturePixels pixels: the size is read from the file's header before
// anything is decoded, so that a small file cannot ask for gigabytes.
constexpr long long kMaxPicturePixels = 4096LL * 4096;

// A picture decoded, or why it cannot be ("not a PNG picture", over the pixel budget, broken).
struct DecodedPicture {
    SDL_Surface* surface = nullptr;  // the caller owns it
    std::string problem;             // empty when surface is set
    SDL_Point fullSize{0, 0};        // the picture's own size
    int shrink = 1;                  // surface holds it at 1/shrink of that (a prefetch for a small use)
    bool exact = false;              // and then scaled to the size it is copied at (ExactSize)
    Color tint;                      // and coloured so (BakeTint)
    bool opaque = false;             // the file has no alpha channel
};
// Decodes the PNG in bytes within the pixel budget. Safe on any thread.
DecodedPicture DecodePicture(const std::vector<unsigned char>& bytes);
// The same for the file at full (read as ContentFile does), with its problem when it cannot be read.
DecodedPicture DecodePictureFile(const std::string& full);
// Half the size of src (a new surface, or null), each pixel the mean of four. Safe on any thread.
SDL_Surface* Half(SDL_Surface* src);
// How many times smaller than its px pixels a picture drawn at drawnW x drawnH is kept.
int ShrinkFor(SDL_Point px, int drawnW, int drawnH);
inline bool SameColor(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
// The rectangle a picture fills at rest, in window pixels; keepsShape: it is fitted inside, in its own shape.
struct DrawnRect {
    float w = 0, h = 0;
    bool keepsShape = false;
    Color tint;  // the colour it is drawn in
    bool operator==(const DrawnRect& o) const {
        return w == o.w && h == o.h && keepsShape == o.keepsShape && SameColor(tint, o.tint);
    }
};
// Colours an ARGB8888 surface in place as SDL's colour and alpha modulation colours each pixel of a copy;
// false (and nothing changed) for another format. Safe on any thread.
bool BakeTint(SDL_Surface* s, Color tint);
// The whole pixels a picture of px pixels covers in that rectangle, as the renderer copies it (a software
// renderer cuts the fractions off); {0, 0} when it covers none.
SDL_Point ExactSize(const DrawnRect& r, SDL_Point px);
// src scaled to w x h, each pixel the nearest one, sampled as SDL's software renderer samples a scaled copy:
// copied at that size, it shows the pixels a scaled copy would. A new surface, or null. Safe on any thread.
SDL_Surface* ScaleNearest(SDL_Surface* src, int w, int h);

// Pictures decoded on the decoders' threads ahead of their first use, so that a screen's first frame does not
// wait for them one after another. Plain memory only: it may start before SDL is set up.
class Prefetch {
  public:
    Prefetch() = default;
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;
    ~Prefetch();
    // drawn: the largest size in window pixels each picture is drawn at, where it is known; such a
    // picture is kept at that detail (see SpriteAsset::Texture), so that a screen of large files does not
    // hold them all at full size at once.
    // fills: the rectangle a picture fills at rest, where it is drawn in one: it is then also scaled to the
    // size it is copied at.
    void Start(const std::string& root, const std::vector<std::string>& paths,
               const std::map<std::string, SDL_Point>& drawn = {},
               const std::map<std::string, DrawnRect>& fills = {});
    // The decoded picture (the caller owns its surface), or nullopt when it was not asked for.
    std::optional<DecodedPicture> Take(const std::string& path);
    // Asked for and not taken yet.
    bool Has(const std::string& path) const { return jobs_.count(path) > 0; }

  private:
    std::map<std::string, Decoding<DecodedPicture>> jobs_;
};

// The pictures a scene file shows (its background and every image widget), to prefetch.
std::vector<std::string> ScenePictures(const nlohmann::json& scene);
// Of those, the ones whose drawn size the file tells (at this canvas scale): the largest size in window
// pixels each is drawn at, at rest. Left out: nine-slices, the cells of grids and whatever stretches.
std::map<std::string, SDL_Point> ScenePictureSizes(const nlohmann::json& scene, float canvasScale);

// Everything read from the content folder goes through here, by path relative to it, through SDL_RWops so
// that the content may live inside an application package.
class Assets {
  public:
    explicit Assets(std::string root) : root_(std::move(root)) {}
    const std::string& root() const { return root_; }
    std::string FullPath(const std::string& path) const;
    // The file's bytes, read whole within its kind's cap (ContentFile.h); false with why when the path may
    // not be used or the file cannot be.
    bool Read(const std::string& path, ContentKind kind, std::vector<unsigned char>& bytes,
              std::string& why) const;
    // Parsed JSON; throws ContentFault naming the file when it is missing or malformed.
    nlohmann::json ReadJson(const std::string& path) const;

    Sprite GetSprite(const std::string& path);  // "" or null gives none
    Clip GetClip(const std::string& path);
    // A recording made in memory (the user's voice before she keeps it), under a name for the sound log.
    Clip MadeClip(const std::string& name, std::vector<Sint16> samples);

    // The user's own recordings: a clip path plays the file `file` (a full path outside the content folder)
    // instead of the built one, on every screen, from its next play; an empty file brings the built one
    // back.
    void SetOwnClip(const std::string& path, const std::string& file);
    const std::map<std::string, std::string>& ownClips() const { return ownClips_; }
    // An own recording that cannot be played (its clip path, its file, why), once; the built one plays.
    std::function<void(const std::string&, const std::string&, const std::string&)> onOwnClipBroken;
    TTF_Font* GetFont(const std::string& path, int pixelSize);
    // Closes every font (they are opened again when asked for): the sizes a screen laid its texts out at
    // are seldom those of the next, and each keeps its own glyph cache.
    void DropFonts();
    // At a scene change: closes the fonts the screen that goes did not use, so that the way back to the
    // screen before (a game's menu, the game again) opens and renders no font anew, while no more than two
    // screens' fonts are ever open.
    void DropFontsOfEarlierScreens();

    // A read-only content record of type T, parsed once by T::FromJson(json, file, assets) and shared by
    // path.
    template <class T>
    std::shared_ptr<const T> GetRecord(const std::string& path) {
        auto key = std::make_pair(std::type_index(typeid(T)), path);
        if (auto it = records_.find(key); it != records_.end())
            if (auto live = std::static_pointer_cast<const T>(it->second.lock())) return live;
        std::shared_ptr<const T> made = T::FromJson(ReadJson(path), path, *this);
        records_[key] = made;
        return made;
    }

    // Pictures that are ready already (a background or a button the last screen showed too) are left out.
    void Prefetch(const std::vector<std::string>& paths, const std::map<std::string, SDL_Point>& drawn = {},
                  const std::map<std::string, DrawnRect>& fills = {});
    // Pictures and recordings decoded ahead on worker threads. Off, each decodes when it is first needed, on
    // the caller's thread: for tools that read scenes but never show them, and for runs that want no
    // work in flight between two steps (the loader fuzz target).
    bool decodeAhead = true;
    void Adopt(std::shared_ptr<class Prefetch> p) { prefetch_ = std::move(p); }
    std::optional<DecodedPicture> TakePrefetched(const std::string& path) { return prefetch_->Take(path); }
    // The picture decodes ahead on a worker (or is done and waits to be taken).
    bool Prefetching(const std::string& path) const { return prefetch_ && prefetch_->Has(path); }
    // The first scene, read and expanded before SDL starts to find its pictures, is kept for its building
    // (about 0.9 ms each time): taken once, by the scene file it was read from.
    void KeepScene(const std::string& file, nlohmann::json expanded) {
        keptScene_ = {file, std::move(expanded)};
    }
    std::optional<nlohmann::json> TakeKeptScene(const std::string& file) {
        if (!keptScene_ || keptScene_->first != file) return std::nullopt;
        std::optional<nlohmann::json> scene = std::move(keptScene_->second);
        keptScene_.reset();
        return scene;
    }

    // Content that arrives in groups (the browser fetches the folders of one group when it is first asked
    // for): a group that will soon be needed; nothing to do where all content is at hand.
    void Prepare(const std::string& group);
    // A group asked for is still on its way; a scene load waits for it.
    bool Arriving() const;

    // Every picture lets go of its texture: the renderer that made them is about to go.
    void DropTextures();

    // Faults are reported once per distinct message; where and why as FaultText writes them.
    void ReportFault(const std::string& message);
    void ReportFault(const std::string& file, const std::string& field, const std::string& why) {
        ReportFault(FaultText(file, field, why));
    }
    std::function<void(const std::string&)> onFault;

  private:
    std::string root_;
    std::map<std::string, std::weak_ptr<SpriteAsset>> sprites_;
    std::map<std::string, std::weak_ptr<ClipAsset>> clips_;
    std::map<std::string, std::string> ownClips_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::pair<std::string, int>> fontsUsed_;  // since the last scene change
    // The font files open at some size, each read once and checked (FontProblem); the fonts read them.
    std::map<std::string, std::shared_ptr<const std::vector<unsigned char>>> fontFiles_;
    std::map<std::pair<std::type_index, std::string>, std::weak_ptr<const void>> records_;
    std::shared_ptr<class Prefetch> prefetch_ = std::make_shared<class Prefetch>();
    std::optional<std::pair<std::string, nlohmann::json>> keptScene_;

  public:
    ~Assets();
};

}  // namespace eng
