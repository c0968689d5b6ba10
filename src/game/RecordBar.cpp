/*
 * Lets the adult give a clip her own voice on the screen that plays it. Update follows the
 * manager's lastClip into target_, Nagraj starts a take for it, and Update steps that take until
 * it ends, then puts the prepared samples in pending_ and plays them. Zostaw stores pending_
 * through OwnVoice, and Usun deletes a stored recording. Show derives the texts and buttons from
 * this state, so a change to it must be followed by a call.
 */
#include "RecordBar.h"

#include "ContentRecords/Gloski.h"
#include "Managers/GameManager.h"
#include "OverlayControls.h"
#include "OwnVoice.h"
#include "Reflect.h"
#include "World.h"

namespace brumelka {

namespace {
void Shown(eng::Button* b, bool on) {
    if (b) b->object()->SetActive(on);
}
}  // namespace

void RecordBar::Register() {
    eng::ClassDef<RecordBar>()
        .method("Nagraj", &RecordBar::Nagraj)
        .method("Odsluchaj", &RecordBar::Odsluchaj)
        .method("Zostaw", &RecordBar::Zostaw)
        .method("Usun", &RecordBar::Usun);
}

void RecordBar::AddTo(eng::World& world, eng::Object& canvas) {
    eng::Object* bar = AddPanel(world, canvas, "panelRecordBar", {0, -975}, {2900, 230}, {60, 40, 70, 230});
    auto* r = bar->Add<RecordBar>();
    // AddPanel registered the bar before it had this component, so it is registered once more.
    world.RegisterNew(bar);
    r->txtClip = AddText(world, *bar, "txtRecordClip", {-1020, 40}, {800, 120}, "", 80, {255, 255, 255, 255});
    r->txtState =
        AddText(world, *bar, "txtRecordState", {-1020, -60}, {800, 90}, "", 56, {255, 220, 200, 255});
    const eng::Color red{230, 60, 70, 255}, blue{84, 160, 255, 255}, green{76, 190, 116, 255},
        grey{150, 150, 170, 255};
    r->btnNagraj = AddButton(world, *bar, "btnNagraj", {-220, 0}, {520, 190}, red, "Nagraj", 80);
    r->btnOdsluchaj = AddButton(world, *bar, "btnOdsluchaj", {260, 0}, {380, 190}, blue, "Odsłuchaj", 66);
    r->btnZostaw = AddButton(world, *bar, "btnZostaw", {700, 0}, {440, 190}, green, "Zachowaj", 70);
    r->btnUsun = AddButton(world, *bar, "btnUsun", {1180, 0}, {440, 190}, grey, "Usuń własne", 60);
    r->btnNagraj->AddListener([r] { r->Nagraj(); });
    r->btnOdsluchaj->AddListener([r] { r->Odsluchaj(); });
    r->btnZostaw->AddListener([r] { r->Zostaw(); });
    r->btnUsun->AddListener([r] { r->Usun(); });
}

void RecordBar::Start() {
    gm_ = FindGameManager(world());
    // Read once, for the phoneme selected as the screen starts.
    texts_ = ClipTexts(world().assets, gm_->selectedGloska);
    Show();
}

void RecordBar::Update(float) {
    // The early returns keep target_ fixed while the take runs, so it is stored for the clip she
    // began with.
    if (take_.state() == eng::voice::Take::State::Listening) {
        if (!take_.Step()) {
            Show();
            return;
        }
        pending_ = OwnVoice::Prepare(take_.samples());
        if (pending_.empty()) {
            message_ = take_.heardSpeech() ? "Za cicho. Nagraj jeszcze raz."
                                           : "Nic nie słychać. Nagraj jeszcze raz.";
        } else {
            message_ = "Posłuchaj i zachowaj albo nagraj jeszcze raz.";
            Odsluchaj();
        }
        Show();
        return;
    }
    // Whatever the screen says next is what she records for, unless a take waits for her answer.
    if (pending_.empty() && gm_->lastClip != target_) {
        target_ = gm_->lastClip;
        message_.clear();
        Show();
    }
}

void RecordBar::Show() {
    // With a target and no take, only btnNagraj shows, joined by btnUsun when she has a recording;
    // a waiting take swaps btnUsun for btnOdsluchaj and btnZostaw. A message stands in place of
    // the state text until it is cleared.
    const bool listening = take_.state() == eng::voice::Take::State::Listening;
    const bool own = target_ && gm_->ownVoice->Has(target_->path());
    if (txtClip)
        txtClip->SetText(target_ ? "„" + ClipLabel(target_->path(), texts_) + "”" : "Dotknij tego, co mówi");
    if (txtState)
        txtState->SetText(!message_.empty() ? message_
                          : listening       ? "Mów teraz… (dotknij, by skończyć)"
                          : own             ? "Twoje nagranie"
                          : target_         ? "Głos syntezatora"
                                            : "");
    SetLabel(btnNagraj, listening ? "Stop" : pending_.empty() ? "Nagraj" : "Jeszcze raz");
    Shown(btnNagraj, static_cast<bool>(target_));
    Shown(btnOdsluchaj, !pending_.empty());
    Shown(btnZostaw, !pending_.empty());
    Shown(btnUsun, own && pending_.empty() && !listening);
}

void RecordBar::Nagraj() {
    // The same button stops a running take. Nothing is gathered here: pending_ is filled by
    // Update.
    if (take_.state() == eng::voice::Take::State::Listening) {
        take_.Stop();
        return;
    }
    if (!target_) return;
    // A waiting take is given up before the microphone is tried, so it is gone even when Start
    // fails.
    pending_.clear();
    std::string why;
    if (!take_.Start(world().microphone, {}, why)) {
        world().Log("record mode: " + why);
        message_ = "Brak mikrofonu: nie można nagrywać. Podłącz mikrofon albo zezwól na jego użycie.";
    } else {
        message_.clear();
    }
    Show();
}

void RecordBar::Odsluchaj() {
    // A take in pending_ implies a target: Nagraj starts none without one, and Update leaves
    // target_ alone while pending_ is filled. So target_ is used below without a check.
    if (pending_.empty()) return;
    const eng::Clip keep = target_;
    gm_->PlaySelectedClip(world().assets.MadeClip("nagranie:" + target_->path(), pending_));
    gm_->lastClip = keep;  // her take is not a clip of the screen
}

void RecordBar::Zostaw() {
    if (pending_.empty() || !target_) return;
    // Stored as heard: Prepare has trimmed and levelled it already, and doing so again changes nothing.
    if (gm_->ownVoice->Save(target_->path(), pending_, message_))
        message_ = "Zapisano twoje nagranie: „" + ClipLabel(target_->path(), texts_) + "”.";
    // With pending_ empty, Update follows the screen again.
    pending_.clear();
    Show();
}

void RecordBar::Usun() {
    if (!target_) return;
    // Remove names the clip from its file name alone; on success its message gives way to one with
    // the words in texts_, and on failure it stays.
    if (gm_->ownVoice->Remove(target_->path(), message_))
        message_ = "Gra mówi znowu swoim głosem: „" + ClipLabel(target_->path(), texts_) + "”.";
    Show();
}

}  // namespace brumelka
