#pragma once

#include <csignal>

#include <event2/util.h>

struct timeval;

// What the files of the event loop share: the one-second tick and the
// interrupt taken before the loop's own signal event exists.
namespace libeventparts {

extern const timeval kOneSecond;
extern volatile sig_atomic_t g_earlyInterrupt;
void signalCallBack(evutil_socket_t, short, void* arg);

}  // namespace libeventparts
