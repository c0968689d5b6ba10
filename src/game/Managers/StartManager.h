#pragma once
#include <string>
#include <vector>

#include "Object.h"
#include "Task.h"
#include "Widgets.h"

namespace brumelka {

class GameManager;

// The start screen: the version, the start button and the news messages from the web endpoint.
class StartManager : public eng::Component {
  public:
    const char* ClassName() const override { return "StartManager"; }
    static void Register();
    void Start() override;

    eng::Button* btnAppStart = nullptr;
    eng::Object* spriteAnim = nullptr;
    eng::Object* panelMessages = nullptr;
    eng::Button* btnMessageClose = nullptr;
    eng::Button* btnMessageLeft = nullptr;
    eng::Button* btnMessageRight = nullptr;
    eng::Text* txtMessageCount = nullptr;
    eng::Text* txtMessageTitle = nullptr;
    eng::Text* txtMessage = nullptr;
    eng::Button* btnMessageUrl = nullptr;
    eng::Text* txtBtnMessageUrl = nullptr;
    eng::Text* txtVersion = nullptr;
    GameManager* gameManager = nullptr;
    std::string url;
    std::string app_name;
    std::vector<std::string> messageTxt;
    int messageCount = 0;
    int messageActive = 0;
    std::string messageLink;

    eng::Task tryGetMessages();
    void getMessages();
    // Shows message `messageActive`; false when its record has fewer than four fields, which stops the
    // showing part way.
    bool setMessageTxt();
    void setTxtMessageCount();
    void BtnMessageLeft();
    void BtnMessageRight();
    void BtnMessageClose();
    void OpenMessageURL();
    eng::Task SpriteAnimMove();
};

}  // namespace brumelka
