/*
 * Runs the start screen: shows the version and start button, fetches news messages and pages
 * through them in a panel. Start copies the address and application name from the game manager,
 * then launches tryGetMessages, which checks the reply, splits it into records and opens the panel
 * once the first can be shown. The arrow handlers move messageActive, a 1-based position that
 * setTxtMessageCount and setMessageTxt read to redraw the panel. The sprite animation runs apart
 * from all this.
 */
#include "Managers/StartManager.h"

#include <optional>

#include "Http.h"
#include "Managers/GameManager.h"
#include "MessageReply.h"
#include "Reflect.h"
#include "World.h"

namespace brumelka {

namespace {
void Show(eng::Button* b, bool on) {
    if (b) b->object()->SetActive(on);
}
void SetText(eng::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}
}  // namespace

void StartManager::Register() {
    eng::ClassDef<StartManager>()
        .field("btnAppStart", &StartManager::btnAppStart)
        .field("spriteAnim", &StartManager::spriteAnim)
        .field("panelMessages", &StartManager::panelMessages)
        .field("btnMessageClose", &StartManager::btnMessageClose)
        .field("btnMessageLeft", &StartManager::btnMessageLeft)
        .field("btnMessageRight", &StartManager::btnMessageRight)
        .field("txtMessageCount", &StartManager::txtMessageCount)
        .field("txtMessageTitle", &StartManager::txtMessageTitle)
        .field("txtMessage", &StartManager::txtMessage)
        .field("btnMessageUrl", &StartManager::btnMessageUrl)
        .field("txtBtnMessageUrl", &StartManager::txtBtnMessageUrl)
        .field("txtVersion", &StartManager::txtVersion)
        .method("getMessages", &StartManager::getMessages)
        .method("BtnMessageLeft", &StartManager::BtnMessageLeft)
        .method("BtnMessageRight", &StartManager::BtnMessageRight)
        .method("BtnMessageClose", &StartManager::BtnMessageClose)
        .method("OpenMessageURL", &StartManager::OpenMessageURL)
        .action("SpriteAnimMove",
                [](StartManager& s, const nlohmann::json&) { s.StartCoroutine(s.SpriteAnimMove()); });
}

void StartManager::Start() {
    // Fetched first, because the address, name, version and news setting are all read through it.
    // url and app_name must be filled before tryGetMessages starts, since the request is built
    // from them.
    gameManager = FindGameManager(world());
    if (panelMessages) panelMessages->SetActive(false);
    url = gameManager->url;
    app_name = gameManager->app_name;
    SetText(txtVersion, gameManager->version);
    SetText(txtMessage, "");
    messageLink = "";
    // With the news turned off in the corner, no request leaves the device at all.
    if (gameManager->settings.news) StartCoroutine(tryGetMessages());
    Show(btnAppStart, true);
}

eng::Task StartManager::tryGetMessages() {
    // The request lives in this sequence: leaving the screen ends the sequence and releases it.
    std::unique_ptr<eng::WebRequest> request =
        world().http.PostForm(url, {{"getMessages", "text/plain", app_name}});
    co_await *request;
    if (request->result() != eng::WebRequest::Result::Success) co_return;
    // Only a 200 reply holds news: the body of a redirect or of "no content" is the server's, not ours.
    if (request->status() != 200) {
        world().ReportFault("messages reply: HTTP status " + std::to_string(request->status()) +
                            "; only a 200 reply holds news");
        co_return;
    }
    std::string body = request->text();
    if (request->truncated()) {
        // Only whole records are shown; a message cut in the middle never is.
        std::optional<std::string> whole = WholeRecordsOf(body);
        const size_t kept = whole ? SplitReply(*whole, '|').size() : 0;
        world().ReportFault("messages reply: over " + std::to_string(eng::Http::kMaxBody) +
                            " bytes, kept its first " + std::to_string(kept) +
                            " whole records and cut the rest");
        if (!whole) co_return;
        body = std::move(*whole);
    }
    // A body of the bare word null is logged and ends here; past this point it would be split and
    // read as a message record.
    if (body == "null") {
        world().Log(body);
        co_return;
    }
    // The list, the position and the count are all set before the two calls below that read them.
    messageTxt = SplitReply(body, '|');
    messageActive = 1;
    messageCount = static_cast<int>(messageTxt.size());
    setTxtMessageCount();
    // Both arrows go first, since an earlier reply may have left either one showing.
    Show(btnMessageLeft, false);
    Show(btnMessageRight, false);
    if (messageCount >= 2) Show(btnMessageRight, true);
    if (!setMessageTxt()) co_return;  // the panel opens only once a first message could be shown
    if (panelMessages) panelMessages->SetActive(true);
}

void StartManager::getMessages() {
    StartCoroutine(tryGetMessages());
}

// Fills the panel step by step, so a short record has already replaced the title, and the text if
// it had one, when this returns false. tryGetMessages uses the result to decide on opening the
// panel; the arrow handlers ignore it.
bool StartManager::setMessageTxt() {
    // Hidden before the first return, so that a message without a usable link does not keep the
    // previous message's button.
    Show(btnMessageUrl, false);
    if (messageActive < 1 || messageActive > static_cast<int>(messageTxt.size())) return false;
    MessageView v = ReadMessageRecord(messageTxt[messageActive - 1]);
    SetText(txtMessageTitle, v.title);
    if (v.text) SetText(txtMessage, *v.text);
    if (!v.complete()) {
        world().ReportFault("messages reply: record " + std::to_string(messageActive) + ": " +
                            std::to_string(v.fields) + " fields, 4 needed");
        return false;
    }
    SetText(txtBtnMessageUrl, *v.label);
    // The same words as World::OpenURL's refusal, so the fault is reported once whichever meets it first.
    if (v.refusedLink) world().ReportFault("link refused, not http or https: " + *v.refusedLink);
    if (!v.link) return true;  // messageLink keeps what it held; no visible button uses it
    messageLink = *v.link;
    Show(btnMessageUrl, true);
    return true;
}

// The doubled backslash is a single character on screen: message 2 of 3 reads 2\3.
void StartManager::setTxtMessageCount() {
    SetText(txtMessageCount, std::to_string(messageActive) + "\\" + std::to_string(messageCount));
}

// Hiding the arrow at the end is what keeps messageActive within the list: with 3 messages, two
// taps lead from 1 to 3, and at 3 the right arrow goes.
void StartManager::BtnMessageRight() {
    messageActive += 1;
    if (messageActive >= messageCount) Show(btnMessageRight, false);
    if (messageActive >= 2) Show(btnMessageLeft, true);
    setTxtMessageCount();
    setMessageTxt();
}

void StartManager::BtnMessageLeft() {
    messageActive -= 1;
    if (messageActive <= 1) Show(btnMessageLeft, false);
    if (messageActive < messageCount) Show(btnMessageRight, true);
    setTxtMessageCount();
    setMessageTxt();
}

void StartManager::BtnMessageClose() {
    if (panelMessages) panelMessages->SetActive(false);
}

void StartManager::OpenMessageURL() {
    world().OpenURL(messageLink);
}

// x and y live in this coroutine and the lambdas change them by reference, so both step sequences
// are awaited here rather than started on their own.
eng::Task StartManager::SpriteAnimMove() {
    // In along the diagonal, a rest, then out to the right.
    float x = -15, y = -15;
    auto place = [this, &x, &y] {
        if (spriteAnim) spriteAnim->localPosition = {x, y, -1};
    };
    eng::Task in = eng::Steps(
        &x, 0.1f, [&y](float at) { return static_cast<double>(at) <= 2.1 && static_cast<double>(y) <= 2.1; },
        0.01,
        [&y, &place](float) {
            y += 0.1f;
            place();
        });
    co_await in;
    co_await eng::Wait{2};
    // x goes on from where the first part left it and y no longer changes, so the sprite leaves on
    // a level line.
    eng::Task out = eng::Steps(
        &x, 0.1f, [](float at) { return at <= 20; }, 0.01, [&place](float) { place(); });
    co_await out;
}

}  // namespace brumelka
