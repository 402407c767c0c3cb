// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures it from the outside, the same way for any X11 program: the time until its
// windows show, the time until its start-up work is done, its CPU use and wake-ups while idle, and its peak
// memory.
//
//   notelaunch --windows N [--idle SECONDS] [--type] [--tray-menu] [--input-display DISPLAY]
//              [--timeout SECONDS] [--poll MS] -- PROGRAM ARGS...
//
// The program runs with this environment; the clock starts at the fork.
//   visible_ms    at least N top-level windows (children of the root, or client windows a window manager
//                 lists in _NET_CLIENT_LIST) whose _NET_WM_PID is the program's are viewable; the X server is
//                 asked every MS milliseconds (default 5), or every 0.5 % of the time so far when that is
//                 longer
//   settled_ms    after that, the start of the first stretch of 100 ms in which the program's CPU time
//                 (utime + stime of all its threads, /proc/PID/stat) does not change
//   idle_...      with --idle: 2 s after settling, over SECONDS, the program's CPU time as a percentage of
//   one
//                 core (idle_cpu_pct from its CPU clock in nanoseconds, idle_cpu_pct_ticks from
//                 /proc/PID/stat in clock ticks) and its context switches, voluntary and not, of all threads
//                 (idle_wakeups)
//   reach_ms, key_first_ms, key_next_ms
//                 with --type, after the idle time: a click in the middle of the program's topmost window of
//                 a note's size until it is drawn anew, then a key (x) until more than a text cursor is
//                 drawn, the first and the median of six more (XTEST sends them, DAMAGE reports the drawing)
//   tray_menu_ms  with --tray-menu: a right click on the program's tray icon until a window that mapped after
//                 it is drawn; Escape closes it
//                 XTEST goes to --input-display when given (a nested compositor's outer X server), else to
//                 the program's display
//   peak_rss_kb   the program then gets SIGTERM (SIGKILL 10 s later); its peak resident memory from its own
//                 rusage (hwm_before_end_kb: the high-water mark just before SIGTERM, as a check)
// Results are key=value lines on stdout. Everything waits at most --timeout SECONDS (default 120) from the
// start. Exit status 2 for wrong use, 3 for a timeout, 4 for a program that ended early or could not start,
// 130 when interrupted (the program is killed then).
#include "XcbAtom.h"
#include <xcb/damage.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

volatile std::sig_atomic_t Interrupted = 0;

void OnSignal(int) { Interrupted = 1; }

double MsSince(TClock::time_point Start, TClock::time_point Now) {
    return std::chrono::duration<double, std::milli>(Now - Start).count();
}

void SleepMs(int Ms) {
    timespec Time{Ms / 1000, (Ms % 1000) * 1000000L};
    nanosleep(&Time, nullptr);
}

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: notelaunch --windows N [--idle SECONDS] [--type] [--tray-menu] "
                         "[--input-display DISPLAY] [--timeout SECONDS] [--poll MS] -- PROGRAM ARGS...\n");
    std::exit(2);
}

// The program's CPU time in clock ticks, all threads, the living and the ended: utime + stime.
long long CpuTicks(pid_t Pid) {
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    std::getline(Stat, Line);
    // The command name in parentheses may hold blanks; the fields count from after it.
    const std::size_t Close = Line.rfind(')');
    if (Close == std::string::npos) return -1;
    std::istringstream Fields(Line.substr(Close + 2));
    std::string Field;
    long long Utime = 0, Stime = 0;
    // State is field 3, utime field 14, stime field 15.
    for (int Number = 3; Number <= 15 && Fields >> Field; ++Number) {
        if (Number == 14) Utime = std::atoll(Field.c_str());
        if (Number == 15) Stime = std::atoll(Field.c_str());
    }
    return Utime + Stime;
}

// The program's CPU time in nanoseconds, all threads, through its process CPU clock.
long long CpuNs(pid_t Pid) {
    clockid_t Clock;
    timespec Time;
    if (clock_getcpuclockid(Pid, &Clock) != 0 || clock_gettime(Clock, &Time) != 0) return -1;
    return Time.tv_sec * 1000000000LL + Time.tv_nsec;
}

