/*
 * Records a child's repetition of the clip played last, plays the two one after the other with
 * their loudness drawn as bars, and keeps recordings as files whose names carry their details.
 * Tapped takes the model from GameManager::lastClip and starts take_; Update steps the take, trims
 * it, hands it to KeepEcho if the settings ask for that, and starts PlayBoth. ListEchoes splits
 * the names that KeepEcho builds, so a change to the name's layout must be made in both.
 */
#include "Echo.h"

#include <algorithm>
#include <ctime>

#include "Codecs.h"
#include "ContentFile.h"
#include "ContentRecords/Gloski.h"
#include "Managers/GameManager.h"
#include "OverlayControls.h"
#include "OwnVoice.h"
#include "Platform.h"
#include "Reflect.h"
#include "World.h"

namespace brumelka {

namespace fs = std::filesystem;

// An empty path means there is no user folder; ListEchoes and KeepEcho both test for it before
// they go on.
std::filesystem::path EchoFolder() {
    const auto dir = eng::platform::UserFolder(eng::platform::UserFiles::Data);
    return dir.empty() ? dir : dir / "echo";
}

std::string EchoEntry::Describe() const {
    return when + ", " + gloska + ", " + word;
}

// Reads and decodes the file anew on each call. An unreadable file gives an empty vector, and the
// reason in `why` goes no further.
std::vector<Sint16> EchoEntry::Samples() const {
    std::vector<unsigned char> bytes;
    std::string why;
    if (!eng::ReadContentFile(file.string(), eng::ContentKind::Recording, bytes, why)) return {};
    return eng::DecodeRecording(bytes, why);
}

std::vector<EchoEntry> ListEchoes() {
    std::vector<EchoEntry> out;
    const fs::path dir = EchoFolder();
    std::error_code ec;
    if (dir.empty()) return out;
    // With `ec` given, a folder that cannot be opened, such as one not made yet, gives an empty
    // list instead of an exception.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() != ".ogg") continue;
        // 20261225-140307_sz_szalik.ogg
        const std::string stem = e.path().stem().string();
        // In the name above, a is 15, the length of the date and time, and b is 18, so the key is
        // the two characters between them. A name with no second underscore, or with its first one
        // elsewhere, is skipped; this also keeps the fixed offsets below inside the string.
        const size_t a = stem.find('_'), b = a == std::string::npos ? a : stem.find('_', a + 1);
        if (b == std::string::npos || a != 15) continue;
        EchoEntry x;
        x.file = e.path();
        x.when = stem.substr(0, 4) + "-" + stem.substr(4, 2) + "-" + stem.substr(6, 2) + " " +
                 stem.substr(9, 2) + ":" + stem.substr(11, 2) + ":" + stem.substr(13, 2);
        const std::string key = stem.substr(a + 1, b - a - 1);
        // The raw key stays as the name when the table has no match, so such a file is still
        // listed.
        x.gloska = key;
        for (int i = 0; i < kGloskaCount; ++i)
            if (key == kGloskaKeys[static_cast<size_t>(i)]) x.gloska = kGloskaNames[static_cast<size_t>(i)];
        x.word = stem.substr(b + 1);
        out.push_back(std::move(x));
    }
    // The files share one folder and their names start with year, month, day and time in fixed
    // width, so descending path order is newest first.
    std::sort(out.begin(), out.end(), [](const EchoEntry& l, const EchoEntry& r) { return l.file > r.file; });
    return out;
}

