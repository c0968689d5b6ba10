// The memory game's clock in the platform's number format: the game reads the decimal separator as the window
// and the script driver do at start, from a locale this test generates for itself. (tests/e2e/clock_locale.sh
// runs the built game under that locale.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>

#include "Format.h"
#include "Managers/MemoManager.h"
#include "TestSupport.h"

namespace {

// A folder of compiled locales made with localedef (the Debian package "locales" has the sources), removed at
// the end of the run.
class LocaleFolder {
  public:
    static const std::string& Path() {
        static LocaleFolder folder;
        return folder.dir_;
    }
    ~LocaleFolder() { std::filesystem::remove_all(dir_); }

  private:
    LocaleFolder() {
        dir_ = (std::filesystem::temp_directory_path() / ("brumelka-locales-" + std::to_string(::getpid())))
                   .string();
        std::filesystem::create_directories(dir_);
        std::string cmd = "localedef --quiet -i pl_PL -f UTF-8 '" + dir_ + "/pl_PL.UTF-8' 2>&1";
        if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(dir_ + "/pl_PL.UTF-8/LC_NUMERIC"))
            ADD_FAILURE() << "localedef could not make pl_PL.UTF-8 (is the package \"locales\" installed?)";
    }
    std::string dir_;
};

// The environment of a system set to one locale, while it lives; the game reads it as it does at start.
class PlatformLocale {
  public:
    explicit PlatformLocale(const std::string& name) {
        for (const char* v : {"LOCPATH", "LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* was = std::getenv(v);
            saved_.emplace_back(v, was ? std::optional<std::string>(was) : std::nullopt);
        }
        setenv("LOCPATH", LocaleFolder::Path().c_str(), 1);
        setenv("LC_ALL", name.c_str(), 1);
        eng::ReadPlatformNumberFormat();
    }
    ~PlatformLocale() {
        for (auto& [v, was] : saved_)
            if (was)
                setenv(v.c_str(), was->c_str(), 1);
            else
                unsetenv(v.c_str());
        eng::SetDecimalSeparator(".");
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(ClockLocale, TheRunningClockShowsThePlatformsDecimalSeparator) {
    struct Case {
        const char* locale;
        const char* zero;
        const char* running;  // the clock after 1.32 s of play
    };
    for (Case c : {Case{"pl_PL.UTF-8", "0,00", R"(1,3\d)"}, Case{"C", "0.00", R"(1\.3\d)"},
                   // A locale the system does not have reads as "C".
                   Case{"xx_YY.UTF-8", "0.00", R"(1\.3\d)"}}) {
        PlatformLocale locale(c.locale);
        test::GameRun g;
        g.Open(0, "btnGameMemo");
        g.driver.Frames(26);  // the board has popped in
        auto& memo = g.Controller<brumelka::MemoManager>();
        EXPECT_EQ(g.TextOf("txtTime"), c.zero) << c.locale;
        g.Tap("btnTime");
        g.Tap(memo.respawnsBtnPrefab.at(0).get());
        ASSERT_TRUE(memo.gamePlay);
        g.driver.Seconds(1.32);
        std::string shown = g.TextOf("txtTime");
        EXPECT_TRUE(std::regex_match(shown, std::regex(c.running))) << c.locale << ": " << shown;
        memo.SetPanel(3);
        EXPECT_EQ(g.TextOf("txtTime"), c.zero) << c.locale;
    }
}

}  // namespace