// Voluntary and involuntary context switches of the program's threads that are running now.
long long ContextSwitches(pid_t Pid) {
    const std::string Tasks = "/proc/" + std::to_string(Pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> Dir(opendir(Tasks.c_str()), closedir);
    if (!Dir) return -1;
    long long Sum = 0;
    while (const dirent* Entry = readdir(Dir.get())) {
        if (Entry->d_name[0] == '.') continue;
        std::ifstream Status(Tasks + "/" + Entry->d_name + "/status");
        std::string Line;
        while (std::getline(Status, Line))
            if (Line.starts_with("voluntary_ctxt_switches:") ||
                Line.starts_with("nonvoluntary_ctxt_switches:"))
                Sum += std::atoll(Line.c_str() + Line.find(':') + 1);
    }
    return Sum;
}

// The process id in a reply for _NET_WM_PID, when the window has one.
std::optional<std::uint32_t> PidOf(const xcb_get_property_reply_t* Reply) {
    if (!Reply || Reply->format != 32 || xcb_get_property_value_length(Reply) != 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(Reply));
}

// The windows of a window property (WINDOW or ATOM list), empty when it is not there.
std::vector<xcb_window_t> WindowList(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t Property) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Reply(
        xcb_get_property_reply(Connection,
                               xcb_get_property(Connection, 0, Window, Property, XCB_ATOM_WINDOW, 0, 1 << 20),
                               nullptr),
        std::free);
    if (!Reply || Reply->format != 32) return {};
    const auto* Values = static_cast<const xcb_window_t*>(xcb_get_property_value(Reply.get()));
    return {Values, Values + xcb_get_property_value_length(Reply.get()) / 4};
}

// Counts the viewable top-level windows of one process: the root's children and, where a window manager
// runs, the client windows it manages (_NET_CLIENT_LIST), which it has put into frames of its own. Each poll
// asks the X server for both lists, the _NET_WM_PID of every window whose owner is not known yet, and the map
// state of each of the process's windows that was not viewable at the last poll. A window once seen viewable
// is counted until the server reports it unmapped or destroyed, or it leaves both lists, so a poll need not
// ask about it again.
class TWindowCounter {
public:
    TWindowCounter(xcb_connection_t* Connection, xcb_window_t Root)
        : FConnection(Connection), FRoot(Root), FPidAtom(InternAtom(Connection, "_NET_WM_PID")),
          FClientListAtom(InternAtom(Connection, "_NET_CLIENT_LIST")) {
        // Selecting on the root does not disturb other clients: only the redirection is exclusive.
        const std::uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(Connection, Root, XCB_CW_EVENT_MASK, &Mask);
        xcb_flush(Connection);
    }

    // -1 when the X server has gone.
    int Count(pid_t Pid) {
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
            switch (Event->response_type & 0x7f) {
            case XCB_UNMAP_NOTIFY:
                FViewable.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(Event)->window);
                break;
            case XCB_DESTROY_NOTIFY:
                FViewable.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(Event)->window);
                break;
            default: break; // errors for windows that went between the questions, and other changes
            }
            std::free(Event);
        }
        const xcb_query_tree_cookie_t TreeCookie = xcb_query_tree(FConnection, FRoot);
        std::vector<xcb_window_t> Windows = WindowList(FConnection, FRoot, FClientListAtom);
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> Tree(
            xcb_query_tree_reply(FConnection, TreeCookie, nullptr), std::free);
        if (!Tree) return -1;
        const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
        Windows.insert(Windows.end(), Children, Children + xcb_query_tree_children_length(Tree.get()));

        struct TAsk {
            xcb_window_t Window;
            bool AskPid;
            xcb_get_property_cookie_t Pid;
            xcb_get_window_attributes_cookie_t Attributes;
        };
        std::vector<TAsk> Asks;
        std::unordered_map<xcb_window_t, bool> Known;
        std::unordered_set<xcb_window_t> Present;
        int Viewable = 0;
        for (const xcb_window_t Window : Windows) {
            if (!Present.insert(Window).second) continue;
            const auto Found = FOwnerKnown.find(Window);
            if (Found != FOwnerKnown.end()) {
                Known.insert(*Found);
                if (!Found->second) continue;
                if (FViewable.contains(Window)) {
                    ++Viewable;
                    continue;
                }
            }
            TAsk Ask{Window, Found == FOwnerKnown.end(), {}, {}};
            if (Ask.AskPid)
                Ask.Pid = xcb_get_property(FConnection, 0, Ask.Window, FPidAtom, XCB_ATOM_CARDINAL, 0, 1);
            Ask.Attributes = xcb_get_window_attributes(FConnection, Ask.Window);
            Asks.push_back(Ask);
        }
        for (const TAsk& Ask : Asks) {
            bool Ours = !Ask.AskPid;
            if (Ask.AskPid) {
                std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Property(
                    xcb_get_property_reply(FConnection, Ask.Pid, nullptr), std::free);
                if (const std::optional<std::uint32_t> Owner = PidOf(Property.get())) {
                    Ours = *Owner == static_cast<std::uint32_t>(Pid);
                    Known[Ask.Window] = Ours;
                }
            }
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> Attributes(
                xcb_get_window_attributes_reply(FConnection, Ask.Attributes, nullptr), std::free);
            if (Ours && Attributes && Attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                FViewable.insert(Ask.Window);
                ++Viewable;
            }
        }
        // Only windows that are still there stay remembered: a window number may be given out again.
        FOwnerKnown = std::move(Known);
        std::erase_if(FViewable, [&Present](xcb_window_t W) { return !Present.contains(W); });
        return Viewable;
    }

    // The process's windows seen viewable at the last count.
    const std::unordered_set<xcb_window_t>& Viewable() const { return FViewable; }

