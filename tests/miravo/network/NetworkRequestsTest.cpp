/*
 * Sends network, failover, view, output port and preset requests (sub frames 10, 11, 12, 16 and
 * 17) through the dispatcher and checks answers, stored values, project marks and queued
 * notifications. Builders encode a payload, send() dispatches it, and the tests read the result
 * from the shared device model. The fixture installs known ports, fibres and one 50 Hz input, and
 * attaches a push object that queues notifications without running as a thread. A derived fixture
 * adds a current project with an archive on disk for the preset tests. Rows in a table depend on
 * the rows before them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/MD5.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "device/CPresetsParam.h"
#include "device/CViewParam.h"
#include "frames/fpga/FrameRecorder.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CardCommands.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/SyncAnswer.h"
#include "storage/CMiravoAuxiliary.h"
#include "vprotocal/protobuf/ProjectOperate.Failover.pb.h"
#include "vprotocal/protobuf/ProjectOperate.Network.pb.h"
#include "vprotocal/protobuf/ProjectOperate.OutputPort.pb.h"
#include "vprotocal/protobuf/ProjectOperate.PresetsParam.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ViewParam.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace network_requests_test {

namespace fs = std::filesystem;

namespace {

// Evaluates the test home while the globals of this file are initialised, ahead of the first call
// of helper().
const auto& g_networkRequestsHome = TestHome::path();

namespace nw = ProjectOperate::Network;
namespace fo = ProjectOperate::Failover;
namespace vp = ProjectOperate::ViewParam;
namespace op = ProjectOperate::OutputPort;
namespace pp = ProjectOperate::PresetsParam;

using syncanswer::encoded;
using syncanswer::SRow;

using syncanswer::kNoAnswer;
constexpr size_t kStore = 8388608;  // 8 MiB: one byte more than the largest picture kept

// Refers to the global above before touching the singleton, so the test home is tied to each use
// of the helper.
CMiravoHelper& helper()
{
    (void)g_networkRequestsHome;
    return *CMiravoBase::getInstance()->getHelper();
}
CDeviceBase& device() { return *helper().getDeviceBase(); }

// Obtains the helper first so that the singleton is in place before the request is dispatched.
// Returns the result from the answer, or kNoAnswer for requests that have none.
int send(uint8_t sub, uint8_t grand, const std::string& payload)
{
    (void)helper();
    return syncanswer::opResult(sub, grand, 0x44, payload);
}

// The global index fills both of the last two fields. installOutputs and the lookups must build
// masks through these two functions, because a port or fibre is found by its mask.
SOutputMask portMask(int global) { return SOutputMask{1, 0x84, global, global}; }
SOutputMask fiberMask(int global) { return SOutputMask{2, 135, global, global}; }

// Ports 0 to 7, and two fibres: fibre 0 behind ports 0 and 1, fibre 1 behind
// ports 2, 3 and 4; every port ordinary with primary 7.
void installOutputs()
{
    std::vector<SOutputPort> ports;
    for (int i = 0; i < 8; ++i) {
        SOutputPort port;
        port.mask = portMask(i);
        // Port 7 serves as a recognisable starting value: when a later check still reads primary
        // 7, the request did not touch that port's primary.
        port.primaryMask = portMask(7);
        ports.push_back(port);
    }
    device().SetOutputPortInfos(ports);
    std::vector<SOutputFiber> fibers(2);
    fibers[0].mask = fiberMask(0);
    fibers[0].vecNetPorts = {portMask(0), portMask(1)};
    fibers[1].mask = fiberMask(1);
    fibers[1].vecNetPorts = {portMask(2), portMask(3), portMask(4)};
    device().SetFiberInfos(fibers);
}

// Field order: slot, board type, index among boards of the same type, signal index, signal type.
const SSignalMask kInput50{3, 17, 0, 1, 1};

// Makes this the one known input. A genlock request naming another mask finds no rate here, and
// the vsync rate then reads 60.
void installInputAt50Hz()
{
    SInputSignal input;
    input.mask = kInput50;
    input.status.dFrameRate = 50.0;
    std::vector<SInputSignal> inputs{input};
    device().SetInputSignalInfos(inputs);
}

// The frame rate is given in thousandths of a hertz, so 59940 means 59.94 Hz. The all-zero default
// mask is for sources that do not name an input.
std::string genlock(int source, int framerate, const SSignalMask& mask = SSignalMask{0, 0, 0, 0, 0})
{
    return encoded<nw::CSetGenlockSource>([&](auto& m) {
        m.set_genlock_source(source);
        m.set_slot_number(mask.slotNum);
        m.set_board_type(mask.boardType);
        m.set_same_board_index(mask.sameBoardIndex);
        m.set_signal_index(mask.sourceIndex);
        m.set_signal_type(mask.eSignalType);
        m.set_internal_framerate(framerate);
    });
}

// Offsets and colours grow with the frame index, so a frame stored in the wrong place is noticed.
// The video offset flag is true for even frames, and the frame type is 2 throughout; which of the
// two decides the stored type depends on supportImage.
std::string multiplexing(int count, bool supportImage)
{
    return encoded<nw::CSetFrameMultiplexing>([&](auto& m) {
        m.set_is_support_image(supportImage);
        for (int i = 0; i < count; ++i) {
            nw::SFrameMultiplexing* f = m.add_frame_multiplexings();
            f->set_bvideooffset(i % 2 == 0);
            f->set_offset_x(10 + i);
            f->set_offset_y(20 + i);
            f->set_red(i);
            f->set_green(100 + i);
            f->set_blue(200 + i);
            f->set_frame_type(2);
        }
    });
}

// Keeps the records in the given order and allows one port to appear twice, which the rows use to
// show that the last record wins.
std::string portBackups(const std::vector<SRkPortBackup>& records)
{
    return encoded<fo::CSetNetportBackup>([&](auto& m) {
        for (const SRkPortBackup& r : records) {
            fo::SPortBackup* b = m.add_ports_backup();
            b->set_global_port_index(r.globalIndex);
            b->set_is_backup(r.isBackup);
            b->set_primary_port_index(r.primaryIndex);
        }
    });
}

// Same record type as for ports, but the indexes here count fibres.
std::string fiberBackups(const std::vector<SRkPortBackup>& records)
{
    return encoded<fo::CSetFiberBackup>([&](auto& m) {
        for (const SRkPortBackup& r : records) {
            fo::SFiberBackup* b = m.add_fibers_backup();
            b->set_global_fiber_index(r.globalIndex);
            b->set_is_backup(r.isBackup);
            b->set_primary_fiber_index(r.primaryIndex);
        }
    });
}

// The result of the lookup is dropped, so pass a port that installOutputs created (0 to 7); for
// other indexes the returned record says nothing.
SOutputPort port(int global)
{
    SOutputPort p;
    device().GetOutputPortInfo(portMask(global), p);
    return p;
}

// Takes a list because the tests also need messages with no image and with two images, both of
// which the handler refuses.
std::string frameImage(int index, const std::vector<std::string>& images)
{
    return encoded<nw::CSetFrameImage>([&](auto& m) {
        m.set_frame_index(index);
        for (const std::string& image : images) {
            m.add_image_datas(image);
        }
    });
}

std::string backgrounds(const std::vector<std::string>& files)
{
    return encoded<vp::CImportBackground>([&](auto& m) {
        for (const std::string& file : files) {
            m.add_file_datas(file);
        }
    });
}

// Digest as text, in the form in which the helper reports its picture digests.
std::string md5(const std::string& bytes) { return MD5(bytes).toStr(); }

// Hands the table to the shared runner, which sends each row twice and compares the project mark
// for both sendings.
void runRows(const std::vector<SRow>& rows) { syncanswer::runRows(device(), rows, send); }

// The helper outlives each test while the push object belongs to the fixture, so the helper holds
// a borrowed pointer between SetUp and TearDown.
class NetworkRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ports, fibres and inputs are set again for each test, which undoes backups and colours
        // left by the previous one. Other settings, such as genlock or canvas, carry over, so a
        // test must not assume their defaults.
        installOutputs();
        installInputAt50Hz();
        helper().SetPushThread(&push);
    }
    // Detaches the push object before the fixture destroys it; otherwise the singleton would keep
    // a pointer to a dead object.
    void TearDown() override { helper().SetPushThread(nullptr); }

    // The queued notifications (the thread does not run: an empty queue is
    // not waited on).
    std::vector<SPushToHostFrame> pushed()
    {
        // Takes the frames out of the queue, so the next call returns just what was added since.
        // Some tests call it and drop the result to start from an empty queue.
        return push.pendingCount() == 0 ? std::vector<SPushToHostFrame>() : push.getPushFrames();
    }

    CActivePushToHostThread push;
};

// Value sent, value stored; in order, each row starting from what the rows
// before it left.
TEST_F(NetworkRequests, StoreTheConvertedValues)
{
    // Columns: name, sub frame, grand frame, payload, expected answer, check, project mark on the
    // first sending and, where given, on the repeat. An empty payload is a valid message with
    // default values, which is how the rows without a payload switch a setting off.
    runRows({
        {"internal 5 Hz", 10, 3, genlock(0, 5000), 1,
         [](CDeviceBase& d) {
             // 5000 is stored as 5.0 Hz for the genlock source, but the processor's vsync rate
             // does not follow it down and reads 60.0.
             EXPECT_DOUBLE_EQ(d.GetGenlockSource().frameRate, 5.0);
             EXPECT_EQ(d.GetProcessorVsyncFrameRate(), 60.0);
         },
         true},
        {"input at 50 Hz", 10, 3, genlock(2, 30000, kInput50), 1,
         [](CDeviceBase& d) {
             // With source 2 the vsync rate comes from the named input, here 50.0. The sent 30000
             // is still stored as 30.0 but does not drive vsync. The next row names slot 9, which
             // is not installed, and the vsync rate falls back to 60.0.
             EXPECT_EQ(d.GetGenlockSource().source, 2);
             EXPECT_EQ(d.GetGenlockSource().signal, kInput50);
             EXPECT_DOUBLE_EQ(d.GetGenlockSource().frameRate, 30.0);
             EXPECT_EQ(d.GetProcessorVsyncFrameRate(), 50.0);
         },
         true},
        {"unknown input", 10, 3, genlock(2, 30000, SSignalMask{9, 17, 0, 1, 1}), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetProcessorVsyncFrameRate(), 60.0); }, true},
        {"59.94 Hz", 10, 3, genlock(1, 59940), 1,
         [](CDeviceBase& d) {
             // The vsync rate passes through float: 59.94 widened back to double is
             // 59.939998626708984, hence the exact comparison. The genlock record itself keeps the
             // double 59.94.
             EXPECT_EQ(d.GetProcessorVsyncFrameRate(), 59.939998626708984);
             EXPECT_DOUBLE_EQ(d.GetGenlockSource().frameRate, 59.94);
         },
         true},
        {"phase offset", 10, 4,
         encoded<nw::CSetPhaseOffset>([](auto& m) {
             // Scales differ by field: degrees are sent in millionths (90000000 is 90.0) and
             // percent in hundred-thousandths (5000000 is 50.0). Rows and pixels are plain numbers
             // and may be negative.
             m.set_phase_offset(1);
             m.set_degree(90000000);
             m.set_percent(5000000);
             m.set_rows(-3);
             m.set_pixels(7);
         }),
         1,
         [](CDeviceBase& d) {
             const SPhaseOffset p = d.GetPhaseOffset();
             EXPECT_EQ(p.offset, 1);
             EXPECT_EQ(p.angleDegree, 90.0);
             EXPECT_EQ(p.fractionPercent, 50.0);
             EXPECT_EQ(p.absoluteRows, -3);
             EXPECT_EQ(p.absolutePixels, 7);
         },
         true},
        {"shutter sync, camera rate 0", 10, 7,
         encoded<nw::CSetShuttersync>([](auto& m) {
             // Speed, angle and custom rate are sent in thousandths: 16667 becomes 16.667, 180000
             // becomes 180.0 and 23976 becomes 23.976. Sensor type and readout time are stored
             // unscaled. The camera frame rate is left out on purpose and reads 0.
             m.set_shutter_mode(1);
             m.set_shutter_position(1);
             m.set_shutter_speed(16667);
             m.set_shutter_angle(180000);
             m.set_custom_frame_rate(23976);
             m.mutable_sensor_info()->set_sersor_type(4);
             m.mutable_sensor_info()->set_readout_time(12500);
         }),
         1,
         [](CDeviceBase& d) {
             const SShuttersync s = d.GetShuttersync();
             EXPECT_EQ(s.eMode, 1);
             EXPECT_EQ(s.eShutterPos, 1);
             EXPECT_FALSE(s.bPrioritiseRefreshRate);
             EXPECT_DOUBLE_EQ(s.dShutterSpeed, 16.667);
             EXPECT_DOUBLE_EQ(s.dShutterAngle, 180.0);
             // The stored flag is derived from the camera frame rate: 0 gives false here, and
             // 25000 gives true in the next row.
             EXPECT_FALSE(s.bCameraFrameRateMatchGenlock);
             EXPECT_DOUBLE_EQ(s.dCameraFrameRateCustom, 23.976);
             EXPECT_EQ(s.SensorType, 4);
             EXPECT_EQ(s.ReadoutTime, 12500);
         },
         true},
        {"shutter sync, camera rate 25000, no sensor", 10, 7,
         encoded<nw::CSetShuttersync>([](auto& m) { m.set_camera_frame_rate(25000); }), 1,
         [](CDeviceBase& d) {
             const SShuttersync s = d.GetShuttersync();
             EXPECT_TRUE(s.bCameraFrameRateMatchGenlock);
             // The row before stored 4 and 12500. A message without sensor information puts both
             // back to 0, so the request replaces the record instead of merging into it.
             EXPECT_EQ(s.SensorType, 0);
             EXPECT_EQ(s.ReadoutTime, 0);
         },
         true},
        {"three multiplexing frames", 10, 6, multiplexing(3, false), 1,
         [](CDeviceBase& d) {
             // Without image support the stored type follows the video offset flag and ignores the
             // frame type 2 in the message: true gives 0, false gives 1. Frame 1, for example,
             // becomes type 1, offsets 11 and 21 and colour 1, 101, 201. Slots from 3 on must
             // equal a default item.
             const SFrameMultiplexing f = d.GetFrameMultiplexing();
             for (size_t i = 0; i < f.items.size(); ++i) {
                 SCOPED_TRACE(i);
                 const int n = static_cast<int>(i);
                 const SFrameMultiplexingItem expected =
                     i < 3 ? SFrameMultiplexingItem{n % 2 == 0 ? 0 : 1, 10 + n, 20 + n, SColor{n, 100 + n, 200 + n, 255}}
                           : SFrameMultiplexingItem{};
                 EXPECT_EQ(f.items[i], expected);
                 // The builder sends no alpha; 255 is expected in the filled slots and in the
                 // unused ones.
                 EXPECT_EQ(f.items[i].color.alpha, 255);
             }
         },
         true},
        {"frame types from the message", 10, 6, multiplexing(10, true), 1,
         [](CDeviceBase& d) {
             // With image support the type is taken from the message, so all ten slots read 2. The
             // next row sends eleven frames, is answered 0 and must leave these values standing.
             // The one after sends none, which succeeds and puts the whole record back to its
             // default.
             for (const SFrameMultiplexingItem& item : d.GetFrameMultiplexing().items) {
                 EXPECT_EQ(item.eFrameType, 2);
             }
         },
         true},
        {"eleven frames store nothing", 10, 6, multiplexing(11, false), 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFrameMultiplexing().items[9].eFrameType, 2); }, false},
        {"no frames with support image", 10, 6, multiplexing(0, true), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFrameMultiplexing(), SFrameMultiplexing()); }, true},
        {"bit depth", 10, 1, encoded<nw::CSetVideoNetworkBitDepth>([](auto& m) { m.set_bit_depth(2); }), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetVideoNetworkBitDepth(), ENetworkBitDepth_12Bit); }, true},
        {"video delay", 10, 2, encoded<nw::CSetAdditionalVideoDelay>([](auto& m) { m.set_video_delay(4); }), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetAdditionalVideoDelay(), 4); }, true},
        {"frame rate multiplication", 10, 5,
         encoded<nw::CSetFramerateMulti>([](auto& m) {
             // Three different numbers, so that two exchanged fields cannot cancel out in the
             // check.
             m.set_framemulti_mode(3);
             m.set_frequency_multi(2);
             m.set_framerate_multi(4);
         }),
         1,
         [](CDeviceBase& d) {
             const SFrameMultiInfo f = d.GetFramerateMultiplication();
             EXPECT_EQ(f.FramerateMultiMode, 3);
             EXPECT_EQ(f.FrequencyMultiplication, 2);
             EXPECT_EQ(f.FramerateMultiplication, 4);
         },
         true},
        {"genlock frame multiple", 10, 8, encoded<nw::CSetGenLockFrameMulti>([](auto& m) { m.set_gelockframe_multi(3); }),
         1, [](CDeviceBase& d) { EXPECT_EQ(d.GetGenLockFrameMulti(), 3); }, true},
        {"low latency", 10, 9, encoded<nw::CSetLowLatency>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetLowLatency()); }, true},
        {"virtual pixels", 10, 10,
         encoded<nw::CSetVirtualPixels>([](auto& m) {
             m.set_virtual_mode(2);
             m.set_routing(1);
             m.set_row_offset(1);
             m.set_col_offset(0);
         }),
         1,
         [](CDeviceBase& d) {
             const SVirtualPixels v = d.GetVirtualPixels();
             EXPECT_EQ(v.eMode, 2);
             EXPECT_EQ(v.eRouting, 1);
             EXPECT_EQ(v.eRow, 1);
             EXPECT_EQ(v.eCol, 0);
         },
         true},
        {"failover role", 11, 1, encoded<fo::CSetFailOverRole>([](auto& m) { m.set_role(2); }), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFailOverRole(), 2); }, true},
        {"failover behaviour 9", 11, 2, encoded<fo::CSetFailOverBehavior>([](auto& m) { m.set_behavior(9); }), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFailOverBehavior(), 9); }, true},
        {"vsync switch forbidden", 11, 4, encoded<fo::CSetForbiddenVSyncSwitch>([](auto& m) { m.set_is_forbidden(true); }),
         1, [](CDeviceBase& d) { EXPECT_TRUE(d.GetForbiddenVSyncSwitch()); }, true},
        {"port 3 backup then ordinary", 11, 3, portBackups({{3, true, 0}, {3, false, 5}}), 1,
         [](CDeviceBase&) {
             // Both records are applied in order and the second decides: port 3 ends as an
             // ordinary port. Its primary is 5, since the primary index is stored even when the
             // port is not a backup.
             EXPECT_FALSE(port(3).bBackup);
             EXPECT_EQ(port(3).primaryMask, portMask(5));
         },
         true,
         // The first record changes the port again, the second back.
         true},
        {"port 5 backup of 4, port 80 unknown", 11, 3, portBackups({{80, true, 1}, {5, true, 4}}), 1,
         [](CDeviceBase&) {
             // Port 80 does not exist and is skipped; the record after it is still applied and the
             // answer stays 1. Ports not named keep primary 7. In the next row an index of 0 means
             // port 0 itself, not the absence of a primary.
             EXPECT_TRUE(port(5).bBackup);
             EXPECT_EQ(port(5).primaryMask, portMask(4));
             for (int i : {0, 1, 2, 4, 6}) {
                 EXPECT_FALSE(port(i).bBackup) << i;
                 EXPECT_EQ(port(i).primaryMask, portMask(7)) << i;
             }
         },
         true},
        {"no primary names port 0", 11, 3, portBackups({{6, false, 0}}), 1,
         [](CDeviceBase&) { EXPECT_EQ(port(6).primaryMask, portMask(0)); }, true},
        {"fibre 1 backup of fibre 0", 11, 5, fiberBackups({{1, true, 0}}), 1,
         [](CDeviceBase& d) {
             // Making a fibre a backup also changes its ports, paired by position: port 2 gets
             // primary 0 and port 3 gets primary 1.
             EXPECT_TRUE(d.GetFiberBackup(fiberMask(1)));
             EXPECT_EQ(d.GetFiberBackupPrimaryMask(fiberMask(1)), fiberMask(0));
             EXPECT_TRUE(port(2).bBackup);
             EXPECT_EQ(port(2).primaryMask, portMask(0));
             EXPECT_TRUE(port(3).bBackup);
             EXPECT_EQ(port(3).primaryMask, portMask(1));
             // Beyond fibre 0's two ports: a backup, its primary kept.
             EXPECT_TRUE(port(4).bBackup);
             // Port 4 is the third port of fibre 1, and fibre 0 has no third port to pair it with,
             // so the 7 from installOutputs remains.
             EXPECT_EQ(port(4).primaryMask, portMask(7));
             EXPECT_FALSE(port(0).bBackup);
         },
         true},
        {"fibre 1 ordinary", 11, 5, fiberBackups({{1, false, 0}}), 1,
         [](CDeviceBase& d) {
             // Going back to ordinary clears the backup flag on the fibre and its ports. The
             // fibre's primary mask turns into the empty mask with index -1, while port 2 keeps
             // the primary 0 it was given before, so a primary alone does not mean that a port is
             // a backup.
             EXPECT_FALSE(d.GetFiberBackup(fiberMask(1)));
             EXPECT_EQ(d.GetFiberBackupPrimaryMask(fiberMask(1)), (SOutputMask{0, 0, 0, -1}));
             EXPECT_FALSE(port(2).bBackup);
             EXPECT_EQ(port(2).primaryMask, portMask(0));
         },
         true},
        {"unknown fibre", 11, 5, fiberBackups({{9, true, 0}}), 1,
         [](CDeviceBase& d) { EXPECT_FALSE(d.GetFiberBackup(fiberMask(1))); }, false},
        {"canvas, frame rate not read", 12, 1,
         encoded<vp::CSetCanvasSizeFramerate>([](auto& m) {
             // The negative height is stored unchanged; this request does no range check on the
             // size.
             m.set_select_item(4);
             m.set_width(3840);
             m.set_height(-2160);
             m.set_framerate(60);
         }),
         1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetCanvasSelectItem(), 4);
             EXPECT_EQ(d.GetCanvasSize(), (SSize{3840, -2160}));
         },
         true},
        {"background zoom 15", 12, 2,
         encoded<vp::CSetBackgroundConfig>([](auto& m) {
             // The zoom is sent in tenths: 15 becomes 1.5. Offsets are plain signed numbers.
             m.set_is_visible(true);
             m.set_zoom_ratio(15);
             m.set_offset_x(-4);
             m.set_offset_y(9);
         }),
         1,
         [](CDeviceBase& d) {
             const SBackgroundData b = d.GetBackgroundInfo();
             EXPECT_TRUE(b.bShow);
             // Configuring the background does not need a picture; the flag stays false because
             // the request brings no file.
             EXPECT_FALSE(b.bExistFile);
             EXPECT_DOUBLE_EQ(b.dZoomRatio, 1.5);
             EXPECT_EQ(b.offsetX, -4);
             EXPECT_EQ(b.offsetY, 9);
         },
         true},
        {"grid", 12, 5,
         encoded<vp::CSetGridInfo>([](auto& m) {
             // Grid values are stored unscaled. The request is not answered, so the check on the
             // model and the project mark carry this row.
             m.set_red(1);
             m.set_green(2);
             m.set_blue(3);
             m.set_spacing(32);
             m.set_alpha(128);
         }),
         kNoAnswer,
         [](CDeviceBase& d) {
             const SGridData g = d.GetGridInfo();
             EXPECT_EQ(g.drawColorR, 1u);
             EXPECT_EQ(g.drawColorG, 2u);
             EXPECT_EQ(g.drawColorB, 3u);
             EXPECT_EQ(g.iSpacing, 32u);
             EXPECT_EQ(g.drawColorA, 128u);
         },
         true},
        {"HDR on", 12, 6, encoded<vp::CSetHDREnable>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetHDREnable()); }, true},
        {"HDR off, an empty payload", 12, 6, "", 1, [](CDeviceBase& d) { EXPECT_FALSE(d.GetHDREnable()); }, true},
        {"canvas editing off, an empty payload", 12, 7, "", 1,
         [](CDeviceBase& d) { EXPECT_FALSE(d.GetCanvasEditEnable()); }, true},
        {"group names shown", 12, 8, encoded<vp::CSetShowGroupName>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetShowGroupName()); }, true},
        {"view scaling 1500", 12, 9,
         encoded<vp::CSetViewScalingOffset>([](auto& m) {
             // Scaling is sent in thousandths: 1500 becomes 1.5.
             m.set_scaling(1500);
             m.set_offset_x(5);
             m.set_offset_y(6);
         }),
         kNoAnswer,
         [](CDeviceBase& d) {
             EXPECT_DOUBLE_EQ(d.GetViewScaling(), 1.5);
             EXPECT_EQ(d.GetViewStartPos(), (SPoint{5, 6}));
         },
         true},
        {"view scaling 0", 12, 9, encoded<vp::CSetViewScalingOffset>([](auto& m) { m.set_offset_x(5); }), kNoAnswer,
         [](CDeviceBase& d) {
             // A scaling of 0 is stored as 0.5, as is -5 in the next row, so neither a zero nor a
             // negative factor reaches the view. The offset y left out of this message overwrites
             // the earlier 6 with 0.
             EXPECT_DOUBLE_EQ(d.GetViewScaling(), 0.5);
             EXPECT_EQ(d.GetViewStartPos(), (SPoint{5, 0}));
         },
         true},
        {"view scaling -5", 12, 9, encoded<vp::CSetViewScalingOffset>([](auto& m) { m.set_scaling(-5); }), kNoAnswer,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetViewScaling(), 0.5); }, true},
        {"port colour", 16, 1,
         encoded<op::CSetNetworkPortColor>([](auto& m) {
             // Alpha comes from the message here, 40, and the request is not answered.
             m.set_global_port_index(2);
             m.set_red(10);
             m.set_green(20);
             m.set_blue(30);
             m.set_alpha(40);
         }),
         kNoAnswer, [](CDeviceBase&) { EXPECT_EQ(port(2).color, (SColor{10, 20, 30, 40})); }, true},
        {"colour of an unknown port", 16, 1,
         encoded<op::CSetNetworkPortColor>([](auto& m) {
             // Port 80 is unknown: nothing is marked, and port 2 keeps the colour from the row
             // before. The closing rows use grand frames without a handler. Their payloads are
             // well-formed messages of other requests, and they must be answered 0 and leave the
             // stored values alone.
             m.set_global_port_index(80);
             m.set_red(1);
         }),
         kNoAnswer, [](CDeviceBase&) { EXPECT_EQ(port(2).color, (SColor{10, 20, 30, 40})); }, false},
        {"no handler under sub frame 10", 10, 13, encoded<nw::CSetLowLatency>([](auto& m) { m.set_is_enable(true); }), 0,
         nullptr, false},
        {"no handler under sub frame 11", 11, 6, encoded<fo::CSetFailOverRole>([](auto& m) { m.set_role(1); }), 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFailOverRole(), 2); }, false},
        {"no handler under sub frame 12", 12, 10, encoded<vp::CSetHDREnable>([](auto& m) { m.set_is_enable(true); }), 0,
         [](CDeviceBase& d) { EXPECT_FALSE(d.GetHDREnable()); }, false},
        {"grand 0 under sub frame 12", 12, 0, encoded<vp::CSetHDREnable>([](auto& m) { m.set_is_enable(true); }), 0,
         nullptr, false},
        {"no handler under sub frame 16", 16, 3, encoded<op::CSetNetworkPortOrder>([](auto& m) { m.set_enable(true); }),
         0, nullptr, false},
        {"no handler under sub frame 17", 17, 5, encoded<pp::CLoadPreset>([](auto& m) { m.set_preset_index(1); }), 0,
         nullptr, false},
    });
}

// Sends one filled message and two sparse ones, to show both where each field ends up and what
// absent parts turn into.
TEST_F(NetworkRequests, ThreeDRecordsAreBuiltFieldByField)
{
    const std::string request = encoded<nw::CSet3DInfo>([](auto& m) {
        m.set_type_3d(0);
        nw::CSigle3D* s = m.mutable_sigle_3d();
        // The two inputs differ in slot, board index and source format, so an exchanged pair would
        // be seen in the checks.
        for (int i = 0; i < 2; ++i) {
            nw::C3DInputInfo* input = s->add_inputs();
            input->mutable_input_mask()->set_slot_number(3 + i);
            input->mutable_input_mask()->set_board_type(17);
            input->mutable_input_mask()->set_same_board_index(i);
            input->mutable_input_mask()->set_signal_index(2);
            input->mutable_input_mask()->set_signal_type(1);
            input->set_source_format(i);
        }
        // An entry without a mask is not dropped; it counts as the third input.
        s->add_inputs()->set_source_format(5);  // no input mask: all zero
        s->set_is_left_priority(false);
        s->set_ms_delay(1);
        s->set_us_delay(2);
        s->set_ns_delay(3);
        nw::CDouble3D* d = m.mutable_double_3d();
        // Each eye mask gets just one field, and a different one per eye, so a mask copied to the
        // wrong eye shows up.
        d->mutable_right_eye1()->set_slot_number(7);
        d->set_source_format1(1);
        d->mutable_left_eye2()->set_signal_index(4);
        d->mutable_right_eye2()->set_board_type(21);
        d->set_source_format2(2);
        // One more priority than the record has room for. The first four are stored as P0 to P3,
        // and the trailing 9 is ignored without refusing the request.
        for (int p : {3, 2, 1, 0, 9}) {
            d->add_eye_priority(p);
        }
        d->set_ms_delay(4);
        d->set_us_delay(5);
        d->set_ns_delay(6);
    });
    EXPECT_EQ(send(10, 11, request), 1);
    const S3DInfo info = device().Get3DInfo();
    EXPECT_EQ(info.eType, 0);
    // Stops the test here if the count is wrong, since the lines below index the list.
    ASSERT_EQ(info.Single.Inputs.size(), 3u);
    EXPECT_EQ(info.Single.Inputs[0].signal, (SSignalMask{3, 17, 0, 2, 1}));
    EXPECT_EQ(info.Single.Inputs[1].signal.sameBoardIndex, 1);
    EXPECT_EQ(info.Single.Inputs[1].signal.slotNum, 4);
    EXPECT_EQ(info.Single.Inputs[1].eSourceFormat, 1);
    EXPECT_EQ(info.Single.Inputs[2].signal.eSignalType, 0);
    EXPECT_EQ(info.Single.Inputs[2].eSourceFormat, 5);
    EXPECT_FALSE(info.Single.bLeftPriority);
    EXPECT_EQ((std::vector<int>{info.Single.iMsDelay, info.Single.iUsDelay, info.Single.iNsDelay}),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(info.Double.RightEye1.slotNum, 7);
    EXPECT_EQ(info.Double.iSourceFormat1, 1);
    EXPECT_EQ(info.Double.LeftEye2.sourceIndex, 4);
    EXPECT_EQ(info.Double.RightEye2.boardType, 21);
    EXPECT_EQ(info.Double.iSourceFormat2, 2);
    const SEyePriority& p = info.Double.EyePriority;
    EXPECT_EQ((std::vector<int>{p.P0, p.P1, p.P2, p.P3}), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ((std::vector<int>{info.Double.iMsDelay, info.Double.iUsDelay, info.Double.iNsDelay}),
              (std::vector<int>{4, 5, 6}));

    // Without the two-input record: its keys and eye priorities all read 0.
    EXPECT_EQ(send(10, 11, encoded<nw::CSet3DInfo>([](auto& m) { m.set_type_3d(1); })), 1);
    // The request replaces the whole record: the three inputs and the priorities stored above are
    // gone, although this message mentions neither.
    const S3DInfo bare = device().Get3DInfo();
    EXPECT_EQ(bare.eType, 1);
    EXPECT_TRUE(bare.Single.Inputs.empty());
    EXPECT_EQ(bare.Double.RightEye1, (SSignalMask{0, 0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{bare.Double.EyePriority.P0, bare.Double.EyePriority.P1, bare.Double.EyePriority.P2,
                                bare.Double.EyePriority.P3}),
              (std::vector<int>{0, 0, 0, 0}));
    // Two priorities only: the other two read 0.
    EXPECT_EQ(send(10, 11, encoded<nw::CSet3DInfo>([](auto& m) {
                  m.mutable_double_3d()->add_eye_priority(2);
                  m.mutable_double_3d()->add_eye_priority(3);
              })),
              1);
    const SEyePriority two = device().Get3DInfo().Double.EyePriority;
    EXPECT_EQ((std::vector<int>{two.P0, two.P1, two.P2, two.P3}), (std::vector<int>{2, 3, 0, 0}));
}

// The notifications are queued before the answer leaves the dispatcher.
TEST_F(NetworkRequests, GenlockChangesAreNotifiedOnce)
{
    // Brings the genlock to a known state, internal at 60 Hz, and the bare pushed() then discards
    // whatever this queued. The cases below count from there.
    ASSERT_EQ(send(10, 3, genlock(0, 60000)), 1);
    pushed();
    struct SCase {
        const char* name;
        std::string payload;
        // Expected notifications: current source (internal rate), vsync rate.
        std::vector<std::pair<uint32_t, int>> notes;
    };
    // Each case is a change against the one before it. A source note follows a new source or
    // internal rate, a vsync note follows a new vsync rate, and the source note comes first. With
    // another board index, source and rate stay the same but the input is unknown, so vsync goes
    // from 50 to 60 and one note results. At 5 Hz vsync stays at 60, so just the source is
    // reported.
    const std::vector<SCase> cases = {
        {"source 1 at 50 Hz", genlock(1, 50000), {{0x010209, 50000}, {0x010207, 50000}}},
        {"the same again", genlock(1, 50000), {}},
        {"59.94 Hz", genlock(1, 59940), {{0x010209, 59940}, {0x010207, 59940}}},
        {"input at 50 Hz", genlock(2, 59940, kInput50), {{0x010209, 59940}, {0x010207, 50000}}},
        {"other board index, same source", genlock(2, 59940, SSignalMask{3, 17, 1, 1, 1}), {{0x010207, 60000}}},
        {"5 Hz internal", genlock(0, 5000), {{0x010209, 5000}}},
        {"negative internal rate", genlock(0, -1), {{0x010209, -1}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(10, 3, c.payload), 1);
        // Counted before pushed() empties the queue.
        EXPECT_EQ(push.pendingCount(), c.notes.size());
        const std::vector<SPushToHostFrame> frames = pushed();
        // Must stop the test on a mismatch, because the loop below indexes both lists in step.
        ASSERT_EQ(frames.size(), c.notes.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].id, c.notes[i].first);
            if (frames[i].id == 0x010209) {
                ResponseFrame::CPrcCurGenlockSource m;
                ASSERT_TRUE(m.ParseFromArray(frames[i].data.data(), static_cast<int>(frames[i].data.size())));
                // The message is compared with the device's present state, which is possible
                // because nothing changes the source between the request and this check.
                const SGenlockSource current = device().GetCurGenlockSource();
                EXPECT_EQ(m.genlock_source(), current.source);
                EXPECT_EQ(m.slot_number(), current.signal.slotNum);
                EXPECT_EQ(m.same_board_index(), current.signal.sameBoardIndex);
                EXPECT_EQ(m.internal_framerate(), c.notes[i].second);
            } else {
                ResponseFrame::CPrcVsyncFrameRate m;
                ASSERT_TRUE(m.ParseFromArray(frames[i].data.data(), static_cast<int>(frames[i].data.size())));
                EXPECT_EQ(m.vsync_frame_rate(), c.notes[i].second);
            }
        }
    }
}

// Checks the number of elements and the size limit for frame images and the background picture.
// Answer 0 goes with a wrong number of elements; a bad index or an oversized picture is answered 1
// but not stored.
TEST_F(NetworkRequests, PicturesTakeExactlyOneElementUnderEightMebibytes)
{
    const std::string small = "0123456789";
    EXPECT_EQ(send(10, 12, frameImage(3, {small})), 1);
    // Digest and stored bytes are checked separately, as the helper and the device each report
    // their own.
    EXPECT_EQ(helper().GetFrameImageMd5().at(3), md5(small));
    EXPECT_EQ(device().GetFrameImageBuff(3), small);
    for (const auto& [name, payload] : std::vector<std::pair<std::string, std::string>>{
             {"two images", frameImage(3, {"ab", "cd"})},
             {"no image", frameImage(3, {})},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(send(10, 12, payload), 0);
        // The refused message must leave the picture stored in slot 3 untouched.
        EXPECT_EQ(helper().GetFrameImageMd5().at(3), md5(small));
    }
    // Refused by the device model, still handed on: answered 1.
    const std::vector<std::string> before = helper().GetFrameImageMd5();
    EXPECT_EQ(send(10, 12, frameImage(10, {"x"})), 1);
    EXPECT_EQ(send(10, 12, frameImage(-1, {"x"})), 1);
    EXPECT_EQ(send(10, 12, frameImage(4, {std::string(kStore, 'b')})), 1);
    EXPECT_EQ(helper().GetFrameImageMd5(), before);
    // 8388607 bytes, the largest size that is kept; one byte more was refused above.
    const std::string largest(kStore - 1, 'L');
    EXPECT_EQ(send(10, 12, frameImage(4, {largest})), 1);
    EXPECT_EQ(helper().GetFrameImageMd5().at(4), md5(largest));
    // A shorter image after a longer one: the digest covers its own bytes.
    EXPECT_EQ(send(10, 12, frameImage(4, {"short"})), 1);
    EXPECT_EQ(helper().GetFrameImageMd5().at(4), md5("short"));

    // The length 16 is given explicitly because the bytes contain zeros, at which a C string would
    // end.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    EXPECT_EQ(send(12, 3, backgrounds({png})), 1);
    EXPECT_EQ(helper().GetBkImageMd5(), md5(png));
    EXPECT_EQ(send(12, 3, backgrounds({"a", "b"})), 0);
    EXPECT_EQ(send(12, 3, backgrounds({})), 0);
    // The oversized picture is answered 1, yet digest and length below still belong to the picture
    // imported before.
    EXPECT_EQ(send(12, 3, backgrounds({std::string(kStore, 'c')})), 1);
    EXPECT_EQ(helper().GetBkImageMd5(), md5(png));
    EXPECT_EQ(device().GetBackgroundPicLength(), png.size());
    // Clearing takes any payload and leaves no picture.
    EXPECT_EQ(send(12, 4, encoded<vp::CClearBackground>([](auto& m) { m.add_reserve(1); })), 1);
    EXPECT_EQ(device().GetBackgroundPicLength(), 0u);
    EXPECT_EQ(helper().GetBkImageMd5(), md5(""));
}

TEST_F(NetworkRequests, PortOrderGoesToTheTranslatorUnanswered)
{
    // One net-port board (no back board: flat numbers are device ports).
    constexpr uint8_t kSlot = 6;
    // The simulator is shared by the whole process, so the board created here has to be removed
    // again at the end of the test.
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    // The pointer is borrowed from the simulator and must not be used after the deletion loop
    // below.
    auto* board = dynamic_cast<COutputBoardSimulator*>(
        model->createSubBoardSimulator(kSlot, 131, EBoardSet_VideoOutputBoard, 1).get());
    ASSERT_NE(board, nullptr);
    for (uint8_t i = 0; i < 8; ++i) {
        board->createOutputPortSimulator(129, i, 0xFF, 0);
    }
    // Puts one cabinet on port 3, so that the order request for this port has a receiver to
    // address.
    SCabinetInfo cabinet;
    cabinet.id.data1 = 0x6502;
    cabinet.iPortIndex = 3;
    ASSERT_TRUE(device().AddNewCabinet(cabinet));
    // The slot as it appears in the sent frames is asked from the board instead of being assumed
    // equal to kSlot.
    const std::string slot = std::to_string(board->GetSlotToFPGA());
    // Has to exist before the first request, since the comparison below expects the frames of
    // both.
    FrameRecorder recorder;
    // Index -1 addresses all ports: the order display is switched off everywhere and then on
    // everywhere.
    EXPECT_EQ(send(16, 2, encoded<op::CSetNetworkPortOrder>([](auto& m) {
                  m.set_global_port_index(-1);
                  m.set_enable(true);
              })),
              kNoAnswer);
    // Enable is left out and reads false, so after the common switch-off port 3 receives a 0 of
    // its own.
    EXPECT_EQ(send(16, 2, encoded<op::CSetNetworkPortOrder>([](auto& m) { m.set_global_port_index(3); })), kNoAnswer);
    // slot/board type/port/card/value: all off, all on; all off, port 3 off.
    EXPECT_EQ(cardcommands::switches(recorder.sent(), 1),
              (std::vector<std::string>{"65535/131/65535/65535/0", "65535/131/65535/65535/1",
                                        "65535/131/65535/65535/0", slot + "/131/3/65535/0"}));
    device().DeleteAllCabinet(false);
    LogCapture log;
    // Called on the helper because the request has no answer: the false result for a port without
    // a receiver can be seen just here and in the log.
    EXPECT_FALSE(helper().SetNetworkPortOrder(5, true)) << "no cabinet and no card on port 5";
    EXPECT_EQ(log.count("GetReceiverInfo failed"), 1u);
    // Repeats until the simulator returns 0, so that no board from this slot remains for later
    // tests.
    while (model->DeleteSubBoardSimulator(kSlot, 0xFE) != 0) {
    }
}

// Adds a current project and its archive file, because loading a preset pushes that archive to the
// host.
class PresetRequests : public NetworkRequests {
protected:
    void SetUp() override
    {
        // The base part comes first: it attaches the push object that later receives the load
        // notifications.
        NetworkRequests::SetUp();
        SProjectBasicInfo info;
        info.project_id = SUUID(kProject);
        info.project_name = "presets";
        // The project has to be known to the device before it can be made the current one on the
        // next line.
        device().SetProjectBasicInfos({{info.project_id, info}});
        ASSERT_TRUE(device().SetCurrentProjectID(info.project_id));
        archive = helper().GetMiravoAuxiliary()->GetProjectDirPath(helper().GetPrcUUID(), kProject, false);
        fs::create_directories(fs::path(archive).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads a preset. Binary mode keeps the control characters unchanged.
        std::ofstream(archive, std::ios::binary) << kArchive;
    }
    void TearDown() override
    {
        // A test may have removed the file already; fs::remove then just returns false. The null
        // project id afterwards keeps later tests from finding a current project, and the base
        // part detaches the push object last.
        fs::remove(archive);
        device().SetCurrentProjectID(GetNULL_UUID());
        NetworkRequests::TearDown();
    }

    // The archives that preset-load notifications carried.
    std::vector<std::string> loadNotes()
    {
        // Empties the queue as a side effect. It expects load notifications and nothing else, so a
        // test has to take out other kinds before calling it.
        std::vector<std::string> archives;
        for (const SPushToHostFrame& frame : pushed()) {
            EXPECT_EQ(frame.id, 0x010801u);
            ResponseFrame::CPresetLoad m;
            EXPECT_TRUE(m.ParseFromArray(frame.data.data(), static_cast<int>(frame.data.size())));
            EXPECT_EQ(m.project_file_info_size(), 1);
            for (const std::string& file : m.project_file_info()) {
                archives.push_back(file);
            }
        }
        return archives;
    }

    static constexpr const char* kProject = "0123ABCD-0000-1111-2222333344445555";
    // 18 bytes with a zero in the middle. The explicit length keeps what follows the zero, so a
    // push that cut the file at that point would be detected.
    const std::string kArchive = std::string("PK\3\4 project\0bytes", 18);
    std::string archive;
};

TEST_F(PresetRequests, StoreNameCancelAndLoad)
{
    // Sets the video mask and leaves the position and dynamic colour masks out, so the check sees
    // both set and unset flags.
    const auto config = [](int index, const std::string& name, bool colour) {
        return encoded<pp::CSetPresetConfig>([&](auto& m) {
            m.set_preset_index(index);
            m.set_preset_name(name);
            m.set_color_mask(colour);
            m.set_video_mask(true);
        });
    };
    const auto name = [](int index, const std::string& text) {
        return encoded<pp::CSetPresetName>([&](auto& m) {
            m.set_preset_index(index);
            m.set_preset_name(text);
        });
    };
    const auto load = [](int index) { return encoded<pp::CLoadPreset>([&](auto& m) { m.set_preset_index(index); }); };
    runRows({
        {"store 3", 17, 3, config(3, "Stage", true), 1,
         [](CDeviceBase& d) {
             // A stored slot becomes valid, and the two masks missing from the message read false.
             const SPresetConfig c = d.GetPresetConfig(3);
             EXPECT_TRUE(c.bValid);
             EXPECT_TRUE(c.bColorMask);
             EXPECT_FALSE(c.bPositionMask);
             EXPECT_TRUE(c.bVideoMask);
             EXPECT_FALSE(c.bDynamicColorMask);
             EXPECT_EQ(c.sName, "Stage");
         },
         // Each store takes a new snapshot of the settings.
         true, true},
        {"name empty slot 7", 17, 2, name(7, "Later"), 1,
         [](CDeviceBase& d) {
             // Naming an empty slot stores the text but does not make the slot valid; a store is
             // needed for that.
             EXPECT_EQ(d.GetPresetConfig(7).sName, "Later");
             EXPECT_FALSE(d.GetPresetValid(7));
         },
         true},
        {"store 7 without a name", 17, 3, config(7, "", false), 1,
         [](CDeviceBase& d) {
             // The store makes the slot valid and replaces the name Later with the empty one it
             // carries. The rows after it use 128 and -1, which are no slots: they are answered 1,
             // without a project mark.
             EXPECT_TRUE(d.GetPresetValid(7));
             EXPECT_EQ(d.GetPresetConfig(7).sName, "");
         },
         true, true},
        {"store 128", 17, 3, config(128, "x", true), 1, nullptr, false},
        {"store -1", 17, 3, config(-1, "x", true), 1, nullptr, false},
        {"name 128", 17, 2, name(128, "x"), 1, nullptr, false},
        {"cancel 128", 17, 1, encoded<pp::CCancelPreset>([](auto& m) { m.set_preset_index(128); }), 1, nullptr, false},
        {"cancel -1", 17, 1, encoded<pp::CCancelPreset>([](auto& m) { m.set_preset_index(-1); }), 1, nullptr, false},
        {"cancel 7", 17, 1, encoded<pp::CCancelPreset>([](auto& m) { m.set_preset_index(7); }), 1,
         [](CDeviceBase& d) {
             // Cancelling clears the name together with the validity. It marks the project on the
             // repeat too, although the slot is already empty by then.
             EXPECT_FALSE(d.GetPresetValid(7));
             EXPECT_EQ(d.GetPresetConfig(7).sName, "");
         },
         true, true},
        {"load 3 changes nothing stored", 17, 4, load(3), 1, [](CDeviceBase& d) { EXPECT_TRUE(d.GetPresetValid(3)); },
         false},
    });
    // Looks at all remaining slots to make sure that the requests with 128 and -1 did not end up
    // in some other slot.
    for (int index = 0; index < CPresetsParam::kPresetCount; ++index) {
        if (index != 3) {
            EXPECT_FALSE(device().GetPresetValid(index)) << index;
        }
    }
    // Two loads per row: each pushed the current project's archive.
    EXPECT_EQ(loadNotes(), std::vector<std::string>(2, kArchive));

    // What is pushed is the project archive, whatever the slot: a slot never stored, one out of
    // range and the default slot 0 give the same single notification.
    for (const auto& [caseName, payload] : std::vector<std::pair<std::string, std::string>>{
             {"slot never stored", load(9)},
             {"slot 128", load(128)},
             {"slot 0, an empty payload", ""},
         }) {
        SCOPED_TRACE(caseName);
        EXPECT_EQ(send(17, 4, payload), 1);
        EXPECT_EQ(push.pendingCount(), 1u);
        EXPECT_EQ(loadNotes(), std::vector<std::string>{kArchive});
    }

    // Without a current project archive nothing is pushed; still answered 1.
    fs::remove(archive);
    EXPECT_EQ(send(17, 4, load(3)), 1);
    EXPECT_EQ(push.pendingCount(), 0u);
}

// Calls the helper directly with simple arguments, among them empty lists and a null picture, each
// of which still has to return true and leave its entry in the log.
TEST_F(PresetRequests, EveryOperationWritesItsNameOnTheOperationLog)
{
    const std::string path = helper().GetMiravoLog()->filePath();
    // Reads the whole file at each call, so entries appended by the last operation are included.
    const auto log = [&path] {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<std::pair<std::string, std::function<bool()>>> operations = {
        {"SetGenlockSource", [] { return helper().SetGenlockSource(1, 0, 0, 0, 0, 0, 24000); }},
        {"SetFrameMultiplexingImage", [] { return helper().SetFrameMultiplexingImage(2, "abc", 3); }},
        {"SetNetportBackup", [] { return helper().SetNetportBackup({}); }},
        {"SetFiberBackup", [] { return helper().SetFiberBackup({}); }},
        {"ImportBackground", [] { return helper().ImportBackground(nullptr, -1); }},
        {"SetNetworkPortColor", [] { return helper().SetNetworkPortColor(1, 0, 0, 0, 0); }},
        {"SetNetworkPortOrder", [] { return helper().SetNetworkPortOrder(1, false); }},
        {"CancelPreset", [] { return helper().CancelPreset(1); }},
        {"SetPresetName", [] { return helper().SetPresetName(1, "n"); }},
        {"SetPresetConfig", [] { return helper().SetPresetConfig(1, "n", true, true, true, true); }},
        {"LoadPreset", [] { return helper().LoadPreset(1); }},
    };
    for (const auto& [name, call] : operations) {
        SCOPED_TRACE(name);
        // The old size is where the search begins, which excludes entries of the same name from
        // earlier calls.
        const size_t before = log().size();
        EXPECT_TRUE(call());
        EXPECT_NE(log().find("CMiravoHelper/" + name, before), std::string::npos);
    }
    // Takes out what the calls above queued, such as the archive pushed by LoadPreset, before the
    // push object is detached.
    pushed();
}

}  // namespace

}  // namespace network_requests_test
