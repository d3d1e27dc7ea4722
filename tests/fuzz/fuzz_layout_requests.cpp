// Fuzz target: random wall-layout requests (5,13,x) layers, (5,14,x) groups,
// (5,15,x) cabinets and (5,18,x) signal layers through the dispatcher onto
// the real device model, with a cabinet library of one type whose parameter
// file exists below the temporary HOME. Input: records of a sub-frame byte
// (cut to one of 13, 14, 15, 18), a grand-frame byte and a two-byte length
// followed by that many payload bytes. Every answer must be whole and echo
// the request; the rows that send nothing never answer. The layout is
// emptied after each input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnswerCheck.h"
#include "DispatcherHarness.h"
#include "FuzzTarget.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "storage/CMiravoAuxiliary.h"

namespace {

// The library's one type, as the seeds name it.
constexpr uint32_t kType = 0x00000001;
const char* const kPack = "5A5A5A5A-0000-1111-2222333344445555";

struct SHarness : SPushDispatcherHarness {
    CDeviceBase* device = nullptr;
    SHarness() : SPushDispatcherHarness("/tmp/bexon-fuzz-layout-XXXXXX")
    {
        device = dispatcher->getHelper()->getDeviceBase();
        SCabinetParam param;
        param.param_id = kType;
        param.pack_id = SUUID(kPack);
        device->AddCabinetParam(param);
        const std::filesystem::path file =
            CMiravoAuxiliary().GetCabParamFilePath(device->GetProcessorID().ToString(), kPack, "00000001");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "params";
    }
    static SHarness& instance()
    {
        static SHarness harness;
        return harness;
    }
    void emptyLayout()
    {
        device->DeleteAllCabinet(false);
        device->DeleteAllGroup();
        std::vector<SCanvasLayerInfo> layers;
        device->GetAllLayersInfo(layers);
        for (const SCanvasLayerInfo& layer : layers) {
            device->DeleteLayer(layer.id);
        }
        device->ClearAllSignalLayer();
    }
};

bool silent(uint8_t sub, uint8_t grand)
{
    return (sub == 14 && grand == 4) || (sub == 15 && (grand == 7 || grand == 11)) || (sub == 18 && grand == 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kSubs[] = {13, 14, 15, 18};
    SHarness& harness = SHarness::instance();
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t sub = kSubs[data[at] % 4];
        const uint8_t grand = data[at + 1];
        size_t length = static_cast<size_t>(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        length = std::min(length, size - at);
        const std::string payload(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const std::vector<FrameWrapperPtr> answers = harness.dispatch(5, sub, grand, payload);
        if (answers.size() != (silent(sub, grand) ? 0u : 1u)) {
            std::abort();
        }
        for (const auto& answer : answers) {
            checkAnswerTo(answer, 5, sub, grand);
        }
        (void)harness.push.getPushFrames();
    }
    harness.emptyLayout();
    return 0;
}