private:
    xcb_connection_t* FConnection;
    xcb_window_t FRoot;
    xcb_atom_t FPidAtom;
    xcb_atom_t FClientListAtom;
    // Window → whether it belongs to the process, for windows whose _NET_WM_PID has been read.
    std::unordered_map<xcb_window_t, bool> FOwnerKnown;
    // The process's windows seen viewable and not reported unmapped since.
    std::unordered_set<xcb_window_t> FViewable;
};

class TLaunch {
public:
    TLaunch(pid_t Pid, TClock::time_point Start, std::string Program)
        : FPid(Pid), FStart(Start), FProgram(std::move(Program)) {}

    // False, after a message, when the program has ended; exits when interrupted.
    bool Alive() {
        if (Interrupted) {
            std::fprintf(stderr, "notelaunch: interrupted\n");
            kill(FPid, SIGKILL);
            Reap();
            std::exit(130);
        }
        int Status;
        if (wait4(FPid, &Status, WNOHANG, &FUsage) != FPid) return true;
        FReaped = true;
        if (WIFSIGNALED(Status))
            std::fprintf(stderr, "notelaunch: %s ended by signal %d after %.0f ms\n", FProgram.c_str(),
                         WTERMSIG(Status), Elapsed());
        else
            std::fprintf(stderr, "notelaunch: %s ended with status %d after %.0f ms\n", FProgram.c_str(),
                         WEXITSTATUS(Status), Elapsed());
        return false;
    }

    double Elapsed() const { return MsSince(FStart, TClock::now()); }

    // Ends the program (SIGTERM, then SIGKILL after 10 s) and waits for it; the usage is then its own.
    void End() {
        if (FReaped) return;
        kill(FPid, SIGTERM);
        for (int i = 0; i < 1000; ++i) {
            int Status;
            if (wait4(FPid, &Status, WNOHANG, &FUsage) == FPid) {
                FReaped = true;
                return;
            }
            if (Interrupted) break;
            SleepMs(10);
        }
        std::fprintf(stderr, "notelaunch: %s did not end on SIGTERM; killed\n", FProgram.c_str());
        kill(FPid, SIGKILL);
        Reap();
    }

    [[noreturn]] void Fail(int Code) {
        kill(FPid, SIGKILL);
        Reap();
        std::exit(Code);
    }

    const rusage& Usage() const { return FUsage; }

private:
    void Reap() {
        if (FReaped) return;
        int Status;
        while (wait4(FPid, &Status, 0, &FUsage) < 0 && errno == EINTR) {
        }
        FReaped = true;
    }

    pid_t FPid;
    TClock::time_point FStart;
    std::string FProgram;
    rusage FUsage{};
    bool FReaped = false;
};

