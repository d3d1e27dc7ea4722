#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/EventWait.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "core/SimulatorModel.h"

namespace {

using testmodel::model;

// Records replace the board in slot 5 (type 17, then 96, present and absent)
// while readers use keys, ports and signal records. Run under the thread
// sanitizer build; the normal build checks that nothing crashes. Every
// reader must have made reads that overlapped a write.
TEST(HardwareConcurrency, ReadersWhileRecordsReplaceTheBoard)
{
    const auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::err);
    std::vector<std::vector<uint8_t>> records;
    for (uint8_t type : {17, 96}) {
        for (bool present : {true, false, true}) {
            RecordBuilder r(440, 5, type, present);
            r.u8(32, 2).port(0, 17, 0, 1).port(1, 32, 1, 1).u32(40 + 3, 2083333).u16(40 + 13, 1920);
            records.push_back(r.bytes());
        }
    }
    constexpr int kRounds = 300;
    constexpr int kReaders = 3;
    // A read overlaps a write when a write started before the read ended
    // and ended after the read started.
    std::atomic<uint64_t> writesStarted{0};
    std::atomic<uint64_t> writesEnded{0};
    std::atomic<int> readersOverlapped{0};
    std::atomic<bool> done{false};
    // The writer writes its rounds, and on until every reader has overlapped
    // a write (on a busy machine a reader can miss all of them).
    std::thread writer([&] {
        const auto end = std::chrono::steady_clock::now() + eventwait::kTimeout;
        for (int round = 0;
             round < kRounds || (readersOverlapped.load() < kReaders && std::chrono::steady_clock::now() < end);
             ++round) {
            for (auto& bytes : records) {
                bytes[40 + 3] = static_cast<uint8_t>(round);  // the signal record changes every round
                tagSBoardInfo info(bytes.data(), bytes.size());
                tagSBoardHotPlug plug;
                ++writesStarted;
                model()->updateSubBoardSimulator(&info, plug);
                ++writesEnded;
            }
        }
        done = true;
    });
    std::vector<std::thread> readers;
    std::vector<int> overlaps(kReaders, 0);
    std::atomic<uint64_t> sink{0};
    for (int t = 0; t < kReaders; ++t) {
        readers.emplace_back([&, t] {
            uint64_t seen = 0;
            while (!done) {
                const uint64_t endedBefore = writesEnded.load();
                for (const auto& board : model()->getInputBoardSimulators(1)) {
                    seen += board->GetSlot() + board->GetBoardType() + board->getBoardSet();
                    for (CInputPortSimulator* port : board->getInputPortSimulators()) {
                        seen += port->getVideoSource()->GetSignalInfo().width;
                    }
                }
                if (std::shared_ptr<CInputPortSimulator> port = model()->getInputPortSimulator(5, 0xFF, 1, 0)) {
                    seen += static_cast<uint64_t>(port->getVideoSource()->GetSignalInfo().frameRate);
                    seen += port->getVideoSource()->GetHdrInfo().colorSpace;
                }
                for (const auto& board : model()->getSubBoardSimulators(0)) {
                    seen += board->isBoardValid() ? 1 : 0;
                }
                seen += model()->toJson().size();
                if (writesStarted.load() > endedBefore && overlaps[t]++ == 0) {
                    ++readersOverlapped;
                }
            }
            sink += seen;  // keeps the reads
        });
    }
    writer.join();
    for (auto& r : readers) {
        r.join();
    }
    spdlog::set_level(level);
    for (int t = 0; t < kReaders; ++t) {
        EXPECT_GT(overlaps[t], 0) << "reader " << t;
    }
    EXPECT_NE(model()->getInputBoardSimulator(5, 96, 1), nullptr);
}

// A board replaced in its slot stays readable while held and is freed when
// its holder lets go.
TEST(HardwareConcurrency, ReplacedBoardStaysReadableWhileHeld)
{
    RecordBuilder a(440, 5, 17);
    a.u8(32, 1).port(0, 17, 0, 1);
    RecordBuilder b(440, 5, 96);
    tagSBoardInfo first = a.view();
    tagSBoardInfo second = b.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&first, plug);
    std::shared_ptr<CInputBoardSimulator> old = model()->getInputBoardSimulator(5, 17, 1);
    ASSERT_NE(old, nullptr);
    model()->updateSubBoardSimulator(&second, plug);
    EXPECT_EQ(model()->getInputBoardSimulator(5, 17, 0), nullptr);
    EXPECT_EQ(old->getInputPortSimulators().size(), 1u);
    const std::weak_ptr<CInputBoardSimulator> watch = old;
    old.reset();
    EXPECT_TRUE(watch.expired());
}

