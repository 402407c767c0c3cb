// SPDX-License-Identifier: GPL-3.0-or-later
// The window manager's floor: a client of no toolkit that shows one window for each line of a places file
// ("X Y WIDTH HEIGHT") and then waits for the end. Each window carries what a note's window carries, so that
// a window manager treats it the same way: a normal window without decorations (Motif hints), out of the task
// bar and pager, above other windows, shown without being activated (user time 0), at the place it asks for
// (user position), with the program's pid, machine, class, role and client leader, and the protocols a
// window manager talks to it by. Its background is a plain colour the server paints; nothing else is drawn.
//
//   xfloor PLACES [--plain]
//
// --plain makes plain utility windows instead: no states, no user time, decorated by the window manager's
// rules. It ends on SIGTERM, SIGINT or a window manager's close.
#include "XcbAtom.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t Ended = 0;
void OnSignal(int) { Ended = 1; }

void Set(xcb_connection_t* C, xcb_window_t W, xcb_atom_t Property, xcb_atom_t Type, std::uint8_t Format,
         const void* Data, std::uint32_t Length) {
    xcb_change_property(C, XCB_PROP_MODE_REPLACE, W, Property, Type, Format, Length, Data);
}

void SetText(xcb_connection_t* C, xcb_window_t W, xcb_atom_t Property, xcb_atom_t Type,
             const std::string& Text) {
    Set(C, W, Property, Type, 8, Text.data(), static_cast<std::uint32_t>(Text.size()));
}

