/*
 * Backs a settings screen whose handlers change a value in the game manager's settings, a
 * recording on disk or a list position, and then redraw everything through Show. Handlers that
 * alter settings go through Changed, which saves before it redraws, while those that only move a
 * list position call Show directly. Start has to run first, because it fetches the game manager
 * that the handlers and Show read from. Own recordings and echoes are not part of the settings, so
 * Show asks for them again at each redraw.
 */
#include "Managers/KacikManager.h"

#include <algorithm>

#include "ContentRecords/Gloski.h"
#include "Echo.h"
#include "Managers/GameManager.h"
#include "Platform.h"
#include "Reflect.h"
#include "World.h"

namespace brumelka {

namespace {
// Each child that carries a Text gets the same string, and children without one are passed over. A
// null button is ignored, so a scene may leave a button out.
void Label(eng::Button* b, const std::string& text) {
    if (!b) return;
    for (auto& child : b->object()->children())
        if (auto* t = child->Get<eng::Text>()) t->SetText(text);
}
// Green stands for on and grey for off. Only the image's colour changes, so the wording has to be
// set separately through Label.
void Tint(eng::Button* b, bool on) {
    if (b && b->image())
        b->image()->color = on ? eng::Color{76, 190, 116, 255} : eng::Color{170, 168, 185, 255};
}
const char* YesNo(bool on) {
    return on ? "tak" : "nie";
}
}  // namespace

void KacikManager::Register() {
    eng::ClassDef<KacikManager>()
        .field("txtVolume", &KacikManager::txtVolume)
        .field("btnMute", &KacikManager::btnMute)
        .field("btnNews", &KacikManager::btnNews)
        .field("btnEcho", &KacikManager::btnEcho)
        .field("btnEchoKeep", &KacikManager::btnEchoKeep)
        .field("btnRecordMode", &KacikManager::btnRecordMode)
        .field("btnPokaz", &KacikManager::btnPokaz)
        .field("txtListGloska", &KacikManager::txtListGloska)
        .field("txtOwnList", &KacikManager::txtOwnList)
        .field("txtEcho", &KacikManager::txtEcho)
        .field("txtMessage", &KacikManager::txtMessage)
        .method("Leave", &KacikManager::Leave)
        .method("VolumeDown", &KacikManager::VolumeDown)
        .method("VolumeUp", &KacikManager::VolumeUp)
        .method("ToggleMute", &KacikManager::ToggleMute)
        .method("ToggleNews", &KacikManager::ToggleNews)
        .method("ToggleEcho", &KacikManager::ToggleEcho)
        .method("ToggleEchoKeep", &KacikManager::ToggleEchoKeep)
        .method("ToggleGloska", &KacikManager::ToggleGloska)
        .method("ListLeft", &KacikManager::ListLeft)
        .method("ListRight", &KacikManager::ListRight)
        .method("ToggleRecordMode", &KacikManager::ToggleRecordMode)
        .method("ExportVoice", &KacikManager::ExportVoice)
        .method("ImportVoice", &KacikManager::ImportVoice)
        .method("EchoLeft", &KacikManager::EchoLeft)
        .method("EchoRight", &KacikManager::EchoRight)
        .method("EchoPlay", &KacikManager::EchoPlay)
        .method("EchoDelete", &KacikManager::EchoDelete)
        .method("EchoDeleteAll", &KacikManager::EchoDeleteAll);
}

void KacikManager::Start() {
    gm_ = FindGameManager(world());
    // A recordGloska of 0 or more means record mode is on, and the list then opens at that phoneme
    // instead of the one last selected.
    listGloska_ = gm_->settings.recordGloska >= 0 ? gm_->settings.recordGloska : gm_->selectedGloska;
    // Show uses this value as an index into kGloskaNames without a check, so it has to lie within
    // range from here on. A selection of -1 becomes 0.
    listGloska_ = std::clamp(listGloska_, 0, kGloskaCount - 1);
    Show();
}

// HOME counts only when it is an absolute path, otherwise the user data folder is used. If that is
// empty too, the empty path is returned as it is, because appending the name would give a file
// relative to the working directory.
std::filesystem::path KacikManager::ExportFile() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / "brumelka-nagrania.glos";
    const auto data = eng::platform::UserFolder(eng::platform::UserFiles::Data);
    return data.empty() ? data : data / "brumelka-nagrania.glos";
}

// Show never touches txtMessage, so a message stays readable through later redraws until the next
// Say replaces it.
void KacikManager::Say(const std::string& message) {
    if (txtMessage) txtMessage->SetText(message);
}

void KacikManager::Changed() {
    gm_->SaveSettings();
    Show();
}

