// The processor-level settings on the hardware model: the name cut to its
// record and saved, the network record and its application, the beacons,
// freeze and blackout, and the test pattern with its picture thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "device/CDeviceBase.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/settings/SettingsFixture.h"
#include "storage/SavedBasicParams.h"

namespace processor_settings_test {

namespace {

using settingstest::kRaw;

// The simulator is asked for first, so the static helper is read only once the model has been
// created. The reference points into that shared model, not to a copy.
CBasicData& basic()
{
    CDeviceSimulator::getInstance();
    return *CDeviceSimulator::m_helper.getBasicData();
}

// Needs at least one output group, as front() on an empty list is undefined. A test that empties
// the list must put the groups back before calling this.
COutputGroup& firstGroup() { return *CDeviceSimulator::m_helper.m_outputGroups.front(); }

class ProcessorSettingsOnModel : public settingstest::SettingsFixture {};

}  // namespace

TEST_F(ProcessorSettingsOnModel, NameIsCutToItsRecordAnnouncedAndSaved)
{
    const std::string name(70, 'n');
    LogCapture log;
    EXPECT_TRUE(m_trans->SetPrcName(name));
    // The record is read with its full size because there is no terminator to stop at. Comparing
    // it with 64 characters also pins the size of the field.
    const tagSDeviceName stored = basic().GetDeviceName();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.name), sizeof(stored.name)), name.substr(0, 64))
        << "64 bytes, no terminator";
    // The log line carries the name as it was passed in, with its 70 characters, while the record
    // and the saved file hold 64.
    EXPECT_EQ(log.count("SetPrcName string.name " + name), 1u);
    EXPECT_EQ(log.count("CSaveParam::getInstance()->SaveParam() done"), 1u);
    EXPECT_EQ(savedBasicParams()["basicParam"]["device_name"], name.substr(0, 64));
    // A name of 70 characters can match the 64 stored ones only if the comparison ignores what was
    // cut off, so sending the same long name again counts as no change.
    EXPECT_FALSE(m_trans->SetPrcName(name)) << "unchanged";
}

