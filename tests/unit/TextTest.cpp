// Text labels of any length inside their rectangles: wrapped, shrunk to a readable minimum, then cut with an
// ellipsis, laid out once and drawn from the cache after; checked on the drawn pixels of a plain scene and on
// every label of the real screens.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <set>

#include "Managers/MemoManager.h"
#include "TestSupport.h"

namespace {

// Appends whole copies of `piece`, so a UTF-8 letter is not split and the result can run past
// `bytes` by less than one piece. "żółć" is 8 bytes, so 60000 gives 7500 copies; "wers\n" is 5
// bytes, so 5000 gives 1000 lines. `piece` must not be empty, or the loop would not end.
std::string Repeat(const std::string& piece, size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

// A window's pixels, read back from a screenshot.
class Shot {
  public:
    // Converting to ARGB8888 makes each pixel one 32-bit value whatever format the file was
    // decoded to, which At relies on. If the load or the conversion fails, surface_ stays null and
    // ok() is false; w(), h() and At may be called only when ok() is true.
    explicit Shot(const std::string& file) {
        if (SDL_Surface* s = IMG_Load(file.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Shot() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    // The destructor frees surface_, so a copy would free the same surface twice.
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return surface_ != nullptr; }
    int w() const { return surface_->w; }
    int h() const { return surface_->h; }
    // The pitch is in bytes and may include padding, so a quarter of it, not the width, is the
    // distance between rows in pixels. The mask drops the alpha, which makes white 0xFFFFFF. The
    // coordinates are not checked against the size.
    Uint32 At(int x, int y) const {
        return static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x] & 0xFFFFFF;
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

// An object's rectangle in window pixels.
SDL_FRect ScreenRect(const eng::World& world, const eng::Object& o) {
    // World y grows upwards and window y downwards, so the top left corner is at p.y + hh and the
    // bottom right one at p.y - hh. The scale is the current one, so a label halfway through a
    // pop-in gives a smaller rectangle; fabs keeps the size positive when a scale is negative.
    eng::Vec3 p = o.WorldPosition();
    eng::Vec2 s = o.WorldScale();
    float hw = std::fabs(o.size.x * s.x) / 2, hh = std::fabs(o.size.y * s.y) / 2;
    eng::Vec2 a = world.camera.WorldToScreen(p.x - hw, p.y + hh),
              b = world.camera.WorldToScreen(p.x + hw, p.y - hh);
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// The slack applies to each edge and absorbs the rounding between world units and whole pixels.
bool Inside(const SDL_FRect& in, const SDL_FRect& out, float slack = 0.5f) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
}

// The comparisons are strict, so rectangles that only touch do not overlap: one from 0 to 10 and
// one starting at 10 are apart.
bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A world of one black label on a white background, built from a content folder of its own.
// Nothing else is in the scene, so a pixel that is not white can be counted as the label's ink.
// Tests change the label through label() and text(), then call DrawAndCountInk, which draws the
// frame before anything about the layout is read.
class TextFit : public ::testing::Test {
  protected:
    TextFit() {
        for (const char* font : {"fonts/Andika-Regular.ttf", "fonts/Andika-Bold.ttf"}) {
            // copy_file does not create the folder it copies into.
            std::filesystem::create_directories(content.dir / "fonts");
            std::filesystem::copy_file(std::filesystem::path(BRUMELKA_CONTENT) / font, content.dir / font);
        }
        content.Write("scenes/scenes.json", R"(["scenes/label.json"])");
        content.Write("scenes/label.json", R"({"background": [255, 255, 255], "objects": [
            {"name": "label", "pos": [300, -100], "size": [800, 300],
             "text": {"text": "", "size": 60, "color": [0, 0, 0, 255]}}]})");
        world = std::make_unique<eng::World>(content.path());
        driver = std::make_unique<eng::Headless>(*world, 1920, 1080);
        world->Boot();
        // The screenshot lies in the temporary content folder and is removed with it.
        shot = (content.dir / "shot.png").string();
    }
    ~TextFit() override {
        driver.reset();  // it draws the world it was made for
        world.reset();
    }
    eng::Object& label() { return *world->FindByNameOrPath("label"); }
    eng::Text& text() { return *label().Get<eng::Text>(); }
    // Draws the frame; the label's ink (pixels other than the white background) must lie inside its
    // rectangle. Returns the count of inked pixels.
    int DrawAndCountInk(const std::string& what) {
        EXPECT_TRUE(driver->Screenshot(shot));
        Shot s(shot);
        EXPECT_TRUE(s.ok());
        // A failed EXPECT does not end the function, and without this return the loops below would
        // read a null surface.
        if (!s.ok()) return 0;
        SDL_FRect r = ScreenRect(*world, label());
        int ink = 0, outside = 0;
        for (int y = 0; y < s.h(); ++y)
            for (int x = 0; x < s.w(); ++x) {
                if (s.At(x, y) == 0xFFFFFF) continue;
                // One pixel of margin on each side allows for smoothed glyph edges where the
                // rectangle ends between two pixels.
                bool in = x >= r.x - 1 && x < r.x + r.w + 1 && y >= r.y - 1 && y < r.y + r.h + 1;
                (in ? ink : outside) += 1;
            }
        EXPECT_EQ(outside, 0) << what << ": drawn outside its rectangle";
        EXPECT_TRUE(Inside(text().shownRect, r)) << what;
        return ink;
    }
    // Declared first and so destroyed last: the folder is deleted only once the world and the
    // driver that use it are gone.
    test::TempContent content;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::Headless> driver;
    std::string shot;
};

TEST_F(TextFit, ALabelOfAnyLengthStaysInsideItsRectangle) {
    const std::string words = Repeat("Ćwiczymy codziennie po dziesięć minut, a potem gramy w Memo. ", 60000);
    // `cut` expects an ellipsis because the text does not fit even when made smaller; `shrunk`
    // expects a size below the one asked. A text can shrink without being cut, as the sentence
    // does.
    struct Case {
        const char* what;
        std::string text;
        eng::Vec2 size;
        float fontSize;
        eng::Text::Align align;
        bool cut, shrunk;
    };
    using A = eng::Text::Align;
    for (const Case& c : std::vector<Case>{
             {"a short label", "Odkryto 15 z 15 par", {1300, 200}, 120, A::Center, false, false},
             {"a sentence that shrinks to fit",
              "Dzieci ćwiczą głoski: najpierw same, potem w słowach, w zdaniach i w zwrotach, aż zabrzmią "
              "pewnie.",
              {1400, 300},
              100,
              A::Center,
              false,
              true},
             {"60 KB of words", words, {800, 300}, 60, A::Center, true, true},
             {"60 KB of words, to the right", words, {800, 300}, 60, A::Right, true, true},
             {"60 KB without a space", Repeat("żółć", 60000), {800, 300}, 60, A::Left, true, true},
             {"a thousand short lines", Repeat("wers\n", 5000), {1200, 400}, 80, A::Left, true, true},
             {"a box lower than a line", "Brawo!", {600, 16}, 100, A::Center, false, true},
             {"a box narrower than a letter", "W", {10, 300}, 200, A::Center, false, true},
         }) {
        // One label serves all the cases, so each layout must also replace the one left by the
        // case before it.
        label().size = c.size;
        text().fontSize = c.fontSize;
        text().align = c.align;
        text().SetText(c.text);
        // The time is printed and not checked, so a slow machine does not fail the test. It covers
        // the layout, the drawing, writing and reading the image, and the scan of its pixels.
        auto start = std::chrono::steady_clock::now();
        int ink = DrawAndCountInk(c.what);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::cout << "[ measure  ] " << c.what << " (" << c.text.size()
                  << " bytes): first frame and screenshot " << ms << " ms\n";
        const eng::TextLayout& shown = text().shown;
        // Without this an empty frame would pass, since no ink also means no ink outside.
        EXPECT_GT(ink, 0) << c.what << ": nothing drawn";
        EXPECT_EQ(shown.cut, c.cut) << c.what;
        // The laid-out block is whole inside the rectangle: the edge never cuts a line (but a letter wider
        // than the box).
        ASSERT_TRUE(text().cachePixels) << c.what;
        // Ink clipped at the rectangle's edge leaves nothing outside for the pixel scan to find,
        // so the size of the laid-out block is compared with the box as well.
        const int tw = text().cachePixels->w, th = text().cachePixels->h;
        SDL_FRect box = ScreenRect(*world, label());
        EXPECT_LE(th, box.h + 1) << c.what;
        // Only the box 10 units wide is let off the width check.
        if (c.size.x >= 100) {
            EXPECT_LE(tw, box.w + 1) << c.what;
        }
        // The font size is in canvas units and the layout's in window pixels, so it is scaled
        // before they are compared: at a camera scale of 0.5, a size of 60 asks for 30 px.
        int asked = static_cast<int>(std::lround(c.fontSize * world->camera.Scale()));
        EXPECT_EQ(shown.pixelSize < asked, c.shrunk) << c.what << ": " << shown.pixelSize << " px";
        if (c.cut) {
            // Stops here when there are no lines, because back() on an empty list is undefined.
            ASSERT_FALSE(shown.lines.empty()) << c.what;
            EXPECT_TRUE(shown.lines.back().ends_with("\u2026")) << c.what << ": " << shown.lines.back();
            EXPECT_GE(shown.pixelSize, eng::ReadableMinimum(asked)) << c.what << ": cut below the minimum";
            // Counted in bytes, against a source of 5000 or more: the layout must stop at what the
            // box can hold and not keep lines for the whole text.
            EXPECT_LT(shown.Joined().size(), 4000u) << c.what << ": more laid out than can show";
        } else if (c.size.y >= 100 && c.size.x >= 100) {
            // Whole words, in order, nothing lost.
            std::string joined = shown.Joined();
            // Wrapping puts a line break where a space was, so turning the breaks back into spaces
            // must give the source text exactly; a lost, split or reordered word would differ. The
            // text with line breaks of its own is cut and does not come here. The two tiny boxes
            // are left out, as a word may have to break in them.
            std::replace(joined.begin(), joined.end(), '\n', ' ');
            EXPECT_EQ(joined, c.text) << c.what;
        }
    }
}

// The size a label is laid out at is the largest of its steps that fits, however the steps are searched; a
// label whose line is higher than its box (the start screen's title and version, in Andika's tall lines)
// opens two or three sizes, where a search of its steps opened three to five: each costs an opening and the
// glyphs' first loading.
TEST_F(TextFit, TheSizeLaidOutIsTheLargestStepThatFitsAndALowBoxOpensFewSizes) {
    // The box gives the width, the height, the size asked and the smallest size allowed, in
    // pixels.
    struct Case {
        const char* what;
        const char* text;
        eng::TextBox box;
        size_t maxOpened;  // 0: any number
    };
    const std::string font = "fonts/Andika-Regular.ttf";
    for (const Case& c : std::vector<Case>{
             {"the start screen's title", "Ćwiczymy głoski", {800, 66, 43, 21}, 2},
             {"the start screen's version", "1.2", {133, 40, 27, 13}, 2},
             {"a low box, a large size asked", "Start", {400, 30, 200, 12}, 3},
             {"a low box, then too narrow at the height's size",
              "Dzieci ćwiczą głoski w słowach i w zdaniach",
              {300, 70, 80, 12},
              0},
             {"a box for a few lines",
              "Dzieci ćwiczą głoski w słowach, w zdaniach i w zwrotach",
              {500, 200, 90, 20},
              0},
             {"a box that fits the asked size", "Brawo!", {900, 300, 60, 30}, 1},
         }) {
        // A set, so a size asked for several times counts as one opening.
        std::set<int> opened;
        auto fontAt = [&](int px) {
            opened.insert(px);
            return world->assets.GetFont(font, px);
        };
        eng::TextLayout l = eng::LayOutText(c.text, fontAt, c.box);
        ASSERT_GT(l.pixelSize, 0) << c.what;
        EXPECT_FALSE(l.cut) << c.what;
        std::cout << "[ measure  ] " << c.what << ": " << l.pixelSize << " px, " << opened.size()
                  << " sizes opened\n";
        if (c.maxOpened) {
            EXPECT_LE(opened.size(), c.maxOpened) << c.what << ": " << opened.size() << " sizes";
        }
        // At that size alone it fits; at the step above it does not.
        auto alone = [&](int px) {
            // With the asked and the smallest size both equal to `px` the layout has no room to
            // shrink, so the result tells whether that one size fits. It uses a font getter of its
            // own, which leaves `opened` as the search made it.
            eng::TextBox only = c.box;
            only.pixelSize = only.minPixelSize = px;
            return eng::LayOutText(
                c.text, [&](int p) { return world->assets.GetFont(font, p); }, only);
        };
        eng::TextLayout at = alone(l.pixelSize);
        EXPECT_EQ(at.pixelSize, l.pixelSize) << c.what;
        EXPECT_EQ(at.Joined(), l.Joined()) << c.what;
        // Walks the same steps downwards, each nine tenths of the last in whole numbers, from the
        // smaller of the asked size and the box's height. The box {400, 30, 200, 12} starts at 30,
        // then 27, 24, 21. The loop stops at the last step still above the chosen size: for a
        // choice of 24 it stops at 27. If the first step was chosen, there is none above and
        // nothing more to check.
        int step = std::min(c.box.pixelSize, c.box.height);
        while (step * 9 / 10 > l.pixelSize) step = step * 9 / 10;
        if (step > l.pixelSize) {
            eng::TextLayout above = alone(step);
            // A step that does not fit shows either as another size or as a cut text.
            EXPECT_TRUE(above.pixelSize != step || above.cut) << c.what << ": " << step << " px fits too";
        }
    }
}

TEST_F(TextFit, ALayoutIsMadeOnceAndKeptThroughAPopInUntilTheTextChanges) {
    text().SetText(Repeat("Długa wiadomość o nowych obrazkach w grze. ", 60000));
    DrawAndCountInk("first frame");
    // The surface's address stands for the layout: while it stays the same, the label was not laid
    // out again. It is only compared, not read through.
    SDL_Surface* made = text().cachePixels;
    ASSERT_NE(made, nullptr);
    driver->Frames(1);
    DrawAndCountInk("next frame");
    EXPECT_EQ(text().cachePixels, made) << "laid out again with nothing changed";
    // A pop-in scales the label: the drawn text follows, the layout stays.
    SDL_FRect full = text().shownRect;
    label().localScale = {0.5f, 0.5f, 1};
    // The ink is checked against the halved rectangle here, as ScreenRect takes the label's
    // current scale.
    DrawAndCountInk("half scale");
    EXPECT_EQ(text().cachePixels, made) << "laid out again for a scale";
    EXPECT_NEAR(text().shownRect.w, full.w / 2, 2);
    label().localScale = {1, 1, 1};
    text().SetText(text().text());
    DrawAndCountInk("the same text again");
    EXPECT_EQ(text().cachePixels, made) << "laid out again for the same text";
    // Checked by its content and not by the address, since a new surface could be given the
    // address of a freed one.
    text().SetText("Krótko.");
    DrawAndCountInk("a new text");
    EXPECT_FALSE(text().shown.cut);
    EXPECT_EQ(text().shown.Joined(), "Krótko.");
}

// Loads each scene in turn in windows of three shapes and checks the labels that are active and
// have text, using the rectangles their last drawing left. One world serves all the scenes of a
// window size, so a scene is also checked after the ones before it.
TEST(TextOnScreens, EveryLabelOfEveryScreenDrawsInsideItsRectangle) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{800, 480}, std::pair{1024, 768}}) {
        eng::World world(BRUMELKA_CONTENT);
        eng::Headless driver(world, w, h);
        brumelka::SetUpGameWorld(world);
        world.Seed(5);
        // Set before Boot, so that a registration request made while starting goes to the local
        // address too.
        world.http.endpointOverride = "https://127.0.0.1:1/register.php";
        world.Boot();
        // The process id keeps test processes running at the same time from overwriting each
        // other's file.
        auto file =
            std::filesystem::temp_directory_path() / ("brumelka-text-" + std::to_string(::getpid()) + ".png");
        for (int scene = 0; scene < world.sceneCount(); ++scene) {
            world.LoadScene(scene);
            driver.Frames(40);
            if (scene == 0) {
                // The news panel with a message far too long for it.
                world.FindByNameOrPath("panelMessages")->SetActive(true);
                world.FindByNameOrPath("txtMessageTitle")
                    ->Get<eng::Text>()
                    ->SetText(Repeat("Nowe obrazki i nagrania ", 2000));
                world.FindByNameOrPath("txtMessage")
                    ->Get<eng::Text>()
                    ->SetText(Repeat("Dodaliśmy zdjęcia do gry Memo i nowe słowa do ćwiczeń. ", 60000));
            }
            // This draws the texts set above; the rectangles checked below are the ones from this
            // drawing.
            ASSERT_TRUE(driver.Screenshot(file.string()));
            int labels = 0;
            world.ForEachObject([&](eng::Object& o) {
                auto* t = o.Get<eng::Text>();
                if (!t || !o.ActiveInHierarchy() || t->text().empty()) return;
                ++labels;
                EXPECT_TRUE(Inside(t->shownRect, ScreenRect(world, o)))
                    << o.Path() << " in scene " << scene << " at " << w << "x" << h;
            });
            // A scene in which no label was found would otherwise pass without a check.
            EXPECT_GT(labels, 0) << scene;
        }
        std::filesystem::remove(file);
    }
}

