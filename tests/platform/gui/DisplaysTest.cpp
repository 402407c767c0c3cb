// SPDX-License-Identifier: GPL-3.0-or-later
#include "Displays.h"

#include "TempFolder.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {
// A listening socket at Path, as a Wayland compositor's.
class TListener {
public:
    // Listening is enough for a client's connect to succeed: the kernel queues the connection, and
    // nothing here has to accept it. A constructor cannot use gtest's ASSERT macros, so a failure
    // is kept for Ok() to report.
    explicit TListener(const std::string& Path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and its last byte is left out of the copy, so the path stays
        // null-terminated. It must fit in sun_path to be bound under its full name.
        std::strncpy(address.sun_path, Path.c_str(), sizeof(address.sun_path) - 1);
        FSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        FOk = ::bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
              ::listen(FSocket, 4) == 0;
    }
    ~TListener() { ::close(FSocket); }
    bool Ok() const { return FOk; }

private:
    int FSocket = -1;
    bool FOk = false;
};

// Sets the environment variables for as long as it lives (nullopt: unset), and puts them back afterwards.
class TEnvironment {
public:
    // Each old value is saved before its variable is touched. The map compares its keys as
    // pointers, not as text.
    explicit TEnvironment(const std::map<const char*, std::optional<std::string>>& Values) {
        for (const auto& [name, value] : Values) {
            // qgetenv gives an empty array for an unset variable too; the separate check lets the
            // destructor tell unset from set but empty.
            FSaved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
            if (value)
                qputenv(name, QByteArray::fromStdString(*value));
            else
                qunsetenv(name);
        }
    }
    // This also undoes what the tested code wrote to a listed variable, such as the
    // QT_QPA_PLATFORM that ChooseDisplay sets.
    ~TEnvironment() {
        for (const auto& [name, value] : FSaved)
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
    }

private:
    std::map<const char*, std::optional<QByteArray>> FSaved;
};
} // namespace

TEST(DisplaysTest, AWaylandCompositorAnswersOnlyWhereItListens) {
    TTempFolder dir;
    const std::string runtime = dir.Path();
    TListener compositor(runtime + "/wayland-7");
    ASSERT_TRUE(compositor.Ok());
    // A bare name is looked up in the runtime folder, so wayland-7 without a folder finds nothing;
    // a full path needs no folder.
    const struct {
        std::string Display;
        std::string RuntimeDir;
        bool Answers;
    } cases[] = {
        {"wayland-7", runtime, true},  {runtime + "/wayland-7", "", true},
        {"wayland-8", runtime, false}, {"", runtime, false}, // the default, wayland-0
        {"wayland-7", "", false},      {"wayland-7", runtime + "/elsewhere", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Display + " in " + c.RuntimeDir);
        EXPECT_EQ(WaylandCompositorAnswers(c.Display, c.RuntimeDir), c.Answers);
    }
}

TEST(DisplaysTest, NoXServerAnswersAtADisplayNobodyServes) {
    EXPECT_FALSE(XServerAnswers(":64999"));
    EXPECT_FALSE(XServerAnswers("no-such-host-at-all:0"));
}

// The display chosen from what answers: X first, Wayland natively only where no X server answers, the user's
// own choice kept; where nothing answers, a sentence that names what was tried.
TEST(DisplaysTest, ChoosesTheDisplayThatAnswersOrSaysWhyNone) {
    TTempFolder dir;
    const std::string runtime = dir.Path();
    TListener compositor(runtime + "/wayland-5");
    ASSERT_TRUE(compositor.Ok());
    const std::nullopt_t unset = std::nullopt;
    const struct {
        const char* Name;
        std::optional<std::string> Platform, X, Wayland;
        bool Found;
        std::string PlatformAfter;
        // A part of the expected message. The empty text is found in any message, so rows that
        // find a display rely on the last check for silence.
        std::string Said;
    } cases[] = {
        {"a platform of the user's own", "offscreen", unset, unset, true, "offscreen", ""},
        {"only Wayland", unset, unset, "wayland-5", true, "wayland", ""},
        {"a dead X server and Wayland", unset, ":64999", "wayland-5", true, "wayland", ""},
        {"nothing", unset, unset, "wayland-6", false, "",
         "DISPLAY is not set, and no Wayland compositor "
         "answers at WAYLAND_DISPLAY=wayland-6"},
        {"a dead X server", unset, ":64999", unset, false, "", "no X server answers at DISPLAY=:64999"},
        {"X asked for, none there", "xcb", unset, "wayland-5", false, "xcb", "DISPLAY is not set"},
        {"Wayland asked for, none there", "wayland", ":64999", "wayland-6", false, "wayland",
         "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // WAYLAND_SOCKET and XDG_RUNTIME_DIR are set as well, to keep the session the tests run in
        // from having a say. The old values return at the end of each round.
        const TEnvironment env({{"QT_QPA_PLATFORM", c.Platform},
                                {"DISPLAY", c.X},
                                {"WAYLAND_DISPLAY", c.Wayland},
                                {"WAYLAND_SOCKET", unset},
                                {"XDG_RUNTIME_DIR", runtime}});
        std::string said;
        // This call comes first, since it fills said and sets the platform. With DISPLAY=:64999
        // and wayland-5, X does not answer, the listener does, and the platform becomes wayland.
        EXPECT_EQ(ChooseDisplay(said), c.Found);
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM").toStdString(), c.PlatformAfter);
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
        EXPECT_EQ(said.empty(), c.Found) << said;
    }
}
