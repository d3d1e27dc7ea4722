// Fuzz target: random status read-back requests (every block code, counts
// and lists pointing past the frame's end) and random receiving-card tunnel
// and interface-source frames, over a fixture hardware model. Each frame is
// its own heap block of exactly its bytes, so a read past it is reported;
// every status answer's length field must equal the bytes it sends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "core/frameFactory.h"
#include "frames/host/htaframe0001.h"
#include "frames/host/htaframe00xx.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"

namespace {

struct SHarness {
    SHarness()
    {
        char pattern[] = "/tmp/bexon-fuzz-status-XXXXXX";
        home = ::mkdtemp(pattern);
        ::setenv("HOME", home.c_str(), 1);
        spdlog::set_level(spdlog::level::off);
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        CMiravoBase::getInstance();
        CDeviceSimulator::m_helper.SetDeviceParamReady(1);
        addInput(model, 2, 4);
        addInput(model, 3, 9);
        auto* fibre = static_cast<COutputBoardSimulator*>(
            model->createSubBoardSimulator(9, 128, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 2; ++i) {
            COutputPortSimulator* port = fibre->createOutputPortSimulator(131, i, 0xFF, 0);
            for (uint8_t j = 0; j < 3; ++j) {
                port->createOutputPortSimulator(130, static_cast<uint8_t>(8 * i + j), 0, i, 0);
            }
        }
        auto* flat = static_cast<COutputBoardSimulator*>(
            model->createSubBoardSimulator(10, 128, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 20; ++i) {
            flat->createOutputPortSimulator(130, static_cast<uint8_t>(40 + i), 0xFF, 0);
        }
        const auto group = CDeviceSimulator::m_helper.currentOutputGroup();
        for (uint8_t i = 0; i < COutputGroup::kMaxLayers; ++i) {
            group->createNewLayerInfoToLayerVector(i);
        }
        for (uint16_t id = 1; id <= 40; ++id) {
            group->SetPresetSceneCnt(id, 0);
            group->SetPresetSceneCnt(id, id % 3 == 0 ? 3 : 2);
            addPresetScene(*group, id);
        }
    }
    ~SHarness()
    {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    static void addInput(CDeviceSimulator* model, uint8_t slot, uint8_t ports)
    {
        auto* board = static_cast<CInputBoardSimulator*>(
            model->createSubBoardSimulator(slot, 17, EBoardSet_VideoInputBoard, 1).get());
        for (uint8_t i = 0; i < ports; ++i) {
            CInputPortSimulator* port = board->CreateInputPortSimulator(17, i, 0, 0);
            tagSVibVideoMultiClip clip;
            clip.width = 64;
            clip.height = 64;
            for (uint8_t k = 0; k < i % 4; ++k) {
                port->getVideoSource()->AddVibVideoMultiClip(clip);
            }
        }
        tagSBoardTempChipInfo temp{};
        board->SetChipTempInfo(temp);
        tagSEachFpgaVersion version{};
        board->SetChipVersionInfo(version);
    }
    // Scenes with a few layers, every fourth named to the full field, the
    // last with more layers than one block holds.
    static void addPresetScene(COutputGroup& group, uint16_t id)
    {
        group.getPresetSceneInfo(id, 1);
        SPresetSceneName name;
        std::memset(name.name, id % 4 == 0 ? 'N' : 0, sizeof(name.name));
        name.name[0] = static_cast<uint8_t>('A' + id % 26);
        group.ModifyPresetSceneName(id, name);
        group.SetPresetLoadColorAndBrightParam(id, static_cast<uint8_t>(id % 2));
        tagSPresetSceneOGInfo info;
        info.layers.resize(id == 40 ? 80 : id % 5);
        group.SavePresetSceneOGInfo(id, info);
    }
    static SHarness& instance()
    {
        static SHarness harness;
        return harness;
    }
    std::string home;
    CHostToArmFrame000100 status{"CHostToArmFrame000100"};
    CHostToArmFrame00cd00 tunnel{"CHostToArmFrame00cd00"};
    CHostToArmFrame008200 source{"CHostToArmFrame008200"};
};

// A host frame of that command around the data, its length field true.
std::shared_ptr<_stFrameWrapper> hostFrame(uint16_t command, const uint8_t* data, size_t size, bool datagram)
{
    std::vector<uint8_t> bytes(16 + size, 0);
    bytes[0] = static_cast<uint8_t>(command);
    bytes[1] = static_cast<uint8_t>(command >> 8);
    bytes[3] = static_cast<uint8_t>(bytes.size());
    bytes[4] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[7] = 0xFF;
    bytes[8] = 0xFF;
    std::copy(data, data + size, bytes.begin() + 16);
    auto frame = std::make_shared<_stFrameWrapper>();
    frame->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    frame->channelType = FrameChannelType_HTA_LAN;
    frame->fd = datagram ? 7 : 0;
    return frame;
}

void checkStatusAnswers(const FrameList& answers)
{
    if (answers.size() != 1) {
        std::fprintf(stderr, "status read-back gave %zu answers\n", answers.size());
        std::abort();
    }
    const _stFrameWrapper& answer = *answers[0];
    const auto length = static_cast<int64_t>(answer.data[3] | (answer.data[4] << 8));
    if (answer.data[0] != 0xF1 || length != answer.bufferSize ||
        answer.bufferSize > static_cast<int64_t>(CHostToArmFrame000100::kAnswerSize)) {
        std::fprintf(stderr, "answer length %lld, sent %lld\n", static_cast<long long>(length),
                     static_cast<long long>(answer.bufferSize));
        std::abort();
    }
}

}  // namespace

// Input: a control byte (kind and transport), then the command data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SHarness& harness = SHarness::instance();
    if (size == 0) {
        return 0;
    }
    const uint8_t control = data[0];
    const bool datagram = (control & 0x80) != 0;
    const int kind = (control & 0x7F) % 3;
    auto frame = hostFrame(kind == 0 ? 0x0001 : kind == 1 ? 0x00CD : 0x0082, data + 1, size - 1, datagram);
    switch (kind) {
    case 0:
        harness.status.setFrameWrapper(frame);
        checkStatusAnswers(harness.status.process());
        break;
    case 1:
        harness.tunnel.setFrameWrapper(frame);
        harness.tunnel.process();
        break;
    default:
        harness.source.setFrameWrapper(frame);
        harness.source.process();
        break;
    }
    return 0;
}
