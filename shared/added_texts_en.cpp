#include "shared/added_texts.h"

#include <iterator>

namespace quillet {
namespace {

constexpr const char* kTexts[] = {
    /* 1000 */ "connection refused",
    /* 1001 */ "no route to the host",
    /* 1002 */ "name not found",
    /* 1003 */ "timed out",
    /* 1004 */ "system error",
    /* 1005 */ "port",
    /* 1006 */ "check the user name, the password and the global key",
    /* 1007 */ "the configuration lacks the project name, the user name or a readable password",
    /* 1008 */ "permission denied",
    /* 1009 */ "the folder does not exist",
    /* 1010 */ "skipped: a name that the server cannot store",
    /* 1011 */ "skipped: the path is too long for the server",
    /* 1012 */ "must be a port from 1 to 65535; no project is synchronised",
    /* 1013 */ "changed during its upload, sent again at the next cycle",
    /* 1014 */ "no display; QuilletClient --headless runs without one",
    /* 1015 */ "server logs saved as",
    /* 1016 */ "network unreachable",
    /* 1017 */ "no display; this program needs a desktop session (DISPLAY or WAYLAND_DISPLAY)",
    /* 1018 */ "skipped: a name that cannot travel in the lists",
    /* 1019 */ "skipped: a top-level folder named RootFolder would be taken for the project folder",
    /* 1020 */ "The project folder does not exist yet. Create it now and synchronise it?",
    /* 1021 */ "if this is the right place, create the folder and the next cycle synchronises it:",
    /* 1022 */ "the folder cannot be created",
    /* 1023 */ "skipped: a symbolic link is neither followed nor synchronised",
    /* 1024 */ "changed on the server while it was being sent, fetched again at the next cycle",
    /* 1025 */ "the server's disc is full (down to the reserve it keeps free); the file is sent once the server has room",
    /* 1026 */ "no space left on the file system of this computer that holds it",
    /* 1027 */ "the server's feature answer failed its check and is ignored: this session keeps to the plain protocol (a server of an earlier version, or the answer was altered on the way)",
    /* 1028 */ "the character",
    /* 1029 */ "it consists of blanks only",
    /* 1030 */ "it holds bytes that are not UTF-8",
    /* 1031 */ "it ends in a dot or a blank",
    /* 1032 */ "it is a device name of Windows",
    /* 1033 */ "VM files",
    /* 1034 */ "must be a dotted IPv4 address (such as 192.168.1.20) or empty; no project is synchronised",
    /* 1035 */ "cannot be bound: it is no address of this computer",
    /* 1036 */ "relay service not reachable at",
    /* 1037 */ "relay service at",
    /* 1038 */ "closed the connection without bringing the server: no server is registered there under this client's RelayServiceIdentifier, or the relay refuses it (its log names the cause)",
    /* 1039 */ "no answer to the introduction within",
    /* 1040 */ "answered the introduction, but not with an acceptance (is it a Quillet relay service?)",
};
static_assert(std::size(kTexts) == kAddedSlots, "one text per added slot");

}  // namespace

std::span<const char* const, kAddedSlots> EnglishAddedTexts() { return kTexts; }

}  // namespace quillet
