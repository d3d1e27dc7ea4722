#pragma once

#include <csignal>
#include <cstdint>

#include <event2/bufferevent.h>
#include <event2/util.h>

struct timeval;
struct tagSTcpClientContext;

// What the files of the event loop share: the one-second tick, the
// interrupt taken before the loop's own signal event exists, the loop's
// priorities, and what the two sides of the TCP server share.
namespace libeventparts {

extern const timeval kOneSecond;
extern volatile sig_atomic_t g_earlyInterrupt;
void signalCallBack(evutil_socket_t, short, void* arg);

// The clock of the TCP read callback and the held-bytes timer, in
// nanoseconds (CLibevent::setTcpReadClock).
int64_t tcpReadClockNs();

// The loop's two priorities. A connection whose last read left its answer
// window at least half full, or its reading paused, is busy: after
// kBusyTurnsPerLook callbacks of the busy level (where every other event of
// the loop is too) the loop looks for new events and runs the light
// connections' first. A new connection is busy until a read shows it is not.
constexpr int kLightPriority = 0;
constexpr int kBusyPriority = 1;
constexpr int kPriorities = 2;
constexpr int kBusyTurnsPerLook = 8;

// Bytes in a connection's socket send queue: sent, not taken by its host.
uint64_t sendQueueBytes(bufferevent* bev);
// Bytes the host sent that the service has not read: in the input buffer
// and in the socket, and those held for reassembly, which only the loop
// thread reads (onLoop).
uint64_t requestBytesNotRead(const tagSTcpClientContext* context, bool onLoop);
// The bytes the connection's host has acknowledged (TCP_INFO), a count that
// only grows; 0 when the kernel does not say.
uint64_t bytesAckedOf(bufferevent* bev);

// Holds a connection's lock for a scope (it is recursive).
class CBevLock {
public:
    explicit CBevLock(bufferevent* bev) : m_bev(bev) { bufferevent_lock(bev); }
    ~CBevLock() { bufferevent_unlock(m_bev); }
    CBevLock(const CBevLock&) = delete;
    CBevLock& operator=(const CBevLock&) = delete;

private:
    bufferevent* m_bev;
};

}  // namespace libeventparts