// Fills the message panel with a title and a body far too long for it, then checks that the drawn
// text of each stays off the controls around it. The drawn rectangle is used, not the label's own,
// so what counts is where the text ends up.
TEST(TextOnScreens, TheMessageStaysClearOfTheCounterArrowsAndLink) {
    test::GameRun g;
    g.Must("panelMessages").SetActive(true);
    g.Must("txtMessageTitle").Get<eng::Text>()->SetText(Repeat("Bardzo długi tytuł wiadomości ", 3000));
    g.Must("txtMessage").Get<eng::Text>()->SetText(Repeat("Ćwicz codziennie po dziesięć minut. ", 3600));
    g.Must("txtMessageCount").Get<eng::Text>()->SetText("1 / 120");
    auto file =
        std::filesystem::temp_directory_path() / ("brumelka-msg-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(g.driver.Screenshot(file.string()));
    std::filesystem::remove(file);
    for (const char* label : {"txtMessageTitle", "txtMessage"}) {
        const SDL_FRect& drawn = g.Must(label).Get<eng::Text>()->shownRect;
        // A label that drew nothing would have an empty rectangle and could pass the overlap
        // checks for no reason.
        EXPECT_GT(drawn.w, 0) << label;
        // Hidden controls are skipped, but a name that does not exist throws in Shown, so a
        // renamed control cannot drop out of the check unnoticed.
        for (const char* other :
             {"txtMessageCount", "btnMessageLeft", "btnMessageRight", "btnMessageUrl", "btnMessageClose"})
            if (g.Shown(other)) {
                EXPECT_FALSE(Overlap(drawn, ScreenRect(g.world, g.Must(other))))
                    << label << " over " << other;
            }
    }
}

// Opens the memory game's larger board in windows from 4:3 to 20:9, where the room between the
// buttons differs most, and puts the longest count of that board in the pair label.
TEST(TextOnScreens, ThePairLabelKeepsClearOfTheButtonsBesideIt) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{1280, 800},
                        std::pair{2400, 1080}, std::pair{800, 480}}) {
        eng::World world(BRUMELKA_CONTENT);
        eng::Headless driver(world, w, h);
        brumelka::SetUpGameWorld(world);
        world.Seed(5);
        world.http.endpointOverride = "https://127.0.0.1:1/register.php";
        world.Boot();
        // The order matters: each tap opens the screen or panel on which the next button is found,
        // so the first that fails ends the test.
        for (const char* b : {"btnAppStart", "btnGloska8", "btnGameMemo", "btnPanel30"})
            ASSERT_TRUE(driver.Tap(b)) << b;
        driver.Frames(30);
        // Sets the label directly, which gives the text of a finished board without playing it.
        world.FindObjectOfType<brumelka::MemoManager>()->SetPuzzleMatchTxt(15);
        auto file = std::filesystem::temp_directory_path() /
                    ("brumelka-pairs-" + std::to_string(::getpid()) + ".png");
        ASSERT_TRUE(driver.Screenshot(file.string()));
        std::filesystem::remove(file);
        auto* t = world.FindByNameOrPath("txtPuzzleMatch")->Get<eng::Text>();
        // Joined puts a line break between lines, so this equality also shows that the text stayed
        // on one line and was not cut.
        EXPECT_EQ(t->shown.Joined(), "Odkryto 15 z 15 par") << w << "x" << h;
        // Here the label's whole rectangle is compared, not just its drawn text, so another text
        // kept inside that rectangle stays clear of the buttons too.
        for (const char* b : {"btnPanel30", "btnTime"})
            EXPECT_FALSE(Overlap(ScreenRect(world, *world.FindByNameOrPath("txtPuzzleMatch")),
                                 ScreenRect(world, *world.FindByNameOrPath(b))))
                << "the pair label's place overlaps " << b << " at " << w << "x" << h;
    }
}

}  // namespace
