/*
 * Runs boards of syllables, where a tap plays a recording and unlocks the answer button of the
 * same index. Start and GoToTask follow one path: they set taskNumber, take selectedSylabyCount
 * from CurrentPack, then let CreateTask show and fill the buttons. That count bounds both the
 * buttons shown and the syllable taps accepted, so it has to be set before CreateTask. Update
 * calls ArrangeBoard, which picks one row or two columns to suit the room. Separate coroutines
 * animate the panel, the unlocked answer and the lit syllable, and a new tap or board stops or
 * restarts them.
 */
#include "Managers/SylabyManager.h"

#include <algorithm>
#include <cmath>

#include "Codecs.h"
#include "Fault.h"
#include "Managers/GameManager.h"
#include "Widgets.h"
#include "World.h"

namespace brumelka {

namespace {
// Entry n must stay sylaby_n: the gloska number picks a pack through this table, and CurrentPack
// builds the field name in its faults from the same number.
const BoardManager::PackTable<SylabyManager, SylabyManager::Pack> kSylabyPacks = {
    &SylabyManager::sylaby_0, &SylabyManager::sylaby_1, &SylabyManager::sylaby_2,  &SylabyManager::sylaby_3,
    &SylabyManager::sylaby_4, &SylabyManager::sylaby_5, &SylabyManager::sylaby_6,  &SylabyManager::sylaby_7,
    &SylabyManager::sylaby_8, &SylabyManager::sylaby_9, &SylabyManager::sylaby_10, &SylabyManager::sylaby_11,
    &SylabyManager::sylaby_12};

eng::Object* ObjectOf(eng::Button* b) {
    return b ? b->object() : nullptr;
}

int Size(const std::vector<eng::Ref<eng::Button>>& list) {
    return static_cast<int>(list.size());
}
}  // namespace

void SylabyManager::Register() {
    eng::ClassDef<SylabyManager> def;
    RegisterShared(def);
    RegisterPacks(def, kSylabyPacks);
    def.field("btnSylaby", &SylabyManager::btnSylaby)
        .field("btnImg", &SylabyManager::btnImg)
        .field("btnLeft", &SylabyManager::btnLeft)
        .field("btnRight", &SylabyManager::btnRight)
        .field("sylabyClip", &SylabyManager::sylabyClip)
        .field("panelSylaby", &SylabyManager::panelSylaby)
        .method("BtnSylabyClick", &SylabyManager::BtnSylabyClick)
        .method("BtnImgClick", &SylabyManager::BtnImgClick)
        .method("BtnLeftClick", &SylabyManager::BtnLeftClick)
        .method("BtnRightClick", &SylabyManager::BtnRightClick);
}

void SylabyManager::SelectSylabyByGloska(int gloska) {
    SelectPack(*this, gloska, kSylabyPacks, selectedSylaby);
}

void SylabyManager::Start() {
    // selectedSylaby is read straight after this, so the pack has to be chosen by then. With an
    // empty pack CurrentPack logs the fault, the count is 0 and no button is shown.
    Prologue();
    taskNumber = 0;
    taskCount = static_cast<int>(selectedSylaby.size());
    const Sylaby* first = CurrentPack();
    selectedSylabyCount = first ? first->GetSylabyCount() : 0;
    // The left arrow goes; so does the right one when there is no second board to lead to.
    ShowArrows(ObjectOf(btnLeft), ObjectOf(btnRight), taskNumber, taskCount);
    BtnImgDeactive();
    SetPlanszaNrTxt();
    CreateTask();
    StartSpokenClips();
}

// Hides all the buttons, then shows only the first selectedSylabyCount, so a board of 3 after one
// of 5 keeps no leftovers. Scales go back to 1 because an animation cut short may have left one
// part way.
void SylabyManager::CreateTask() {
    UnlightSyllables();
    for (eng::Button* b : btnSylaby)
        if (b) {
            b->object()->SetActive(false);
            b->object()->localScale = {1, 1, 1};
        }
    // Stopped before the scales are reset, or a pop still running would go on resizing an answer
    // of the last board.
    answerPop_.Stop();
    for (eng::Button* b : btnImg)
        if (b) {
            b->object()->SetActive(false);
            b->object()->localScale = {1, 1, 1};
        }
    if (const Sylaby* pack = CurrentPack()) {
        if (selectedSylabyCount > Size(btnSylaby))
            Fault(pack->file(), "sylabyImage",
                  std::to_string(selectedSylabyCount) + " syllables, the scene has " +
                      std::to_string(btnSylaby.size()) + " syllable buttons; the rest are not shown");
        if (selectedSylabyCount > Size(btnImg))
            Fault(pack->file(), "sylabyImage",
                  std::to_string(selectedSylabyCount) + " syllables, the scene has " +
                      std::to_string(btnImg.size()) + " answer buttons; the rest have none");
        const eng::Sprite answer = AnswerPicture(*pack, 1);
        // Each button list is checked on its own: with 6 syllables, 6 syllable buttons and 5
        // answer buttons, the last syllable shows without an answer.
        for (int k = 0; k < selectedSylabyCount; ++k) {
            if (k < Size(btnSylaby) && btnSylaby[k]) {
                btnSylaby[k]->object()->SetActive(true);
                if (eng::Image* img = btnSylaby[k]->image()) img->sprite = pack->GetSylabaSprite(k);
            }
            if (k < Size(btnImg) && btnImg[k]) {
                btnImg[k]->object()->SetActive(true);
                if (eng::Image* img = btnImg[k]->image()) img->sprite = answer;
            }
            // Decoded with the board, so that a tap never waits for a file.
            if (eng::Clip clip = pack->GetClip(k)) clip->Preload();
        }
    }
    if (panelSylaby) {
        // A board laid out while the last one still pops in takes over the panel.
        RestartCoroutine(popIn_, PanelZadaniaReScale(), {panelSylaby->Life()});
    }
}

void SylabyManager::Update(float) {
    ArrangeBoard();
}

// Compares how far the board could grow in each shape and rewrites the layout only when the choice
// changes. For example, take six syllables, with syllables and trays 100 by 100, a reach of 120
// and a gap of 20: the row measures 700 by 220, the columns 500 by 340. In 800 by 600 of room
// after padding they scale by 1.14 and 1.6, so the columns win; in 1600 by 600, by 2.29 and 1.76,
// so the row does.
void SylabyManager::ArrangeBoard() {
    eng::Object* first = btnSylaby.empty() || !btnSylaby[0] ? nullptr : btnSylaby[0]->object();
    eng::Object* row = first ? first->parent() : nullptr;
    eng::Layout* rowLayout = row ? row->Get<eng::Layout>() : nullptr;
    eng::Layout* fit = panelSylaby ? panelSylaby->Get<eng::Layout>() : nullptr;
    if (!rowLayout || !fit || !panelSylaby->ActiveInHierarchy() || selectedSylabyCount <= 0) return;
    // The pair as designed: the syllable, and its answer's tray `reach` below its centre.
    float reach = 0;
    eng::Vec2 tray{0, 0};
    // The offset lies in y for the row and in x for the columns; taking the larger of the two
    // gives the same reach in either shape.
    for (const auto& c : first->children()) {
        reach = std::max(reach, std::max(std::fabs(c->localPosition.x), std::fabs(c->localPosition.y)));
        tray = {std::max(tray.x, c->size.x), std::max(tray.y, c->size.y)};
    }
    const eng::Vec2 syllable = first->size;
    // The designed space between two syllables (kept as the rows' spacing once the pairs stand beside).
    const float gap = beside_ ? rowLayout->spacing.y : rowLayout->spacing.x;
    const int n = std::min(selectedSylabyCount, Size(btnSylaby));
    const eng::Vec2 room = fit->Room();
    const float W = room.x - 2 * fit->padding, H = room.y - 2 * fit->padding;
    if (W <= 0 || H <= 0) return;
    auto scale = [&](float w, float h) { return w > 0 && h > 0 ? std::min(W / w, H / h) : 0.0f; };
    const float overW = n * syllable.x + (n - 1) * gap, overH = syllable.y / 2 + reach + tray.y / 2;
    const float pairW = syllable.x / 2 + reach + tray.x / 2, pairH = std::max(syllable.y, tray.y);
    // Rounded up, so an odd syllable gets a row of its own: 5 syllables make 3 rows.
    const int rows = (n + 1) / 2;
    // Pairs side by side stand further apart than a syllable from its answer.
    const float apart = 3 * gap;
    const float besideW = (n > 1 ? 2 : 1) * pairW + (n > 1 ? apart : 0),
                besideH = rows * pairH + (rows - 1) * gap;
    // A little ahead before turning, so that a board does not change its shape for a hair's difference.
    const bool beside = scale(besideW, besideH) > 1.05f * scale(overW, overH);
    if (beside == beside_) return;
    beside_ = beside;
    rowLayout->kind = beside ? eng::Layout::Kind::Grid : eng::Layout::Kind::Row;
    rowLayout->columns = beside ? 2 : 0;
    rowLayout->cell = beside ? eng::Vec2{pairW, pairH} : eng::Vec2{0, 0};
    rowLayout->spacing = beside ? eng::Vec2{apart, gap} : eng::Vec2{gap, 0};
    // Hidden buttons are moved too, so a later board with more syllables finds them already in
    // place.
    for (const eng::Ref<eng::Button>& b : btnSylaby) {
        if (!b) continue;
        for (const auto& c : b->object()->children())
            c->localPosition =
                beside ? eng::Vec3{reach, 0, c->localPosition.z} : eng::Vec3{0, -reach, c->localPosition.z};
    }
}

eng::Task SylabyManager::PanelZadaniaReScale() {
    return ReScale(panelSylaby);
}

void SylabyManager::BtnSylabyClick(int index) {
    const Sylaby* pack = CurrentPack();
    if (!pack) return;
    if (index < 0 || index >= selectedSylabyCount) {
        Fault(world().currentSceneFile(), object()->Path() + "/SylabyManager.BtnSylabyClick",
              "no syllable " + std::to_string(index) + " on " + pack->file());
        return;
    }
    // A syllable without a recording plays the fail sound and still unlocks its answer;
    // LightSyllable then lights nothing.
    selectedClip = pack->GetClip(index);
    if (selectedClip)
        gameManager->PlaySelectedClip(selectedClip);
    else
        gameManager->PlaySound(sound::Fail);
    // All answers are locked before one is opened; this order keeps a single answer open.
    BtnImgDeactive();
    BtnImgActive(index);
    PopAnswer(index);
    LightSyllable(index, selectedClip);
}

namespace {
// A syllable speaking: warm, a little larger. The one answer that can be tapped: full colour on a yellow
// tray; the others faded on a grey one.
const eng::Color kLit{255, 232, 150, 255}, kUnlit{255, 255, 255, 255};
const eng::Color kAnswerOpen{255, 255, 255, 255}, kAnswerShut{255, 255, 255, 120};
const eng::Color kTrayOpen{254, 202, 87, 255}, kTrayShut{236, 240, 246, 255};
constexpr float kLitScale = 1.06f;

// Matches the start of the name, so imgTray2 would do as well as imgTray. Returns null when the
// answer has no such sibling, which ShowOpen accepts.
eng::Image* Tray(const eng::Ref<eng::Button>& answer) {
    eng::Object* a = answer ? answer->object() : nullptr;
    if (!a || !a->parent()) return nullptr;
    // The tray is the sibling drawn under the answer.
    for (const auto& c : a->parent()->children())
        if (c.get() != a && c->name.rfind("imgTray", 0) == 0) return c->Get<eng::Image>();
    return nullptr;
}

void ShowOpen(const eng::Ref<eng::Button>& answer, bool open) {
    if (!answer) return;
    if (eng::Image* img = answer->image()) img->color = open ? kAnswerOpen : kAnswerShut;
    if (eng::Image* tray = Tray(answer)) tray->color = open ? kTrayOpen : kTrayShut;
}
}  // namespace

// The light lasts samples divided by kAudioRate: at a rate of 44100, 22050 samples would give half
// a second. Without samples there is no length to time, so the syllable stays unlit.
void SylabyManager::LightSyllable(int index, const eng::Clip& clip) {
    UnlightSyllables();
    if (index < 0 || index >= Size(btnSylaby) || !btnSylaby[index]) return;
    const std::vector<Sint16>* samples = clip ? clip->Samples() : nullptr;
    if (!samples || samples->empty()) return;
    eng::Object* s = btnSylaby[index]->object();
    if (eng::Image* img = btnSylaby[index]->image()) img->color = kLit;
    s->localScale = {kLitScale, kLitScale, 1};
    RestartCoroutine(lit_, LitFor(static_cast<double>(samples->size()) / eng::kAudioRate), {s->Life()});
}

void SylabyManager::UnlightSyllables() {
    lit_.Stop();
    for (const auto& b : btnSylaby)
        if (b) {
            if (eng::Image* img = b->image()) img->color = kUnlit;
            // The exact comparison works because LightSyllable stores this same constant; a
            // syllable at another scale is left alone.
            if (b->object()->localScale.x == kLitScale) b->object()->localScale = {1, 1, 1};
        }
}

eng::Task SylabyManager::LitFor(double seconds) {
    co_await eng::Wait{seconds};
    UnlightSyllables();
}

// Expects an index of 0 or more, which BtnSylabyClick has already checked. For a syllable with no
// answer button it just ends the pop still running.
void SylabyManager::PopAnswer(int index) {
    // The answer it takes over from may still be growing: it ends at full size.
    if (answerPop_.Running() && poppedAnswer_) poppedAnswer_->localScale = {1, 1, 1};
    if (index >= Size(btnImg) || !btnImg[index]) {
        answerPop_.Stop();
        return;
    }
    poppedAnswer_ = btnImg[index]->object();
    RestartCoroutine(answerPop_, ReScale(poppedAnswer_), {poppedAnswer_->Life()});
}

void SylabyManager::BtnImgClick(int index) {
    if (index < 0 || index >= Size(btnImg) || !btnImg[index] || !btnImg[index]->image()) {
        Fault(world().currentSceneFile(), object()->Path() + "/SylabyManager.BtnImgClick",
              "no answer button " + std::to_string(index));
        return;
    }
    const Sylaby* pack = CurrentPack();
    if (!pack) return;
    gameManager->PlaySound(sound::Click);
    eng::Image* img = btnImg[index]->image();
    const eng::Sprite one = AnswerPicture(*pack, 1);
    // Whatever is not picture 1 switches to it, so from the starting picture the taps give 0, 1, 0
    // and so on.
    img->sprite = img->sprite == one ? AnswerPicture(*pack, 0) : one;
}

void SylabyManager::BtnImgActive(int index) {
    if (index >= 0 && index < Size(btnImg) && btnImg[index]) {
        btnImg[index]->interactable = true;
        ShowOpen(btnImg[index], true);
    }
}

void SylabyManager::BtnImgDeactive() {
    for (const auto& b : btnImg)
        if (b) {
            b->interactable = false;
            ShowOpen(b, false);
        }
}

void SylabyManager::BtnLeftClick() {
    GoToTask(taskNumber - 1);
}

void SylabyManager::BtnRightClick() {
    GoToTask(taskNumber + 1);
}

// With 3 boards, a target of -1 or 3 returns before the click sound and leaves the board as it is.
void SylabyManager::GoToTask(int to) {
    // Only a board of the pack: an arrow that should have gone leads nowhere.
    if (to < 0 || to >= taskCount) return;
    gameManager->PlaySound(sound::Click);
    taskNumber = to;
    ShowArrows(ObjectOf(btnLeft), ObjectOf(btnRight), taskNumber, taskCount);
    const Sylaby* pack = CurrentPack();
    selectedSylabyCount = pack ? pack->GetSylabyCount() : 0;
    SetPlanszaNrTxt();
    CreateTask();
    // CreateTask does not touch the interactable flags or colours, so without this the answer
    // unlocked on the last board would stay open on the new one.
    BtnImgDeactive();
}

// selectedSylaby keeps ownership, so the pointer holds only as long as that list keeps the record.
// The reason counts boards from 1 but the field's index from 0: a null fourth record is reported
// at index 3.
const Sylaby* SylabyManager::CurrentPack() {
    const std::string field = object()->Path() + "/SylabyManager.sylaby_" + std::to_string(selectedGloska);
    if (taskNumber < 0 || taskNumber >= static_cast<int>(selectedSylaby.size())) {
        Fault(world().currentSceneFile(), field,
              selectedSylaby.empty() ? "no boards" : "no board " + std::to_string(taskNumber + 1));
        return nullptr;
    }
    const Sylaby* pack = selectedSylaby[static_cast<size_t>(taskNumber)].get();
    if (!pack) Fault(world().currentSceneFile(), field + "[" + std::to_string(taskNumber) + "]", "no record");
    return pack;
}

// Picture 1, which each board starts on, needs a record with at least two pictures; otherwise the
// button gets a null sprite.
eng::Sprite SylabyManager::AnswerPicture(const Sylaby& pack, int which) {
    if (which < pack.GetYesNoCount()) return pack.GetYesNoSprite(which);
    Fault(pack.file(), "sylabyImageYesNo", "no answer picture " + std::to_string(which));
    return nullptr;
}

void SylabyManager::Fault(const std::string& file, const std::string& field, const std::string& why) {
    world().ReportFault(file, field, why);
}

}  // namespace brumelka