// The desktop's pointer and keyboard, driven through XTEST on a display of their own: the program's display
// itself, or the X server whose window shows a nested compositor's output (there a point has the same
// coordinates as on the compositor's desktop).
class TInput {
public:
    explicit TInput(xcb_connection_t* Connection) : FConnection(Connection) {
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
    }
    void Move(int X, int Y) {
        xcb_test_fake_input(FConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, FRoot,
                            static_cast<std::int16_t>(X), static_cast<std::int16_t>(Y), 0);
        xcb_flush(FConnection);
    }
    void Press(std::uint8_t Type, std::uint8_t Detail) {
        xcb_test_fake_input(FConnection, Type, Detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(FConnection);
    }
    void Click(std::uint8_t Button) {
        Press(XCB_BUTTON_PRESS, Button);
        Press(XCB_BUTTON_RELEASE, Button);
    }
    void Key(std::uint8_t Code) {
        Press(XCB_KEY_PRESS, Code);
        Press(XCB_KEY_RELEASE, Code);
    }
    // The key code that gives KeySym unshifted, 0 when none does.
    std::uint8_t KeyCode(std::uint32_t KeySym) {
        const xcb_setup_t* Setup = xcb_get_setup(FConnection);
        const std::uint8_t First = Setup->min_keycode;
        const int Count = Setup->max_keycode - First + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> Map(
            xcb_get_keyboard_mapping_reply(
                FConnection, xcb_get_keyboard_mapping(FConnection, First, static_cast<std::uint8_t>(Count)),
                nullptr),
            std::free);
        if (!Map || !Map->keysyms_per_keycode) return 0;
        const xcb_keysym_t* Syms = xcb_get_keyboard_mapping_keysyms(Map.get());
        for (int i = 0; i < Count; ++i)
            if (Syms[i * Map->keysyms_per_keycode] == KeySym) return static_cast<std::uint8_t>(First + i);
        return 0;
    }

private:
    xcb_connection_t* FConnection;
    xcb_window_t FRoot;
};

// Damage reports on the program's display: when a window's contents were last drawn.
class TDamageWatch {
public:
    explicit TDamageWatch(xcb_connection_t* Connection) : FConnection(Connection) {
        const xcb_query_extension_reply_t* Extension = xcb_get_extension_data(Connection, &xcb_damage_id);
        if (!Extension || !Extension->present) return;
        std::free(
            xcb_damage_query_version_reply(Connection, xcb_damage_query_version(Connection, 1, 1), nullptr));
        FFirstEvent = Extension->first_event;
        FPresent = true;
    }
    bool Present() const { return FPresent; }
    void Watch(xcb_window_t Window) {
        if (!FPresent || FWatched.contains(Window)) return;
        const xcb_damage_damage_t Damage = xcb_generate_id(FConnection);
        xcb_damage_create(FConnection, Damage, Window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        FWatched.emplace(Window, Damage);
    }
    // One damage report, or the window's map, creation: what HandleEvent saw.
    struct TSeen {
        enum { None, Drawn, Mapped, Created } Kind = None;
        xcb_window_t Window = XCB_NONE;
        int Width = 0, Height = 0;
    };
    TSeen Next(int TimeoutMs) {
        xcb_flush(FConnection);
        const int Fd = xcb_get_file_descriptor(FConnection);
        const TClock::time_point Until = TClock::now() + std::chrono::milliseconds(TimeoutMs);
        for (;;) {
            while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
                TSeen Seen;
                const int Type = Event->response_type & 0x7f;
                if (FPresent && Type == FFirstEvent + XCB_DAMAGE_NOTIFY) {
                    const auto* Damage = reinterpret_cast<xcb_damage_notify_event_t*>(Event);
                    Seen = {TSeen::Drawn, Damage->drawable, Damage->area.width, Damage->area.height};
                } else if (Type == XCB_MAP_NOTIFY) {
                    Seen = {TSeen::Mapped, reinterpret_cast<xcb_map_notify_event_t*>(Event)->window};
                } else if (Type == XCB_CREATE_NOTIFY) {
                    Seen = {TSeen::Created, reinterpret_cast<xcb_create_notify_event_t*>(Event)->window};
                }
                std::free(Event);
                if (Seen.Kind != TSeen::None) return Seen;
            }
            if (xcb_connection_has_error(FConnection) || Interrupted) return {};
            const auto Left =
                std::chrono::duration_cast<std::chrono::milliseconds>(Until - TClock::now()).count();
            if (Left <= 0) return {};
            pollfd Poll{Fd, POLLIN, 0};
            poll(&Poll, 1, static_cast<int>(std::min<long long>(Left, 50)));
        }
    }

private:
    xcb_connection_t* FConnection;
    bool FPresent = false;
    int FFirstEvent = 0;
    std::unordered_map<xcb_window_t, xcb_damage_damage_t> FWatched;
};

// Where a window lies on the root, and its size.
struct TPlace {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Valid = false;
};
TPlace PlaceOf(xcb_connection_t* C, xcb_window_t Root, xcb_window_t Window) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> Geometry(
        xcb_get_geometry_reply(C, xcb_get_geometry(C, Window), nullptr), std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> At(
        xcb_translate_coordinates_reply(C, xcb_translate_coordinates(C, Window, Root, 0, 0), nullptr),
        std::free);
    if (!Geometry || !At) return {};
    return {At->dst_x, At->dst_y, Geometry->width, Geometry->height, true};
}

// Whether a damage report is more than a text cursor's blink (a line one or two pixels wide).
bool MoreThanACursor(const TDamageWatch::TSeen& Seen) { return Seen.Width > 3 && Seen.Height > 3; }

// The user reaches for the program's topmost note and types into it: a click in the middle of the window, and
// when its drawing has calmed down, keys. Prints reach_ms (click sent until the window is drawn anew),
// key_first_ms (the first key sent until the window shows more than a cursor's blink) and key_next_ms (the
// median of the next keys).
void MeasureTyping(xcb_connection_t* C, xcb_window_t Root, const TWindowCounter& Counter, TInput& Input,
                   TDamageWatch& Damage, xcb_atom_t StackingAtom) {
    std::vector<xcb_window_t> Order = WindowList(C, Root, StackingAtom);
    if (Order.empty()) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> Tree(
            xcb_query_tree_reply(C, xcb_query_tree(C, Root), nullptr), std::free);
        if (Tree) {
            const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
            Order.assign(Children, Children + xcb_query_tree_children_length(Tree.get()));
        }
    }
    xcb_window_t Target = XCB_NONE;
    TPlace Place;
    for (auto It = Order.rbegin(); It != Order.rend() && Target == XCB_NONE; ++It) {
        if (!Counter.Viewable().contains(*It)) continue;
        const TPlace P = PlaceOf(C, Root, *It);
        if (P.Valid && P.Width >= 100 && P.Height >= 60) {
            Target = *It;
            Place = P;
        }
    }
    if (Target == XCB_NONE || !Damage.Present()) {
        std::fprintf(stderr, "notelaunch: no note window to type into, or no damage extension\n");
        return;
    }
    Damage.Watch(Target);
    while (Damage.Next(0).Kind != TDamageWatch::TSeen::None) {
    }
    // Drawn anew after the step, or -1 after 2 s; then until nothing but a cursor's blink is drawn for 300
    // ms.
    auto After = [&](auto Step, bool SkipCursor) {
        const TClock::time_point Sent = TClock::now();
        Step();
        double First = -1;
        TClock::time_point Last = TClock::now();
        for (;;) {
            const auto Seen = Damage.Next(First < 0 ? 2000 : 300);
            const TClock::time_point Now = TClock::now();
            if (Seen.Kind == TDamageWatch::TSeen::None) {
                if (First >= 0 && MsSince(Last, Now) < 300) continue;
                break;
            }
            if (Seen.Kind != TDamageWatch::TSeen::Drawn || Seen.Window != Target) continue;
            if (SkipCursor && !MoreThanACursor(Seen)) continue;
            if (First < 0) First = MsSince(Sent, Now);
            Last = Now;
        }
        return First;
    };
    // The X server hands every client a new keymap when keys come from another device than the last ones:
    // XTEST's keyboard first types a Shift, so that the key measured below comes from the keyboard the
    // session already uses, as a user's does.
    if (const std::uint8_t Shift = Input.KeyCode(0xffe1)) Input.Key(Shift);
    Input.Move(Place.X + Place.Width / 2, Place.Y + Place.Height / 2 + 7);
    SleepMs(500);
    while (Damage.Next(0).Kind != TDamageWatch::TSeen::None) {
    }
    const double Reach = After([&] { Input.Click(1); }, false);
    std::printf("reach_ms=%.1f\n", Reach);
    const std::uint8_t Code = Input.KeyCode('x');
    if (!Code) return;
    std::vector<double> Keys;
    for (int i = 0; i < 7; ++i) {
        Keys.push_back(After([&] { Input.Key(Code); }, true));
        SleepMs(50);
    }
    std::printf("key_first_ms=%.1f\n", Keys[0]);
    std::vector<double> Next(Keys.begin() + 1, Keys.end());
    std::sort(Next.begin(), Next.end());
    std::printf("key_next_ms=%.1f\n", Next[Next.size() / 2]);
    std::fflush(stdout);
}