// Redraws from the current state alone, so it can be called after any change and in any number. It
// also corrects echoAt_, which the echo handlers rely on.
void KacikManager::Show() {
    const Settings& s = gm_->settings;
    if (txtVolume) txtVolume->SetText("Głośność " + std::to_string(s.volume) + "%");
    Label(btnMute, s.mute ? "Dźwięk: wyciszony" : "Dźwięk: włączony");
    Tint(btnMute, !s.mute);
    Label(btnNews, std::string("Wiadomości: ") + YesNo(s.news));
    Tint(btnNews, s.news);
    Label(btnEcho, std::string("Echo dziecka: ") + YesNo(s.echo));
    Tint(btnEcho, s.echo);
    Label(btnEchoKeep, std::string("Zachowuj echo: ") + YesNo(s.echoKeep));
    Tint(btnEchoKeep, s.echoKeep);
    // Button i belongs to phoneme i. The loop stops at the shorter of the two lists, so a scene
    // with fewer buttons than phonemes still draws.
    for (size_t i = 0; i < btnPokaz.size() && i < s.gloski.size(); ++i) Tint(btnPokaz[i], s.gloski[i]);
    const std::string name = kGloskaNames[static_cast<size_t>(listGloska_)];
    if (txtListGloska) txtListGloska->SetText("Nagrania: " + name);
    // With record mode off the setting is -1, which cannot equal listGloska_, so every listed
    // phoneme then reads as not recording.
    const bool recording = s.recordGloska == listGloska_;
    Label(btnRecordMode,
          recording ? "Nagrywanie " + name + ": włączone" : "Nagrywanie " + name + ": wyłączone");
    Tint(btnRecordMode, recording);
    // Which of the phoneme's clips are hers and which still the built, synthesized ones.
    std::string own, built;
    int nOwn = 0, nBuilt = 0;
    // readGloska_ starts at -1, so the first redraw fills the cache. Only clip names and texts are
    // cached; whether a clip has an own recording is asked below each time, so an import shows up
    // without reloading the pack.
    if (readGloska_ != listGloska_) {
        readGloska_ = listGloska_;
        clips_ = ClipsOfGloska(world().assets, listGloska_);
        texts_ = ClipTexts(world().assets, listGloska_);
    }
    for (const std::string& clip : clips_) {
        // The reference picks which of the two lists this clip is appended to, and the separator
        // is added only when that list already holds something.
        std::string& list = gm_->ownVoice->Has(clip) ? own : built;
        (gm_->ownVoice->Has(clip) ? nOwn : nBuilt)++;
        list += (list.empty() ? "" : ", ") + ClipLabel(clip, texts_);
    }
    if (txtOwnList)
        txtOwnList->SetText("Własne (" + std::to_string(nOwn) +
                            "): " + (own.empty() ? "jeszcze żadne" : own) + "\nSyntezowane (" +
                            std::to_string(nBuilt) + "): " + built);
    const std::vector<EchoEntry> echoes = ListEchoes();
    // EchoLeft and EchoRight step without any bound and count on this clamp. With 3 echoes a step
    // from 2 to 3 comes back to 2, and with none the upper limit is max(0, -1), so the position
    // rests at 0.
    echoAt_ = std::clamp(echoAt_, 0, std::max(0, static_cast<int>(echoes.size()) - 1));
    if (txtEcho)
        txtEcho->SetText(echoes.empty()
                             ? std::string("Echo dziecka: brak nagrań")
                             : "Echo " + std::to_string(echoAt_ + 1) + "/" + std::to_string(echoes.size()) +
                                   ": " + echoes[static_cast<size_t>(echoAt_)].Describe());
}

void KacikManager::Leave() {
    // If the stored return scene is this very screen, going back would only load it again, so the
    // start scene is used instead.
    gm_->LoadScene(gm_->cornerReturnScene == scene::Kacik ? scene::Start : gm_->cornerReturnScene);
}

void KacikManager::VolumeDown() {
    // Steps of 10 stop at the ends: 5 goes down to 0, and in VolumeUp 95 goes up to 100.
    gm_->settings.volume = std::max(0, gm_->settings.volume - 10);
    Changed();
    gm_->PlaySound(sound::Click);
}

void KacikManager::VolumeUp() {
    gm_->settings.volume = std::min(100, gm_->settings.volume + 10);
    Changed();
    gm_->PlaySound(sound::Click);
}

void KacikManager::ToggleMute() {
    gm_->settings.mute = !gm_->settings.mute;
    Changed();
}

void KacikManager::ToggleNews() {
    gm_->settings.news = !gm_->settings.news;
    Changed();
}

void KacikManager::ToggleEcho() {
    gm_->settings.echo = !gm_->settings.echo;
    Changed();
}

void KacikManager::ToggleEchoKeep() {
    gm_->settings.echoKeep = !gm_->settings.echoKeep;
    Changed();
}