struct TPlace {
    int X, Y, Width, Height;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: xfloor PLACES [--plain]\n");
        return 2;
    }
    const bool Plain = argc > 2 && std::strcmp(argv[2], "--plain") == 0;
    std::vector<TPlace> Places;
    std::ifstream In(argv[1]);
    for (TPlace P; In >> P.X >> P.Y >> P.Width >> P.Height;)
        Places.push_back(P);
    if (Places.empty()) {
        std::fprintf(stderr, "xfloor: no places in %s\n", argv[1]);
        return 2;
    }
    xcb_connection_t* C = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(C)) {
        std::fprintf(stderr, "xfloor: cannot open the display\n");
        return 1;
    }
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    for (int Signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(Signal, &Action, nullptr);

    const xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
    const xcb_atom_t Protocols = InternAtom(C, "WM_PROTOCOLS"), Delete = InternAtom(C, "WM_DELETE_WINDOW");
    const xcb_atom_t TakeFocus = InternAtom(C, "WM_TAKE_FOCUS"), Ping = InternAtom(C, "_NET_WM_PING");
    const xcb_atom_t Pid = InternAtom(C, "_NET_WM_PID"), Type = InternAtom(C, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t State = InternAtom(C, "_NET_WM_STATE"), UserTime = InternAtom(C, "_NET_WM_USER_TIME");
    const xcb_atom_t Motif = InternAtom(C, "_MOTIF_WM_HINTS"), Leader = InternAtom(C, "WM_CLIENT_LEADER");
    const xcb_atom_t Role = InternAtom(C, "WM_WINDOW_ROLE"), NetName = InternAtom(C, "_NET_WM_NAME");
    const xcb_atom_t Utf8 = InternAtom(C, "UTF8_STRING");
    const xcb_atom_t NormalType[] = {InternAtom(C, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"),
                                     InternAtom(C, "_NET_WM_WINDOW_TYPE_NORMAL")};
    const xcb_atom_t UtilityType = InternAtom(C, "_NET_WM_WINDOW_TYPE_UTILITY");
    const xcb_atom_t States[] = {InternAtom(C, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 InternAtom(C, "_NET_WM_STATE_SKIP_PAGER"),
                                 InternAtom(C, "_NET_WM_STATE_ABOVE")};
    char Host[256] = {};
    gethostname(Host, sizeof Host - 1);
    const std::uint32_t OwnPid = static_cast<std::uint32_t>(getpid());
    const std::string Class("xfloor\0XFloor\0", 14);

    // The client leader: an unmapped window that carries the program's own properties, as toolkits make one.
    const xcb_window_t Lead = xcb_generate_id(C);
    xcb_create_window(C, XCB_COPY_FROM_PARENT, Lead, Screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual, 0, nullptr);
    Set(C, Lead, Leader, XCB_ATOM_WINDOW, 32, &Lead, 1);
    SetText(C, Lead, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, Class);

    // Pale yellow, as a note.
    const std::uint32_t Back = 0xffee99;
    for (std::size_t i = 0; i < Places.size(); ++i) {
        const TPlace& P = Places[i];
        const xcb_window_t W = xcb_generate_id(C);
        const std::uint32_t Values[] = {Back, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                                  XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_ENTER_WINDOW |
                                                  XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(C, XCB_COPY_FROM_PARENT, W, Screen->root, static_cast<std::int16_t>(P.X),
                          static_cast<std::int16_t>(P.Y), static_cast<std::uint16_t>(P.Width),
                          static_cast<std::uint16_t>(P.Height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          Screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, Values);
        const std::string Name = "Note " + std::to_string(i + 1);
        SetText(C, W, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, Name);
        SetText(C, W, NetName, Utf8, Name);
        SetText(C, W, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, Class);
        SetText(C, W, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, Host);
        Set(C, W, Pid, XCB_ATOM_CARDINAL, 32, &OwnPid, 1);
        Set(C, W, Leader, XCB_ATOM_WINDOW, 32, &Lead, 1);
        const xcb_atom_t Talk[] = {Delete, TakeFocus, Ping};
        Set(C, W, Protocols, XCB_ATOM_ATOM, 32, Talk, 3);
        // WM_HINTS: input and state (normal), window group.
        const std::uint32_t Hints[9] = {1 | 2 | 64, 1, 1, 0, 0, 0, 0, 0, Lead};
        Set(C, W, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, Hints, 9);
        // WM_NORMAL_HINTS: user position and size, program position and size, the minimum size.
        std::uint32_t Size[18] = {1 | 2 | 4 | 8 | 16,
                                  static_cast<std::uint32_t>(P.X),
                                  static_cast<std::uint32_t>(P.Y),
                                  static_cast<std::uint32_t>(P.Width),
                                  static_cast<std::uint32_t>(P.Height),
                                  40,
                                  30};
        Set(C, W, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, Size, 18);
        if (Plain) {
            Set(C, W, Type, XCB_ATOM_ATOM, 32, &UtilityType, 1);
        } else {
            Set(C, W, Type, XCB_ATOM_ATOM, 32, NormalType, 2);
            SetText(C, W, Role, XCB_ATOM_STRING, "floor");
            // Decorations off, every function on.
            const std::uint32_t NoFrame[5] = {2, 1, 0, 0, 0};
            Set(C, W, Motif, Motif, 32, NoFrame, 5);
            Set(C, W, State, XCB_ATOM_ATOM, 32, States, 3);
            const std::uint32_t Never = 0;
            Set(C, W, UserTime, XCB_ATOM_CARDINAL, 32, &Never, 1);
        }
        xcb_map_window(C, W);
    }
    xcb_flush(C);

    // Waits for the end, answering the window manager's pings.
    const int Fd = xcb_get_file_descriptor(C);
    while (!Ended) {
        pollfd Poll{Fd, POLLIN, 0};
        poll(&Poll, 1, 1000);
        while (xcb_generic_event_t* Event = xcb_poll_for_event(C)) {
            if ((Event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* Message = reinterpret_cast<xcb_client_message_event_t*>(Event);
                if (Message->type == Protocols && Message->data.data32[0] == Delete) Ended = 1;
                if (Message->type == Protocols && Message->data.data32[0] == Ping) {
                    Message->window = Screen->root;
                    xcb_send_event(C, 0, Screen->root,
                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                   reinterpret_cast<const char*>(Message));
                    xcb_flush(C);
                }
            }
            std::free(Event);
        }
        if (xcb_connection_has_error(C)) break;
    }
    xcb_disconnect(C);
    return 0;
}