// Hot plug swaps slot 1 between types 17 and 18 while readers hold the
// slot's board: a held board stays whole after it left the list (the
// sanitizer builds report a board freed under its reader), and every board
// is freed once its readers let go.
TEST(HardwareConcurrency, HeldBoardOutlivesItsReplacement)
{
    const auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::err);
    RecordBuilder in(440, 1, 17);
    in.u8(32, 1).port(0, 17, 0, 1).u16(40 + 13, 1920);
    RecordBuilder out(40, 1, 18);
    constexpr int kSwaps = 500;
    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int swap = 0; swap < kSwaps; ++swap) {
            for (RecordBuilder* record : {&in, &out}) {
                tagSBoardInfo info = record->view();
                tagSBoardHotPlug plug;
                model()->updateSubBoardSimulator(&info, plug);
                // The first board is taken out only once a reader holds it.
                while (swap == 0 && record == &in && !holding) {
                    std::this_thread::yield();
                }
            }
        }
        done = true;
    });
    std::atomic<int> outlived{0};
    std::atomic<int> torn{0};
    std::vector<std::weak_ptr<CInputBoardSimulator>> seen[2];
    std::vector<std::thread> readers;
    for (auto* mine = std::begin(seen); mine != std::end(seen); ++mine) {
        readers.emplace_back([&, mine] {
            while (!done) {
                std::shared_ptr<CInputBoardSimulator> board = model()->getInputBoardSimulator(1, 17, 1);
                if (board == nullptr) {
                    continue;
                }
                mine->push_back(board);
                holding = true;
                // Held until the slot no longer lists it.
                while (!done && model()->getInputBoardSimulator(1, 17, 1) == board) {
                    std::this_thread::yield();
                }
                if (model()->getInputBoardSimulator(1, 17, 1) != board) {
                    ++outlived;
                }
                const auto ports = board->getInputPortSimulators();
                if (board->GetSlot() != 1 || board->GetBoardType() != 17 || ports.size() != 1 ||
                    ports[0]->GetPortIdx() != 0 || board->toJson().is_null()) {
                    ++torn;
                }
            }
        });
    }
    writer.join();
    for (auto& r : readers) {
        r.join();
    }
    spdlog::set_level(level);
    EXPECT_GT(outlived.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    for (const auto& mine : seen) {
        EXPECT_EQ(std::count_if(mine.begin(), mine.end(), [](const auto& b) { return !b.expired(); }), 0);
    }
    EXPECT_EQ(model()->getSubBoardSimulator(1, 0xFF, 0), nullptr);
}

