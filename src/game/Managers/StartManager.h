#pragma once
#include <string>
#include <vector>

#include "Object.h"
#include "Ref.h"
#include "Task.h"
#include "Widgets.h"

namespace brumelka {

class GameManager;

// The start screen: the version, the start button and the news messages from the web endpoint.
class StartManager : public eng::Component {
  public:
    ENG_CLASS_NAME(StartManager)
    static void Register();
    void Start() override;

    eng::Ref<eng::Button> btnAppStart;
    eng::Ref<eng::Object> spriteAnim;
    eng::Ref<eng::Object> panelMessages;
    eng::Ref<eng::Button> btnMessageClose;
    eng::Ref<eng::Button> btnMessageLeft;
    eng::Ref<eng::Button> btnMessageRight;
    eng::Ref<eng::Text> txtMessageCount;
    eng::Ref<eng::Text> txtMessageTitle;
    eng::Ref<eng::Text> txtMessage;
    eng::Ref<eng::Button> btnMessageUrl;
    eng::Ref<eng::Text> txtBtnMessageUrl;
    eng::Ref<eng::Text> txtVersion;
    eng::Ref<GameManager> gameManager;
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
