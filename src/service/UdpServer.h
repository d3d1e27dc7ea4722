#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/RequestSource.h"
#include "core/frameWrapper.h"

struct event;
struct event_base;

// Datagram server on 127.0.0.1 with its own thread and event loop; one
// datagram is one host frame, answers go back to the sender. The lines of
// each datagram taken are written at most once a second, with the number
// of datagrams they stand for: by the next datagram, or by a timer on the
// loop within about a second of the last one; what is left is written as
// the loop ends.
class CUdpServer {
public:
    static constexpr size_t kRcvBufferSize = 16384;
    // Receive buffer asked for each socket (SO_RCVBUF).
    static constexpr size_t kSocketRcvBuffer = 8 * 1024 * 1024;
    // Datagrams read at most on one wake-up of the server thread.
    static constexpr size_t kDatagramsPerWake = 64;
    // The least wait of the lines' timer, whatever the clock says is left
    // of the second: a clock that stands still (tests) cannot spin the loop.
    static constexpr std::chrono::milliseconds kTimerFloor{100};

    explicit CUdpServer(int32_t port);
    virtual ~CUdpServer();
    CUdpServer(const CUdpServer&) = delete;
    CUdpServer& operator=(const CUdpServer&) = delete;

    void createUdpServer();
    void run();
    // Bound socket on the port or the next free one up to 65535; -1 when
    // none could be bound.
    int createUdpSocket(uint16_t port);
    // Binds a datagram socket on 127.0.0.1 at port or the next free one up
    // to 65535; stores the port bound in *bound. -1 when none is free.
    static int bindLoopback(uint16_t port, const std::string& name, uint16_t* bound);

    virtual void udpMessageReceived(const uint8_t* data, int32_t len, int32_t fd, const sockaddr_in& sender);
    void sendDataToHost(const std::shared_ptr<_stFrameWrapper>& wrapper);
    bool isInChannel(int32_t fd) const;
    void destroyUdpServer();

    // Binds and registers the read event and the lines' timer on the
    // caller's event base instead.
    void createUdp(event_base* base);
    void destroyUdp();

    // The port really bound (0 until bound, or when nothing could be bound).
    uint16_t getBoundPort() const { return m_boundPort.load(); }
    // Waits until the server thread has tried to bind; returns getBoundPort().
    uint16_t waitForBind(std::chrono::milliseconds timeout);
    const std::string& getName() const { return m_name; }

    // Read-event body; public for the libevent callback.
    void onReadable(int fd);

protected:
    // Derived servers start the thread themselves (createUdpServer) once
    // they are fully built, so no datagram reaches the base handler.
    CUdpServer(int32_t port, bool start);

private:
    // A line due once a datagram, written at most once a second.
    struct SLineTally {
        bool written = false;
        requestsources::Clock::time_point writtenAt{};
        uint64_t unwritten = 0;
        int64_t lastLength = 0;
        // Counts a datagram; the datagrams to write the line for (this one
        // included) when it is due, else 0.
        uint64_t count(int64_t length);
        // The datagrams to write the line for when some are unwritten and
        // it is due at now, else 0.
        uint64_t take(requestsources::Clock::time_point now);
    };

    void stopThread();
    // Binds and registers the read event and the lines' timer on base.
    void openSocket(event_base* base);
    // Writes what is left, frees the events and closes the socket.
    void closeSocket();
    // The lines for that many datagrams of each tally; none for 0.
    void writeLines(uint64_t read, uint64_t received);
    // The lines of the datagrams counted since they were last written.
    void writeTallies();
    // Arms the timer, unless pending, for when the first unwritten line is
    // due; at least kTimerFloor on, as the clock may stand still (tests).
    void armLineTimer();
    // Writes the lines that are due and arms the timer for the rest.
    void onLineTimer();
    static void lineTimerCallback(int fd, short what, void* arg);

    std::mutex m_mutex;
    std::thread m_thread;
    event_base* m_base = nullptr;
    uint16_t m_port = 0;
    std::atomic<int32_t> m_socket{-1};
    event* m_readEvent = nullptr;
    event* m_lineTimer = nullptr;
    std::string m_name;

    event* m_stopEvent = nullptr;
    std::atomic<uint16_t> m_boundPort{0};
    std::mutex m_bindMutex;
    std::condition_variable m_bindCond;
    bool m_bindTried = false;
    uint8_t m_rcvBuffer[kRcvBufferSize] = {};
    size_t m_rcvUsed = 0;
    // On the loop's thread.
    SLineTally m_readTally;
    SLineTally m_receivedTally;
};
