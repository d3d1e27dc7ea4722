// Fuzz target: request frames of command 0x0002 through the reassembly
// (fast path and worker) and packs straight into the dispatcher. The first
// input byte holds flags: bit 0 fixes each frame's sum, bit 1 its pack
// length, bit 2 sends every frame in mode 1. Then frames follow, each a u16
// length (modulo 3000) and that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "AnswerCheck.h"
#include "FuzzTarget.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"

namespace {

CDealHtaFrame0002Thread* thread()
{
    static CDealHtaFrame0002Thread* t = [] {
        spdlog::set_level(spdlog::level::off);
        char pattern[] = "/tmp/bexon-fuzz-request-XXXXXX";
        static std::string home;
        if (mkdtemp(pattern) != nullptr) {
            home = pattern;
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_DOCUMENTS_DIR");
            std::atexit([] {
                // The dispatcher's helper touches the folders as it goes.
                CMiravoBase::releaseInstance();
                std::error_code ec;
                std::filesystem::remove_all(home, ec);
            });
        }
        auto* created = new CDealHtaFrame0002Thread();
        created->setAnswerSink(checkAnswer);
        return created;
    }();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDealHtaFrame0002Thread* reassembly = thread();
    if (size == 0) {
        return 0;
    }
    const uint8_t flags = data[0];
    std::vector<std::vector<char>> packs;
    for (size_t pos = 1; pos + 2 <= size;) {
        size_t n = static_cast<size_t>(data[pos] | (data[pos + 1] << 8)) % 3000;
        pos += 2;
        n = std::min(n, size - pos);
        // Exact-size copy so that a read past the frame is caught.
        std::vector<uint8_t> frame(data + pos, data + pos + n);
        pos += n;
        if (n >= 32 && (flags & 0x02)) {
            frame[28] = static_cast<uint8_t>((n - 17) & 0xFF);
            frame[29] = static_cast<uint8_t>((n - 17) >> 8);
        }
        if (n >= 16 && (flags & 0x04)) {
            frame[14] = 1;
            frame[15] = 0;
        }
        if (n >= 1 && (flags & 0x01)) {
            uint8_t sum = 0;
            for (size_t i = 0; i + 1 < n; ++i) {
                sum = static_cast<uint8_t>(sum + frame[i]);
            }
            frame[n - 1] = sum;
        }
        auto wrapper = std::make_shared<_stFrameWrapper>();
        wrapper->setData(n > 0 ? frame.data() : nullptr, static_cast<int64_t>(n));
        std::vector<FrameWrapperPtr> answers = reassembly->preProcess(wrapper);
        if (answers.empty()) {
            answers = reassembly->process(wrapper);
        }
        for (const auto& answer : answers) {
            checkAnswer(answer);
        }
        if (n > 16) {
            packs.emplace_back(frame.begin() + 16, frame.end());
        }
    }
    std::vector<SPackData> records;
    for (auto& pack : packs) {
        records.push_back(SPackData{pack.data(), static_cast<int>(pack.size())});
    }
    std::vector<SPackData*> pointers;
    for (auto& record : records) {
        pointers.push_back(&record);
    }
    for (const auto& answer : CMiravoBase::getInstance()->bufferReceived(pointers, nullptr)) {
        checkAnswer(answer);
    }
    if (!records.empty()) {
        for (const auto& answer : CMiravoBase::getInstance()->preBufferReceived(&records.front(), nullptr)) {
            checkAnswer(answer);
        }
    }
    return 0;
}