void KacikManager::ToggleGloska(int gloska) {
    if (gloska < 0 || gloska >= kGloskaCount) return;
    // A reference, so the flip below writes to the settings themselves and Changed saves it.
    auto& on = gm_->settings.gloski[static_cast<size_t>(gloska)];
    // Only switching off the last shown phoneme is refused; switching another one on passes this
    // test. The early return also skips Changed, so nothing is saved.
    if (on && gm_->settings.shownCount() == 1) {
        Say("Dziecko musi mieć choć jedną głoskę do wyboru.");
        return;
    }
    on = !on;
    Changed();
}

void KacikManager::ListLeft() {
    // Adding the count before the modulo keeps the value from going negative, since -1 % n is -1
    // in C++. With 13 phonemes, 0 turns to (0 + 12) % 13 = 12.
    listGloska_ = (listGloska_ + kGloskaCount - 1) % kGloskaCount;
    Show();
}

void KacikManager::ListRight() {
    listGloska_ = (listGloska_ + 1) % kGloskaCount;
    Show();
}

void KacikManager::ToggleRecordMode() {
    int& r = gm_->settings.recordGloska;
    // One number holds the mode, so at most one phoneme records at a time: pressing this for
    // another phoneme moves the mode there, and pressing it again for the same one sets -1, which
    // is off.
    r = r == listGloska_ ? -1 : listGloska_;
    Changed();
    if (r >= 0)
        Say(std::string("Tryb nagrywania dla ") + kGloskaNames[static_cast<size_t>(r)] +
            ": na każdym ekranie tej głoski dotknij tego, co mówi, potem „Nagraj”.");
}

void KacikManager::ExportVoice() {
    std::string message;
    // The file is offered to the user only when the export succeeded, while the message is shown
    // either way.
    if (gm_->ownVoice->Export(ExportFile(), message))
        eng::platform::OfferFile(ExportFile(), ExportFile().filename().string());
    Say(message);
}

void KacikManager::ImportVoice() {
    // Where a picker is needed, the import happens when the chosen file has arrived (Update).
    if (eng::platform::PickFile(ExportFile())) {
        // Arms Update. Without the flag a chosen file would never be imported.
        importPicked_ = true;
        Say("Wybierz plik z nagraniami (brumelka-nagrania.glos).");
        return;
    }
    std::string message;
    gm_->ownVoice->Import(ExportFile(), message);
    Say(message);
    // The redraw sorts the clips into own and synthesized again, now that the import may have
    // changed which are which.
    Show();
}

void KacikManager::Update(float) {
    // PickedFile is asked only while an import is waiting. The flag is cleared before the import
    // runs, so one choice leads to one import and not to one per frame.
    if (!importPicked_ || !eng::platform::PickedFile()) return;
    importPicked_ = false;
    std::string message;
    gm_->ownVoice->Import(ExportFile(), message);
    Say(message);
    Show();
}

void KacikManager::EchoLeft() {
    --echoAt_;
    Show();
}

void KacikManager::EchoRight() {
    ++echoAt_;
    Show();
}

void KacikManager::EchoPlay() {
    // The list is read afresh and the position checked against it, because the files may have
    // changed since the last Show clamped it. With no echoes the check fails at 0 and nothing
    // plays.
    const std::vector<EchoEntry> echoes = ListEchoes();
    if (echoAt_ < 0 || echoAt_ >= static_cast<int>(echoes.size())) return;
    gm_->PlaySelectedClip(world().assets.MadeClip(echoes[static_cast<size_t>(echoAt_)].file.string(),
                                                  echoes[static_cast<size_t>(echoAt_)].Samples()));
}

void KacikManager::EchoDelete() {
    const std::vector<EchoEntry> echoes = ListEchoes();
    if (echoAt_ < 0 || echoAt_ >= static_cast<int>(echoes.size())) return;
    std::error_code ec;
    // The error_code overload reports a failure without throwing, so the redraw below still
    // happens.
    std::filesystem::remove(echoes[static_cast<size_t>(echoAt_)].file, ec);
    eng::platform::UserFilesChanged();
    // The position stays put, so the following echo takes the deleted one's place. Deleting 3/3
    // leaves index 2 with two echoes, which Show clamps to 1 and displays as 2/2.
    Show();
}

void KacikManager::EchoDeleteAll() {
    // The loop walks a list gathered beforehand, so removing files does not disturb it, and a file
    // that cannot be removed does not stop the rest.
    for (const EchoEntry& e : ListEchoes()) {
        std::error_code ec;
        std::filesystem::remove(e.file, ec);
    }
    eng::platform::UserFilesChanged();
    Say("Usunięto wszystkie nagrania echa.");
    Show();
}

}  // namespace brumelka