bool KeepEcho(const std::vector<Sint16>& voice, int gloska, const std::string& word, std::string& why) {
    const fs::path dir = EchoFolder();
    if (dir.empty() || gloska < 0 || gloska >= kGloskaCount) {
        why = "no folder for the user's data";
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    // The word goes into a file name: only letters, digits and spaces of it.
    std::string safe;
    // A slash left in would make the rest of the name a path into a subfolder. Each replaced byte
    // becomes one space, and the bytes of multi-byte UTF-8 letters pass through unchanged.
    for (char c : word) safe += (c == '/' || c == '\\' || c == '.' || c == '_' || c == '\0') ? ' ' : c;
    // A sentence is cut to a file name's reasonable length, at a character's start.
    if (safe.size() > 60) {
        // UTF-8 continuation bytes have the form 10xxxxxx, and the cut steps back while it points
        // at one. With a two-byte letter at bytes 59 and 60, it moves from 60 to 59 and the letter
        // is dropped whole.
        size_t cut = 60;
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
        safe.resize(cut);
    }
    const std::vector<unsigned char> bytes = eng::voice::EncodeOggVorbis(voice, why);
    if (bytes.empty()) return false;
    const fs::path file =
        dir / (std::string(when) + "_" + kGloskaKeys[static_cast<size_t>(gloska)] + "_" + safe + ".ogg");
    if (!eng::voice::WriteFileWhole(file.string(), bytes, why)) return false;
    // Reached only after a successful write, so a failed one announces no change.
    eng::platform::UserFilesChanged();
    return true;
}

void EchoButton::Register() {
    eng::ClassDef<EchoButton>().method("Tapped", &EchoButton::Tapped);
}

void EchoButton::AddTo(eng::World& world, eng::Object& canvas) {
    eng::Button* b = AddButton(world, canvas, "btnEcho", {-1680, -900}, {280, 280}, {255, 150, 60, 255}, "",
                               90, "ui/icon_mic.png");
    eng::Object& o = *b->object();
    auto* echo = o.Add<EchoButton>();
    world.RegisterNew(&o);
    b->AddListener([echo] { echo->Tapped(); });
    eng::Object* panel =
        AddPanel(world, canvas, "panelEchoShapes", {-900, -900}, {1150, 300}, {255, 255, 255, 235});
    // Hidden until ShowShapes has bars to show; Tapped hides it again when a new take starts.
    panel->SetActive(false);
    echo->panelShapes = panel;
    // Row 0 is the model's, in blue, and row 1 the child's, in orange. The bars get no size or
    // place here, since ShowShapes sets both for each recording.
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < kBars; ++i) {
            eng::Object* bar =
                world.CreateObject((row ? "echoChild" : "echoModel") + std::to_string(i), panel);
            auto* img = bar->Add<eng::Image>();
            img->color = row ? eng::Color{255, 150, 60, 255} : eng::Color{84, 160, 255, 255};
            img->raycastTarget = false;
            world.RegisterNew(bar);
            (row ? echo->childBars : echo->modelBars).push_back(bar);
        }
    }
}

void EchoButton::Start() {
    gm_ = FindGameManager(world());
}

void EchoButton::Tapped() {
    if (take_.state() == eng::voice::Take::State::Listening) {
        // A tap while listening only stops the take; model_ stays the clip chosen when it began.
        take_.Stop();
        return;
    }
    // The model is what the board said last; without one there is nothing to echo yet.
    model_ = gm_->lastClip;
    if (!model_) {
        gm_->PlaySound(sound::Fail);
        return;
    }
    std::string why;
    if (!take_.Start(world().microphone, {kMaxSeconds, kSilenceToEnd, kMaxSeconds}, why)) {
        world().Log("echo: " + why);
        gm_->PlaySound(sound::Fail);
        return;
    }
    // Red while the take listens; Update puts back the orange from AddTo once Step returns true.
    if (auto* img = Get<eng::Image>()) img->color = {230, 60, 70, 255};
    if (panelShapes) panelShapes->SetActive(false);
}