// Device-wide state shared by the request, upgrade, host-command and report
// threads: upgrade statuses reported while the progress request copies and
// clears them, the login record set while status blocks read it, the reply
// route replaced while reports read it, and the receiving-card state
// replaced while it is used. Every reader must see whole values.
TEST(HardwareConcurrency, DeviceWideStateReadWhileWritten)
{
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    CBasicData* basic = helper.getBasicData();
    CSecurityData* login = helper.getSecurityData();
    CRcvCardSimulator* rcv = helper.getRcvCardSimulator();
    constexpr int kRounds = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<uint64_t> seen{0};

    std::vector<std::thread> writers;
    for (int slot : {1, 2}) {
        writers.emplace_back([&, slot] {
            for (int i = 0; i < kRounds; ++i) {
                basic->setUpgradeStatus(slot, {i, i, i, i, i, i});
            }
        });
    }
    writers.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            uint8_t account[32];
            uint8_t password[16];
            std::memset(account, 'a' + i % 2, sizeof(account));
            std::memset(password, 'p' + i % 2, sizeof(password));
            login->SetDeviceUserAccountPassword(account, 32, password, 16);
            tagSFrameRoute route;
            route.fd = i;
            std::memset(route.peer, i & 0xFF, sizeof(route.peer));
            route.channelType = i;
            helper.setTransparentRcvRoute(route);
            rcv->setCabinetScreenActMaxBri(static_cast<uint32_t>(i % 7), static_cast<uint32_t>(i));
            if (i % 100 == 0) {
                *rcv = CRcvCardSimulator();
            }
        }
    });
    std::thread reader([&] {
        while (!done) {
            for (const auto& [slot, status] : basic->getUpgrade()) {
                if (status.boardType != status.result) {
                    ++torn;
                }
                seen += static_cast<uint64_t>(slot);
            }
            basic->setClearUpgrade();
            tagSDeviceUserAccountPassword record = login->GetDeviceUserAccountPassword();
            if (std::memchr(record.account, record.account[0] == 'a' ? 'b' : 'a', 32) != nullptr ||
                std::memchr(record.password, record.password[0] == 'p' ? 'q' : 'p', 16) != nullptr) {
                ++torn;
            }
            tagSFrameRoute route = helper.getTransparentRcvRoute();
            if (route.channelType != route.fd || route.peer[15] != static_cast<uint8_t>(route.fd & 0xFF)) {
                ++torn;
            }
            seen += rcv->getCabinetScreenActMaxList().size();
        }
    });
    for (auto& w : writers) {
        w.join();
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(basic->getUpgrade().size() <= 2, true);
    basic->setClearUpgrade();
    login->SecurityDataInit();
    helper.setTransparentRcvRoute(tagSFrameRoute{});
    *rcv = CRcvCardSimulator();
}

}  // namespace

namespace {

// Back-board records change the chassis record, sensors and device-wide
// states while readers ask for positions, counts and the group's layers,
// and another thread moves and replaces those layers.
TEST(HardwareConcurrency, BackBoardRecordsAndLayerMovesWhileRead)
{
    const auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::err);
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    std::shared_ptr<COutputGroup> group = helper.currentOutputGroup();
    ASSERT_NE(group, nullptr);
    constexpr int kRounds = 300;
    std::atomic<bool> done{false};
    std::thread backWriter([&] {
        for (int round = 0; round < kRounds; ++round) {
            RecordBuilder back(622, 241, 241);
            back.u16(32, 6).u16(34, 1).u16(36, static_cast<uint16_t>(1 + round % 6)).u16(38, 2).u16(40, 7);
            back.u16(42, 8).u16(44, static_cast<uint16_t>(round % 9)).u8(65, round & 1).u32(66, 2500000 + round);
            back.u8(584, static_cast<uint8_t>(round)).u8(604, static_cast<uint8_t>(round));
            tagSBoardInfo info = back.view();
            tagSBoardHotPlug plug;
            model()->updateSubBoardSimulator(&info, plug);
        }
        done = true;
    });
    std::thread layerWriter([&] {
        for (int round = 0; !done; ++round) {
            tagSOGLayerVideo video;
            video.slot = static_cast<uint16_t>(round);
            group->SetOGLayerVideo(static_cast<uint8_t>(round % 4), video);
            group->MoveOGLayer(static_cast<uint8_t>(round % 3), static_cast<uint8_t>(1 + round % 4));
            if (round % 7 == 0) {
                group->DeleteOGLayer(255);
            }
        }
    });
    std::atomic<uint64_t> seen{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        readers.emplace_back([&] {
            do {
                seen += helper.GetBoardsIncludeInValid().size();
                seen += helper.getOutputPortCntInfo()[0] + helper.getMaxLayerCnt();
                seen += helper.getBasicData()->GetVsyncInfo().genlock.present;
                if (std::shared_ptr<CBackBoardSimulator> back = model()->getBackBoardSimulator(1)) {
                    seen += static_cast<uint64_t>(back->GetTemperatureEnv().valid);
                }
                for (const auto& layer : helper.GetLayerInfosToFpga(0)) {
                    seen += layer.video.slot;
                }
                tagSOGLayerInfoData layer;
                seen += helper.GetLayerInfoToFpga(0, 1, layer) ? 1 : 0;
            } while (!done);
        });
    }
    backWriter.join();
    layerWriter.join();
    for (auto& reader : readers) {
        reader.join();
    }
    spdlog::set_level(level);
    EXPECT_LE(group->GetOGLayersInfo().size(), 4u);
    EXPECT_GT(seen.load(), 0u);
}

}  // namespace