// The process's small viewable windows (a tray icon) anywhere in the tree under Window.
void SmallWindowsOf(xcb_connection_t* C, xcb_window_t Window, xcb_atom_t PidAtom, pid_t Pid,
                    std::vector<xcb_window_t>& Found, int Depth = 0) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> Tree(
        xcb_query_tree_reply(C, xcb_query_tree(C, Window), nullptr), std::free);
    if (!Tree || Depth > 6) return;
    const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
    const int Length = xcb_query_tree_children_length(Tree.get());
    std::vector<xcb_get_geometry_cookie_t> Geometries;
    std::vector<xcb_get_property_cookie_t> Pids;
    for (int i = 0; i < Length; ++i) {
        Geometries.push_back(xcb_get_geometry(C, Children[i]));
        Pids.push_back(xcb_get_property(C, 0, Children[i], PidAtom, XCB_ATOM_CARDINAL, 0, 1));
    }
    for (int i = 0; i < Length; ++i) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> G(
            xcb_get_geometry_reply(C, Geometries[i], nullptr), std::free);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> P(
            xcb_get_property_reply(C, Pids[i], nullptr), std::free);
        const bool Ours = PidOf(P.get()) == static_cast<std::uint32_t>(Pid);
        if (!G) continue;
        if (Ours && G->width <= 64 && G->height <= 64) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> A(
                xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, Children[i]), nullptr),
                std::free);
            if (A && A->map_state == XCB_MAP_STATE_VIEWABLE) Found.push_back(Children[i]);
        } else if (!Ours) {
            // Trays and window managers' frames hold the windows of others.
            SmallWindowsOf(C, Children[i], PidAtom, Pid, Found, Depth + 1);
        }
    }
}