void EchoButton::Update(float) {
    if (take_.state() != eng::voice::Take::State::Listening) return;
    if (!take_.Step()) return;
    if (auto* img = Get<eng::Image>()) img->color = {255, 150, 60, 255};
    std::vector<Sint16> child = eng::voice::TrimSilence(take_.samples());
    // Nothing left after trimming means nothing was heard: the fail sound plays, and no file or
    // playback follows.
    if (child.empty()) {
        gm_->PlaySound(sound::Fail);
        return;
    }
    // Kept before `child` is moved into PlayBoth below. A failure to keep it is reported, and the
    // playback goes on all the same.
    if (gm_->settings.echoKeep) {
        std::string why;
        const std::string word =
            model_ ? ClipLabel(model_->path(), ClipTexts(world().assets, gm_->selectedGloska)) : "";
        if (!KeepEcho(child, gm_->selectedGloska, word, why))
            world().ReportFault("echo: cannot be kept: " + why);
    }
    StartCoroutine(PlayBoth(model_, std::move(child)));
}

// Both parameters are taken by value, so the coroutine has its own to use after the wait, when
// Update's locals are gone.
eng::Task EchoButton::PlayBoth(eng::Clip model, std::vector<Sint16> child) {
    const std::vector<Sint16>* m = model ? model->Samples() : nullptr;
    ShowShapes(m, child);
    if (m) {
        gm_->PlaySelectedClip(model);
        // The model's length in seconds plus a pause of 0.3 s, so a 2 s model holds the child's
        // voice back for 2.3 s.
        co_await eng::Wait{static_cast<double>(m->size()) / eng::kAudioRate + 0.3};
    }
    const std::string name = "echo:" + (model ? model->path() : std::string());
    // This empties `child`, so ShowShapes has to read it earlier.
    const eng::Clip own = world().assets.MadeClip(name, std::move(child));
    // The child's voice is not what the next echo or record takes as the model.
    const eng::Clip keepModel = gm_->lastClip;
    // PlaySelectedClip sets lastClip to the clip it is given, hence the copy taken before and put
    // back after.
    gm_->PlaySelectedClip(own);
    gm_->lastClip = keepModel;
}

void EchoButton::ShowShapes(const std::vector<Sint16>* model, const std::vector<Sint16>& child) {
    if (!panelShapes) return;
    panelShapes->SetActive(true);
    const std::vector<float> a = eng::voice::LoudnessShape(model ? *model : std::vector<Sint16>{}, kBars);
    const std::vector<float> b = eng::voice::LoudnessShape(child, kBars);
    // The two side by side on one time scale: the longer fills the row, the shorter shows how much shorter.
    const size_t la = model ? model->size() : 0, lb = child.size(), longest = std::max({la, lb, size_t{1}});
    const float rowW = 1050, barGap = 6, rowH = 110;
    auto lay = [&](std::vector<eng::Ref<eng::Object>>& bars, const std::vector<float>& shape, size_t len,
                   float y) {
        // `longest` is at least 1, so two empty recordings do not divide by zero. If the model is
        // twice as long as the child's voice, its row is 1050 wide with a step of 43.75, and the
        // child's is 525 with a step of 21.875.
        const float w = rowW * static_cast<float>(len) / static_cast<float>(longest);
        const float step = w / kBars;
        for (int i = 0; i < kBars && i < static_cast<int>(bars.size()); ++i) {
            eng::Object* bar = bars[static_cast<size_t>(i)];
            if (!bar) continue;
            const float h = std::max(8.0f, rowH * shape[static_cast<size_t>(i)]);
            // Below a step of 8, a row narrower than 192, the gap would leave less than 2 of
            // width, so the minimum takes over. The minimum height keeps silent stretches visible.
            bar->size = {std::max(2.0f, step - barGap), h};
            // Both rows start from the same left edge, -525, with each bar half a step into its
            // slot: bar 0 of a full row stands at -503.125.
            bar->localPosition = {-rowW / 2 + step * (static_cast<float>(i) + 0.5f), y, 0};
        }
    };
    lay(modelBars, a, la, 70);
    lay(childBars, b, lb, -70);
}

}  // namespace brumelka
