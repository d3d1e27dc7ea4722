#pragma once

#include <csignal>
#include <cstdint>

#include <event2/bufferevent.h>
#include <event2/util.h>

struct timeval;
struct tagSTcpClientContext;

// What the files of the event loop share: the one-second tick, the
// interrupt taken before the loop's own signal event exists, the loop's
// levels, and what the two sides of the TCP server share.
namespace libeventparts {

extern const timeval kOneSecond;
extern volatile sig_atomic_t g_earlyInterrupt;
void signalCallBack(evutil_socket_t, short, void* arg);

// The clock of the TCP read callback and the held-bytes timer, in
// nanoseconds (CLibevent::setTcpReadClock).
int64_t tcpReadClockNs();

// The loop's levels, most urgent first (libevent runs a turn of only the
// most urgent level that has events ready):
// - the loop's own events: every timer, the signal, the listener, the bound's
//   look. libevent puts an event made without a priority at the middle level
//   (kPriorities / 2), so they are all there without being set one by one;
//   the levels above it are not used. Its callbacks are not limited.
// - light connections and the device links' reads (raw Ethernet, serial
//   line), then busy connections. A connection whose last read left its
//   answer window at least half full, or its reading paused, is busy; a new
//   connection is busy until a read shows it is not; resumed reads run at
//   the busy level. A turn of the light level runs each light event that is
//   ready once (a light read makes little work); after kBusyTurnsPerLook
//   callbacks of the busy level the loop looks for new events. So the loop's
//   own events wait behind at most one such turn.
// - Light connections give way: once the busy level has had events ready
//   for kBusyWaitMostNs while kLightTurnsBeforeGivingWay light reads ran and
//   no busy callback, each light connection's next read is at the busy
//   level, until the busy level has had its turn. So no busy connection, new
//   one or resumed read waits long behind light ones, at any load; while busy
//   callbacks run beside light ones, or the light ones leave the level empty
//   now and then, none gives way.
constexpr int kPriorities = 5;
constexpr int kOwnPriority = kPriorities / 2;
constexpr int kLightPriority = kOwnPriority + 1;
constexpr int kBusyPriority = kOwnPriority + 2;
static_assert(kBusyPriority < kPriorities);
constexpr int kBusyTurnsPerLook = 8;
constexpr int64_t kBusyWaitMostNs = 10'000'000;
constexpr int kLightTurnsBeforeGivingWay = 64;

// Bytes in a connection's socket send queue: sent, not taken by its host.
uint64_t sendQueueBytes(bufferevent* bev);
// Bytes the host sent that the service has not read: in the input buffer
// and in the socket, and those held for reassembly, which only the loop
// thread reads (onLoop).
uint64_t requestBytesNotRead(const tagSTcpClientContext* context, bool onLoop);
// The bytes the connection's host has acknowledged (TCP_INFO), a count that
// only grows; 0 when the kernel does not say.
uint64_t bytesAckedOf(bufferevent* bev);
// The receive window the connection's host offers (TCP_INFO): bytes its
// kernel takes whether the host reads or not; 0 when the kernel does not
// say.
uint64_t peerWindowOf(bufferevent* bev);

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
