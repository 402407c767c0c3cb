// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures it from the outside, the same way for any X11 program: the time until its
// windows show, the time until its start-up work is done, its CPU use and wake-ups while idle, and its peak
// memory.
//
//   notelaunch --windows N [--idle SECONDS] [--timeout SECONDS] [--poll MS] -- PROGRAM ARGS...
//
// The program runs with this environment; the clock starts at the fork.
//   visible_ms    at least N top-level windows (children of the root) whose _NET_WM_PID is the program's are
//                 viewable; the X server is asked every MS milliseconds (default 5)
//   settled_ms    after that, the start of the first stretch of 100 ms in which the program's CPU time
//                 (utime + stime of all its threads, /proc/PID/stat) does not change
//   idle_...      with --idle: 2 s after settling, over SECONDS, the program's CPU time as a percentage of
//   one
//                 core (idle_cpu_pct from its CPU clock in nanoseconds, idle_cpu_pct_ticks from
//                 /proc/PID/stat in clock ticks) and its context switches, voluntary and not, of all threads
//                 (idle_wakeups)
//   peak_rss_kb   the program then gets SIGTERM (SIGKILL 10 s later); its peak resident memory from its own
//                 rusage (hwm_before_end_kb: the high-water mark just before SIGTERM, as a check)
// Results are key=value lines on stdout. Everything waits at most --timeout SECONDS (default 120) from the
// start. Exit status 2 for wrong use, 3 for a timeout, 4 for a program that ended early or could not start,
// 130 when interrupted (the program is killed then).
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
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
    std::fprintf(stderr, "usage: notelaunch --windows N [--idle SECONDS] [--timeout SECONDS] [--poll MS] -- "
                         "PROGRAM ARGS...\n");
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

// Counts the viewable top-level windows of one process. Each poll asks the X server for the root's children,
// the _NET_WM_PID of every child whose owner is not known yet, and the map state of each of the process's
// children that was not viewable at the last poll. A window once seen viewable is counted until the server
// reports it unmapped, destroyed or moved away from the root, so a poll need not ask about it again.
class TWindowCounter {
public:
    TWindowCounter(xcb_connection_t* Connection, xcb_window_t Root) : FConnection(Connection), FRoot(Root) {
        const char Name[] = "_NET_WM_PID";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reply(
            xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, sizeof Name - 1, Name), nullptr),
            std::free);
        if (Reply) FPidAtom = Reply->atom;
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
            case XCB_REPARENT_NOTIFY: {
                const auto* Reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(Event);
                if (Reparent->parent != FRoot) FViewable.erase(Reparent->window);
                break;
            }
            default: break; // errors for windows that went between the questions, and other changes
            }
            std::free(Event);
        }
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> Tree(
            xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr), std::free);
        if (!Tree) return -1;
        const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
        const int Length = xcb_query_tree_children_length(Tree.get());

        struct TAsk {
            xcb_window_t Window;
            bool AskPid;
            xcb_get_property_cookie_t Pid;
            xcb_get_window_attributes_cookie_t Attributes;
        };
        std::vector<TAsk> Asks;
        std::unordered_map<xcb_window_t, bool> Known;
        int Viewable = 0;
        for (int i = 0; i < Length; ++i) {
            const auto Found = FOwnerKnown.find(Children[i]);
            if (Found != FOwnerKnown.end()) {
                Known.insert(*Found);
                if (!Found->second) continue;
                if (FViewable.contains(Children[i])) {
                    ++Viewable;
                    continue;
                }
            }
            TAsk Ask{Children[i], Found == FOwnerKnown.end(), {}, {}};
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
                if (Property && Property->format == 32 &&
                    xcb_get_property_value_length(Property.get()) == 4) {
                    const auto Owner =
                        *static_cast<const std::uint32_t*>(xcb_get_property_value(Property.get()));
                    Ours = Owner == static_cast<std::uint32_t>(Pid);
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
        // Only windows that still exist stay remembered: a window number may be given out again.
        FOwnerKnown = std::move(Known);
        return Viewable;
    }

private:
    xcb_connection_t* FConnection;
    xcb_window_t FRoot;
    xcb_atom_t FPidAtom = XCB_ATOM_NONE;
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

} // namespace

int main(int argc, char** argv) {
    int Windows = -1, PollMs = 5;
    double IdleSeconds = 0, TimeoutSeconds = 120;
    int First = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string Arg = argv[i];
        if (Arg == "--") {
            First = i + 1;
            break;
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
        SleepMs(PollMs);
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
