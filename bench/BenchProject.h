#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "BenchHome.h"
#include "device/CProcessorKestin.h"
#include "inspector/HttpProbe.h"

// A start project for the service process, and its desktop connection.

// A project archive of n cabinets on the 8 ports of the simulated output
// board (a load drops cabinets of ports it lacks), in rows of 100, for
// BEXON_START_PROJECT; its project is projectId.
inline bool writeBenchProject(const std::string& path, int cabinets, const SUUID& projectId)
{
    CBenchHome home;
    CProcessorKestin device(SUUID("01020304-0506-0708-090A0B0C0D0E0F11"), true);
    SProjectBasicInfo entry;
    entry.project_id = projectId;
    entry.project_name = "bench";
    device.SetProjectBasicInfo(projectId, entry);
    device.SetCurrentProjectID(projectId);
    for (int n = 0; n < cabinets; ++n) {
        SCabinetInfo c;
        c.id.data1 = static_cast<uint32_t>(n + 1) * 2654435761u;
        c.id.data2 = static_cast<uint16_t>(n);
        c.iPortIndex = n % 8;
        c.iStringIndex = n / 8;
        c.uParamType = 1;
        c.position = SPoint{(n % 100) * 128, (n / 100) * 128};
        device.AddNewCabinet(c);
    }
    return device.SaveProjectToFile(path, true, false, SProjectContainInfo());
}

// A desktop connection whose reader takes and drops what comes.
class CDesktop {
public:
    explicit CDesktop(int port) : m_socket(static_cast<uint16_t>(port))
    {
        if (!m_socket.ok()) {
            return;
        }
        m_reader = std::thread([this] {
            char buffer[65536];
            while (!m_stop) {
                pollfd p{m_socket.fd(), POLLIN, 0};
                if (::poll(&p, 1, 100) == 1 && ::recv(m_socket.fd(), buffer, sizeof(buffer), 0) <= 0) {
                    return;
                }
            }
        });
    }
    ~CDesktop()
    {
        m_stop = true;
        if (m_reader.joinable()) {
            m_reader.join();
        }
    }
    bool ok() const { return m_socket.ok(); }
    void heartbeat() const
    {
        static constexpr uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};
        ::send(m_socket.fd(), kHeartbeat, sizeof(kHeartbeat), MSG_NOSIGNAL);
    }
    void send(const std::vector<uint8_t>& bytes) const
    {
        ::send(m_socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

private:
    httpprobe::Socket m_socket;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};
