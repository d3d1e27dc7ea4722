// Fuzz target: random project (main frame 3) and cabinet-pack (main frame 4)
// requests through the dispatcher onto the real device model and file
// layer, below a temporary HOME. Input: records of a main-frame byte (odd:
// 3, even: 4), a sub-frame byte (0 to 11), a grand-frame byte, a shape byte
// and a two-byte length followed by that many bytes. Shape 0 sends the bytes
// as they are; shape 1 uses them as the request's id text; shape 2 names
// one of a few well-formed ids and carries the bytes as its file; shape 3
// sends them as the file of an id with a path in it. After each request
// every answer must be a whole frame, and nothing may have appeared or
// changed outside the run folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "AnswerCheck.h"
#include "FuzzTarget.h"
#include "miravo/CMiravoBase.h"

namespace {

namespace fs = std::filesystem;

const char* const kIds[] = {"E4F8FE5F-5188-4933-B6450699940B9F58", "0447F96E-6278-4F3B-909DDB9F345C0E8D",
                            "00000000-0000-0000-0000000000000000", "00000000-0000-0000-0000000000000001"};

struct SHarness {
    SHarness()
    {
        char pattern[] = "/tmp/bexon-fuzz-project-XXXXXX";
        home = ::mkdtemp(pattern);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        spdlog::set_level(spdlog::level::off);
        dispatcher = CMiravoBase::getInstance();
        runFolder = dispatcher->getHelper()->GetSimulatorPath();
        fs::create_directories(runFolder + "Projects");
        fs::create_directories(runFolder + "ParamPacks");
        // Where "../" ids would lead from the run's folders.
        const fs::path root = fs::path(runFolder).parent_path().parent_path();
        std::ofstream(root / "canary.prjz") << "canary";
        std::ofstream(root / "canary.cbp") << "canary";
        outside = snapshot();
    }
    ~SHarness()
    {
        CMiravoBase::releaseInstance();
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    static SHarness& instance()
    {
        static SHarness harness;
        return harness;
    }
    // The files below HOME outside the run folder (the operation log
    // changes with every request and is left out).
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(home, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string path = it->path().string();
            if (path.rfind(runFolder, 0) == 0 || !it->is_regular_file(ec) ||
                it->path().extension() == ".log") {
                continue;
            }
            std::ifstream in(path, std::ios::binary);
            files[path] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }
    std::string home;
    std::string runFolder;
    std::map<std::string, std::string> outside;
    CMiravoBase* dispatcher = nullptr;
};

std::string field(int number, const std::string& bytes)
{
    std::string out(1, static_cast<char>(number << 3 | 2));
    size_t n = bytes.size();
    do {
        out += static_cast<char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
        n >>= 7;
    } while (n > 0);
    return out + bytes;
}

// The field numbers of the id and of the file list of each request.
void fields(int main, int sub, int& idField, int& fileField)
{
    idField = 1;
    fileField = 0;
    if (main == 3) {
        if (sub == 5) {
            idField = 2;
            fileField = 3;
        } else if (sub == 9) {
            idField = 2;
        } else if (sub == 10) {
            idField = 0;
            fileField = 1;
        }
    } else if (sub == 1) {
        fileField = 2;
    } else if (sub == 4) {
        idField = 2;
    }
}

std::string request(int main, int sub, uint8_t shape, const std::string& bytes)
{
    int idField = 0;
    int fileField = 0;
    fields(main, sub, idField, fileField);
    std::string id;
    switch (shape % 4) {
    case 1: id = bytes; break;
    case 2: id = kIds[bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]) % 4]; break;
    case 3: id = std::string("../") + kIds[0]; break;
    default: return bytes;
    }
    std::string out = idField != 0 ? field(idField, id) : std::string();
    if (fileField != 0 && shape % 4 != 1) {
        out += field(fileField, bytes);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SHarness& harness = SHarness::instance();
    size_t at = 0;
    while (at + 6 <= size) {
        const int main = (data[at] & 1) ? 3 : 4;
        const int sub = data[at + 1] % 12;
        const uint8_t grand = data[at + 2];
        const uint8_t shape = data[at + 3];
        size_t length = static_cast<size_t>(data[at + 4] | (data[at + 5] << 8));
        at += 6;
        length = std::min(length, size - at);
        const std::string bytes(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const std::string payload = request(main, sub, shape, bytes);
        std::vector<char> pack(16 + payload.size(), 0);
        pack[0] = static_cast<char>(main);
        pack[1] = static_cast<char>(sub);
        pack[2] = static_cast<char>(grand);
        std::copy(payload.begin(), payload.end(), pack.begin() + 16);
        SPackData record{pack.data(), static_cast<int>(pack.size())};
        const std::vector<FrameWrapperPtr> answers = harness.dispatcher->bufferReceived({&record}, nullptr);
        const bool isData = (main == 3 && sub == 6) || (main == 4 && sub == 2);
        if (answers.empty() || (!isData && answers.size() != 1)) {
            std::abort();
        }
        for (const auto& answer : answers) {
            checkAnswer(answer);
        }
        if (harness.snapshot() != harness.outside) {
            std::abort();
        }
    }
    return 0;
}