TEST_F(ProcessorSettingsOnModel, NetworkIsStoredFirstOctetFirstAndAlwaysApplied)
{
    // The level is global to the process. It is put back to info straight after the two calls and
    // before the first check, so a failed assertion cannot leave debug output on for later tests.
    spdlog::set_level(spdlog::level::debug);
    LogCapture log;
    // The first octet sits in the highest byte: 0xC0A8010A is 192.168.1.10. The value does not fit
    // a positive int32_t, hence the cast from unsigned.
    const auto address = static_cast<int32_t>(0xC0A8010AU);
    const auto mask = static_cast<int32_t>(0xFFFFFF00U);
    const auto gateway = static_cast<int32_t>(0xC0A80101U);
    const bool first = m_trans->SetPrcNetwork(false, address, mask, gateway);
    const bool second = m_trans->SetPrcNetwork(false, address, mask, gateway);
    spdlog::set_level(spdlog::level::info);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "unchanged";
    const tagSNetworkSetting stored = basic().GetDeviceNetWork();
    EXPECT_EQ(stored.dhcp, 0);
    EXPECT_EQ(std::vector<uint8_t>(stored.ip, stored.ip + 4), (std::vector<uint8_t>{0xC0, 0xA8, 0x01, 0x0A}));
    EXPECT_EQ(std::vector<uint8_t>(stored.mask, stored.mask + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(stored.gateway, stored.gateway + 4), (std::vector<uint8_t>{0xC0, 0xA8, 0x01, 0x01}));
    // Two lines for two calls: the second call returns false because nothing differs, yet it still
    // goes through the step that applies the settings.
    EXPECT_EQ(log.count("static_ip:192.168.1.10"), 2u);
    EXPECT_EQ(log.count("subnet_mask:255.255.255.0"), 2u);
    EXPECT_EQ(log.count("default_gateway:192.168.1.1"), 2u);
    const auto exec = callsOf("exec");
    ASSERT_EQ(exec.size(), 2u) << "applied both times";
    for (const auto& call : exec) {
        const std::vector<std::string>& a = call.args;
        // The arguments form a flat list in which a value follows its key. Testing i + 1 against
        // the size keeps the read inside the list, also for an empty one, and a missing key yields
        // an empty text that fails the comparison.
        const auto after = [&a](const std::string& key) {
            for (size_t i = 0; i + 1 < a.size(); ++i) {
                if (a[i] == key) {
                    return a[i + 1];
                }
            }
            return std::string();
        };
        EXPECT_EQ(after("lan.ethPath"), "eth0");
        EXPECT_EQ(after("lan.mode"), "static");
        EXPECT_EQ(after("lan.static.ip"), "192.168.1.10");
        EXPECT_EQ(after("lan.static.netmask"), "255.255.255.0");
        EXPECT_EQ(after("lan.static.gateway"), "192.168.1.1");
    }
    EXPECT_TRUE(callsOf("shell").empty()) << "no shell sees the addresses";
    EXPECT_TRUE(callsOf("open").empty()) << "the parameter files are not written";
}

TEST_F(ProcessorSettingsOnModel, BeaconsFreezeBlackoutAndErrorCounters)
{
    CTunnelChassis chassis;
    EXPECT_TRUE(m_trans->SetPrcRcvsRearLedlight(true, true));
    const auto beacons = m_sent.sent();
    ASSERT_FALSE(beacons.empty());
    for (const auto& w : beacons) {
        EXPECT_EQ(settingstest::codeOf(*w), 0xCC);
        // The card's part starts 23 bytes into the payload, at byte 32 + 23 = 55 of the buffer.
        const uint8_t* card = w->data + kRaw + 23;
        EXPECT_EQ(card[0], 0x33);
        EXPECT_EQ(card[3], 0xFF) << "every card";
        EXPECT_EQ(card[4], 0xFF);
        EXPECT_EQ(card[6], 0) << "beacon off whatever the flags";
    }

    // The freeze and blackout calls act on the output group in use, so one has to be selected
    // before the rows run.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
    // The screen command goes out while a project is open.
    const SUUID project("E4F8FE5F-5188-4933-B6450699940B9F58");
    // The project is listed before it is made current, and the assertion stops the test here if
    // the selection fails, since the frames expected below depend on it.
    m_helper->getDeviceBase()->SetProjectBasicInfos({{project, SProjectBasicInfo{}}});
    ASSERT_TRUE(m_helper->getDeviceBase()->SetCurrentProjectID(project));
    // The calls are stored and run only in the loop, in table order. The "again" rows rely on the
    // row before them having set the same state. Code 0 means that no frame may go out, and
    // position 0 means that no payload byte is checked.
    const struct {
        const char* what;
        std::function<bool()> call;
        bool result;
        uint8_t code;
        size_t at;      // payload byte checked
        uint8_t value;
    } cases[] = {
        {"freeze on", [&] { return m_trans->SetPrcFreezeout(true); }, true, 0x26, 17, 1},
        {"freeze again", [&] { return m_trans->SetPrcFreezeout(true); }, false, 0, 0, 0},
        {"freeze off", [&] { return m_trans->SetPrcFreezeout(false); }, true, 0x26, 17, 0},
        {"blackout", [&] { return m_trans->SetPrcBlackout(true); }, true, 0x81, 17, 1},
        {"blackout again", [&] { return m_trans->SetPrcBlackout(true); }, false, 0, 0, 0},
        {"error counters", [&] { return m_trans->ResetTransceiverInfo(); }, true, 0x3c, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so the frames looked at below come from this call only.
        m_sent.clear();
        EXPECT_EQ(c.call(), c.result);
        const auto sent = m_sent.sent();
        if (c.code == 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_FALSE(sent.empty());
        for (const auto& w : sent) {
            EXPECT_EQ(settingstest::codeOf(*w), c.code);
        }
        if (c.at != 0) {
            // Position 17 is the byte right after the command code, which codeOf reads at position
            // 16.
            EXPECT_EQ(sent.front()->data[kRaw + c.at], c.value);
        }
    }
    // The last rows leave the screen blacked out. The group belongs to the static model that later
    // tests share, so its state is set directly here.
    firstGroup().FreezeScreen(0);
    firstGroup().EnableScreen(0);

    // No group in use: nothing changes, nothing is sent.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 200;
    m_sent.clear();
    EXPECT_FALSE(m_trans->SetPrcFreezeout(true));
    EXPECT_FALSE(m_trans->SetPrcBlackout(true));
    EXPECT_EQ(m_sent.size(), 0u);
    // The index is static too; leaving it at 200 would make later tests run without a group in
    // use.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
}

// One case for the whole series: the last call's flag, item and picture
// live for the process.
TEST_F(ProcessorSettingsOnModel, TestPatternSendsOnChangeAndPicturesOnTheirOwnThread)
{
    firstGroup().SetTestMode(0, 0);
    // Threads started on this thread: picture threads (their reporters
    // start on the picture thread), and the reporter of an import.
    std::atomic<size_t> threads{0};
    // Taken before the starter is installed, because the starter also runs on picture threads and
    // compares their ids with this one.
    const std::thread::id caller = std::this_thread::get_id();
    m_trans->setThreadStarter([&threads, caller](std::function<void()> body) {
        if (std::this_thread::get_id() == caller) {
            ++threads;
        }
        return std::thread(std::move(body));
    });
    // Counts the 0x64 and 0x62 frames since the last clear, in that order. A picture thread adds
    // frames later, so after starting one this is meaningful only once pictureSent has waited.
    const auto modes = [this] { return std::make_pair(framesOf(0x64).size(), framesOf(0x62).size()); };
    size_t series = 0;
    // A picture thread has sent its picture: the progress finished and the
    // test mode went out after it.
    const auto pictureSent = [&] {
        // Counts finished progress series over the whole test, so every transfer must advance it
        // exactly once; a skipped step would make the next wait return on an older series.
        ++series;
        // These assertions leave only the lambda. After a failure here the test goes on with its
        // next line.
        ASSERT_TRUE(m_reports.waitFinished(series));
        ASSERT_TRUE(eventwait::until([&] { return !m_trans->isProgressReporterRunning(); }));
        // Waits for exactly one frame, which works only if the caller cleared the recorder before
        // starting the picture.
        ASSERT_TRUE(eventwait::until([&] { return framesOf(0x62).size() == 1; }));
        EXPECT_EQ(framesOf(0x64).size(), 1u);
    };
    using Modes = std::pair<size_t, size_t>;

    EXPECT_TRUE(m_trans->SetPrcTestpattern(true, 1));
    // The first call returns true although it sends nothing, so the return value tells that
    // something changed and not that frames went out.
    EXPECT_EQ(modes(), Modes(0, 0)) << "the first call only records";
    // Item 1 is stored as mode 2; below, item 2 goes out as 3 in byte 30 of the payload.
    EXPECT_EQ(firstGroup().GetOGRealTimeParam().mode, 2);
    EXPECT_FALSE(m_trans->SetPrcTestpattern(true, 1));
    EXPECT_EQ(modes(), Modes(0, 0));
    EXPECT_TRUE(m_trans->SetPrcTestpattern(true, 2));
    EXPECT_EQ(modes(), Modes(1, 1)) << "the item differs";
    EXPECT_EQ(m_sent.sent().at(0)->data[kRaw + 30], 3);
    m_sent.clear();
    EXPECT_FALSE(m_trans->SetPrcTestpattern(true, 2));
    EXPECT_TRUE(m_trans->SetPrcTestpattern(false, 2));
    EXPECT_EQ(modes(), Modes(1, 1)) << "the flag differs";
    // With the flag off the stored mode is 0, whatever the item.
    EXPECT_EQ(firstGroup().GetOGRealTimeParam().mode, 0);

    // Pictures: 16, 16 again, 21, 16 start three threads.
    const struct {
        int item;
        uint8_t mode;
        bool starts;
    } pictures[] = {{16, 25, true}, {16, 25, false}, {21, 26, true}, {16, 25, true}};
    // The thread count goes 1, 1, 2, 3. Item 16 starts a thread again at the end because item 21
    // came in between.
    for (const auto& [item, mode, starts] : pictures) {
        SCOPED_TRACE(item);
        m_sent.clear();
        const size_t before = threads;
        EXPECT_EQ(m_trans->SetPrcTestpattern(true, item), starts);
        // Read right after the call, so the starter has to run before SetPrcTestpattern returns.
        EXPECT_EQ(threads, before + (starts ? 1 : 0));
        if (starts) {
            pictureSent();
            EXPECT_EQ(framesOf(0x64).at(0)->data[kRaw + 30], mode);
        } else {
            // No wait is needed: without a new thread there is nothing left that could send later.
            EXPECT_EQ(modes(), Modes(0, 0));
        }
    }

    // A picture item with the flag off stores mode 0 and still sends the
    // picture of a mode not sent last.
    m_sent.clear();
    EXPECT_TRUE(m_trans->SetPrcTestpattern(false, 21));
    // Three threads from the table and one for this call; item 21 differs from item 16, whose
    // picture went out last.
    EXPECT_EQ(threads, 4u);
    pictureSent();
    EXPECT_EQ(framesOf(0x64).at(0)->data[kRaw + 26], 0);

    // Right after one import the picture is not sent again; the commands
    // go out as the item differs.
    m_helper->getDeviceBase()->SetCanvasSize(SSize{1920, 1080});
    const std::string picture = "picture";
    ASSERT_TRUE(m_trans->ImportPicture(picture.data(), static_cast<int32_t>(picture.size()), true));
    // The import runs a progress series of its own, so the counter moves on here as well.
    ASSERT_TRUE(m_reports.waitFinished(++series));
    ASSERT_TRUE(eventwait::until([&] { return !m_trans->isProgressReporterRunning(); }));
    EXPECT_EQ(m_trans->pictureImportMark(), 1);
    m_sent.clear();
    // Read after the import because the import's reporter is started on this thread and therefore
    // counted.
    const size_t imported = threads;
    // The import mark goes from 1 to 0 here, so it holds back one picture only; a later change to
    // a picture item needs a thread again.
    EXPECT_TRUE(m_trans->SetPrcTestpattern(true, 16));
    EXPECT_EQ(m_trans->pictureImportMark(), 0) << "consumed";
    EXPECT_EQ(threads, imported) << "no picture thread";
    EXPECT_EQ(modes(), Modes(1, 1));

    // A thread that cannot start: logged, false.
    m_trans->setThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread constructor failed");
    });
    // Item 1 needs no thread and succeeds even with the failing starter. It also moves the item
    // away from 16; otherwise the next call would return false as unchanged and never try to start
    // a thread.
    EXPECT_TRUE(m_trans->SetPrcTestpattern(true, 1));
    {
        LogCapture log;
        EXPECT_FALSE(m_trans->SetPrcTestpattern(true, 16));
        EXPECT_EQ(log.count("SetPrcTestpattern: the picture thread cannot start"), 1u);
    }

    // No output group.
    auto groups = std::move(CDeviceSimulator::m_helper.m_outputGroups);
    // A moved-from container is only known to be valid, so the clear makes sure that it is empty.
    CDeviceSimulator::m_helper.m_outputGroups.clear();
    m_sent.clear();
    // EXPECT and not ASSERT, since an early return would skip handing the groups back to the
    // shared model.
    EXPECT_FALSE(m_trans->SetPrcTestpattern(true, 3));
    EXPECT_EQ(m_sent.size(), 0u);
    CDeviceSimulator::m_helper.m_outputGroups = std::move(groups);
    // Possible only now that the groups are back, because firstGroup reads the front of the list.
    firstGroup().SetTestMode(0, 0);
}

}  // namespace processor_settings_test
