// Fuzz target: random current-project and upgrade-dialogue requests through
// the dispatcher onto the real device model and the upgrade files below a
// temporary HOME. Input: records of a selector byte (0: the current project,
// 1 to 7: upgrade grand frames 0 to 6), a kind byte, a two-byte length and
// that many payload bytes. Kinds 1 to 4 wrap the bytes into an upload or a
// piece of that file kind; other kinds send the bytes as they are. After
// each request: whole answer frames, no answer to an upgrade start, one sync
// answer to every other upgrade step, and no file of the upgrade folder
// outside the four upgrade files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "AnswerCheck.h"
#include "DispatcherHarness.h"
#include "FuzzTarget.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"

namespace {

SDispatcherHarness& harness()
{
    static SDispatcherHarness instance("/tmp/bexon-fuzz-upgrade-XXXXXX");
    return instance;
}

std::string wrapped(uint8_t grand, uint8_t kind, const std::string& bytes)
{
    const int fileType = (kind % 8) - 1;
    if (fileType < 0 || fileType > 3) {
        return bytes;
    }
    if (grand == 0) {
        PrcStatuSet::CPrcUpgrade message;
        message.set_file_type(fileType);
        message.add_file_datas(bytes);
        return message.SerializeAsString();
    }
    if (grand == 5) {
        PrcStatuSet::CPartImportUpgradeFile message;
        message.set_pack_index(bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]) % 3);
        message.set_file_type(fileType);
        message.add_file_datas(bytes);
        return message.SerializeAsString();
    }
    return bytes;
}

void checkUpgradeFolder(const std::string& folder)
{
    static const char* const kNames[] = {"CurUpgradeFile.fw", "CurFontFile.bin", "CurLogFile.bmp", "CurImage.zip"};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        bool known = false;
        for (const char* name : kNames) {
            known = known || entry.path().filename() == name;
        }
        if (!known) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDispatcherHarness& h = harness();
    CMiravoHelper& helper = *h.dispatcher->getHelper();
    const std::string upgradeFolder = helper.GetSimulatorPath() + "Upgrade";
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t selector = data[at] % 8;
        const uint8_t kind = data[at + 1];
        size_t length = static_cast<size_t>(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        length = std::min(length, size - at);
        const std::string bytes(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const bool project = selector == 0;
        const uint8_t grand = project ? 0 : static_cast<uint8_t>(selector - 1);
        const std::string payload = project ? bytes : wrapped(grand, kind, bytes);
        std::vector<char> pack(16 + payload.size(), 0);
        pack[0] = project ? 1 : 2;
        pack[1] = project ? 6 : 9;
        pack[2] = static_cast<char>(grand);
        std::copy(payload.begin(), payload.end(), pack.begin() + 16);
        SPackData record{pack.data(), static_cast<int>(pack.size())};
        const std::vector<FrameWrapperPtr> answers = h.dispatcher->bufferReceived({&record}, nullptr);
        if (!project && answers.size() != (grand == 2 ? 0u : 1u)) {
            std::abort();
        }
        for (const auto& answer : answers) {
            checkAnswer(answer);
        }
        // An upload waits 2 s before it begins: end it in its pause.
        if (!project && grand == 0) {
            helper.StopPrcUpgrades();
        }
        checkUpgradeFolder(upgradeFolder);
    }
    return 0;
}