// Opens the program's tray menu by a right click on its tray icon; prints tray_menu_ms, the click sent until
// a window that mapped after the click was first drawn, and presses Escape.
void MeasureTrayMenu(xcb_connection_t* C, xcb_window_t Root, pid_t Pid, TInput& Input, TDamageWatch& Damage) {
    const xcb_atom_t PidAtom = InternAtom(C, "_NET_WM_PID");
    std::vector<xcb_window_t> Icons;
    SmallWindowsOf(C, Root, PidAtom, Pid, Icons);
    if (Icons.empty() || !Damage.Present()) {
        std::fprintf(stderr, "notelaunch: no tray icon found\n");
        return;
    }
    const TPlace Icon = PlaceOf(C, Root, Icons.front());
    // The menu may be a window that is made now or one made before and mapped again: the root's unmapped
    // children are watched from before the click, a new one from its creation.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> Tree(
        xcb_query_tree_reply(C, xcb_query_tree(C, Root), nullptr), std::free);
    if (Tree) {
        const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(Tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> A(
                xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, Children[i]), nullptr),
                std::free);
            if (A && A->map_state == XCB_MAP_STATE_UNMAPPED) Damage.Watch(Children[i]);
        }
    }
    while (Damage.Next(0).Kind != TDamageWatch::TSeen::None) {
    }
    Input.Move(Icon.X + Icon.Width / 2, Icon.Y + Icon.Height / 2);
    SleepMs(300);
    while (Damage.Next(0).Kind != TDamageWatch::TSeen::None) {
    }
    const TClock::time_point Sent = TClock::now();
    Input.Press(XCB_BUTTON_PRESS, 3);
    std::unordered_set<xcb_window_t> Mapped;
    double Drawn = -1;
    while (Drawn < 0) {
        const auto Seen = Damage.Next(5000);
        if (Seen.Kind == TDamageWatch::TSeen::None) break;
        if (Seen.Kind == TDamageWatch::TSeen::Created) Damage.Watch(Seen.Window);
        if (Seen.Kind == TDamageWatch::TSeen::Mapped) Mapped.insert(Seen.Window);
        if (Seen.Kind == TDamageWatch::TSeen::Drawn && Mapped.contains(Seen.Window) && MoreThanACursor(Seen))
            Drawn = MsSince(Sent, TClock::now());
    }
    Input.Press(XCB_BUTTON_RELEASE, 3);
    std::printf("tray_menu_ms=%.1f\n", Drawn);
    std::fflush(stdout);
    SleepMs(200);
    if (const std::uint8_t Escape = Input.KeyCode(0xff1b)) Input.Key(Escape);
}

} // namespace

int main(int argc, char** argv) {
    int Windows = -1, PollMs = 5;
    double IdleSeconds = 0, TimeoutSeconds = 120;
    bool Typing = false, TrayMenu = false;
    const char* InputDisplay = nullptr;
    int First = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string Arg = argv[i];
        if (Arg == "--") {
            First = i + 1;
            break;
        }
        if (Arg == "--type") {
            Typing = true;
            continue;
        }
        if (Arg == "--tray-menu") {
            TrayMenu = true;
            continue;
        }
        if (i + 1 >= argc) Usage();
        if (Arg == "--windows")
            Windows = std::atoi(argv[++i]);
        else if (Arg == "--idle")
            IdleSeconds = std::atof(argv[++i]);
        else if (Arg == "--poll")
            PollMs = std::atoi(argv[++i]);
        else if (Arg == "--timeout")
            TimeoutSeconds = std::atof(argv[++i]);
        else if (Arg == "--input-display")
            InputDisplay = argv[++i];
        else
            Usage();
    }
    if (Windows < 1 || First < 0 || First >= argc || IdleSeconds < 0 || TimeoutSeconds <= 0) Usage();

    int Screen = 0;
    xcb_connection_t* Connection = xcb_connect(nullptr, &Screen);
    if (xcb_connection_has_error(Connection)) {
        const char* Display = std::getenv("DISPLAY");
        std::fprintf(stderr, "notelaunch: cannot open the display %s\n", Display ? Display : "(unset)");
        return 4;
    }
    fcntl(xcb_get_file_descriptor(Connection), F_SETFD, FD_CLOEXEC);
    xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int i = 0; i < Screen; ++i)
        xcb_screen_next(&Screens);
    const xcb_window_t Root = Screens.data->root;

    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    for (int Signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(Signal, &Action, nullptr);

    TWindowCounter Counter(Connection, Root);

    // The child reports a failed exec through a pipe that a successful exec closes.
    int ExecPipe[2];
    if (pipe2(ExecPipe, O_CLOEXEC) != 0) {
        std::perror("notelaunch: pipe");
        return 4;
    }
    const TClock::time_point Start = TClock::now();
    const pid_t Pid = fork();
    if (Pid < 0) {
        std::perror("notelaunch: fork");
        return 4;
    }
    if (Pid == 0) {
        close(ExecPipe[0]);
        // A shell without job control starts its background commands with these ignored; the program gets
        // them as a program started from a terminal does.
        for (int Signal : {SIGINT, SIGQUIT})
            signal(Signal, SIG_DFL);
        execvp(argv[First], argv + First);
        const int Error = errno;
        if (write(ExecPipe[1], &Error, sizeof Error) < 0) _exit(127);
        _exit(127);
    }
    close(ExecPipe[1]);
    int ExecError = 0;
    ssize_t Got;
    while ((Got = read(ExecPipe[0], &ExecError, sizeof ExecError)) < 0 && errno == EINTR) {
    }
    close(ExecPipe[0]);
    TLaunch Launch(Pid, Start, argv[First]);
    if (Got > 0) {
        std::fprintf(stderr, "notelaunch: cannot run %s: %s\n", argv[First], std::strerror(ExecError));
        Launch.Fail(4);
    }
    std::printf("pid=%d\n", static_cast<int>(Pid));

    int Seen = 0;
    for (;;) {
        if (!Launch.Alive()) {
            std::fprintf(stderr, "notelaunch: %d of %d windows had shown\n", Seen, Windows);
            return 4;
        }
        Seen = Counter.Count(Pid);
        if (Seen < 0) {
            std::fprintf(stderr, "notelaunch: the X server went away\n");
            Launch.Fail(4);
        }
        if (Seen >= Windows) break;
        if (Launch.Elapsed() > TimeoutSeconds * 1000) {
            std::fprintf(stderr, "notelaunch: timeout after %g s: %d of %d windows visible\n", TimeoutSeconds,
                         Seen, Windows);
            Launch.Fail(3);
        }
        // Each poll costs the X server and this launcher time that the program and its window manager would
        // have: a long start is asked less often, within half a percent of its time.
        SleepMs(std::max(PollMs, static_cast<int>(Launch.Elapsed() / 200)));
    }
    const double Visible = Launch.Elapsed();
    std::printf("visible_ms=%.0f\nwindows=%d\n", Visible, Seen);
    std::fflush(stdout);

    // Settled: the CPU time stays the same for 100 ms; the stretch starts at the poll that saw the last
    // change.
    long long Ticks = CpuTicks(Pid);
    double FlatSince = Launch.Elapsed();
    for (;;) {
        SleepMs(5);
        if (!Launch.Alive()) return 4;
        const double Now = Launch.Elapsed();
        const long long Current = CpuTicks(Pid);
        if (Current != Ticks) {
            Ticks = Current;
            FlatSince = Now;
        } else if (Now - FlatSince >= 100) {
            break;
        }
        if (Now > TimeoutSeconds * 1000) {
            std::fprintf(stderr, "notelaunch: timeout after %g s: still busy (visible after %.0f ms)\n",
                         TimeoutSeconds, Visible);
            Launch.Fail(3);
        }
    }
    std::printf("settled_ms=%.0f\n", FlatSince);
    std::fflush(stdout);

    if (IdleSeconds > 0) {
        auto Wait = [&](double Ms) {
            const double Until = Launch.Elapsed() + Ms;
            while (Launch.Elapsed() < Until) {
                if (!Launch.Alive()) std::exit(4);
                SleepMs(static_cast<int>(std::clamp(Until - Launch.Elapsed(), 1.0, 100.0)));
            }
        };
        Wait(2000);
        const TClock::time_point From = TClock::now();
        const long long Ns0 = CpuNs(Pid), Ticks0 = CpuTicks(Pid), Switches0 = ContextSwitches(Pid);
        Wait(IdleSeconds * 1000);
        const long long Ns1 = CpuNs(Pid), Ticks1 = CpuTicks(Pid), Switches1 = ContextSwitches(Pid);
        const double WindowMs = MsSince(From, TClock::now());
        const double TickMs = 1000.0 / sysconf(_SC_CLK_TCK);
        std::printf("idle_seconds=%.3f\n", WindowMs / 1000);
        std::printf("idle_cpu_pct=%.3f\n", (Ns1 - Ns0) / 1e6 / WindowMs * 100);
        std::printf("idle_cpu_pct_ticks=%.3f\n", (Ticks1 - Ticks0) * TickMs / WindowMs * 100);
        std::printf("idle_wakeups=%lld\n", Switches1 - Switches0);
        std::fflush(stdout);
    }

    if (Typing || TrayMenu) {
        xcb_connection_t* InputConnection = InputDisplay ? xcb_connect(InputDisplay, nullptr) : Connection;
        const xcb_query_extension_reply_t* Test = xcb_connection_has_error(InputConnection)
                                                      ? nullptr
                                                      : xcb_get_extension_data(InputConnection, &xcb_test_id);
        if (!Test || !Test->present) {
            std::fprintf(stderr, "notelaunch: no XTEST on the input display %s\n",
                         InputDisplay ? InputDisplay : "");
        } else {
            TInput Input(InputConnection);
            TDamageWatch Damage(Connection);
            if (Typing)
                MeasureTyping(Connection, Root, Counter, Input, Damage,
                              InternAtom(Connection, "_NET_CLIENT_LIST_STACKING"));
            if (TrayMenu) MeasureTrayMenu(Connection, Root, Pid, Input, Damage);
        }
        if (InputConnection != Connection) xcb_disconnect(InputConnection);
    }

    // The high-water mark of the resident memory before the program is asked to end, as a check on the peak
    // from the rusage, which also covers the end.
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.starts_with("VmHWM:")) std::printf("hwm_before_end_kb=%lld\n", std::atoll(Line.c_str() + 6));
    Launch.End();
    std::printf("peak_rss_kb=%ld\n", Launch.Usage().ru_maxrss);
    std::printf("cpu_ms=%.0f\n",
                (Launch.Usage().ru_utime.tv_sec + Launch.Usage().ru_stime.tv_sec) * 1000.0 +
                    (Launch.Usage().ru_utime.tv_usec + Launch.Usage().ru_stime.tv_usec) / 1000.0);
    // The launcher's own CPU time, which the X server's answers to its questions add to.
    rusage Own{};
    getrusage(RUSAGE_SELF, &Own);
    std::printf("launcher_cpu_ms=%.0f\n", (Own.ru_utime.tv_sec + Own.ru_stime.tv_sec) * 1000.0 +
                                              (Own.ru_utime.tv_usec + Own.ru_stime.tv_usec) / 1000.0);
    xcb_disconnect(Connection);
    return 0;
}
