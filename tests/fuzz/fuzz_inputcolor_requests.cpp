// Fuzz target: random input-signal and colour-processing requests (5,1,x)
// to (5,5,x) through the dispatcher onto the real device model. Input:
// records of a sub-frame byte (1 to 5), a grand-frame byte, a kind byte and
// a two-byte length followed by that many bytes. Kind 1 turns the bytes
// into a point list for (5,4,4) and (5,4,6) (16 bytes a point, any double)
// and, for (5,5,5), into a cube table of 4913 entries cycling over the bytes;
// kind 2 into a table one entry short or long; any other kind sends the bytes
// as they are. Every answer must be one whole frame, and a table that is not
// taken must leave the stored one as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AnswerCheck.h"
#include "DispatcherHarness.h"
#include "FuzzTarget.h"
#include "device/C3DLUT.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "vprotocal/protobuf/ProjectOperate.C3DLUT.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorCurves.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

struct SHarness {
    static SDispatcherHarness& instance()
    {
        static SDispatcherHarness harness("/tmp/bexon-fuzz-inputcolor-XXXXXX");
        return harness;
    }
};

int32_t wordAt(const std::string& bytes, size_t at)
{
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && !bytes.empty(); ++i) {
        word |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[(at + i) % bytes.size()])) << (8 * i);
    }
    return static_cast<int32_t>(word);
}

double doubleAt(const std::string& bytes, size_t at)
{
    double value = 0.0;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

template <class Message>
std::string withPoints(const std::string& bytes, Message& message)
{
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
        auto* point = message.add_curve_points();
        point->set_x(doubleAt(bytes, at));
        point->set_y(doubleAt(bytes, at + 8));
    }
    return message.SerializeAsString();
}

std::string cubeTable(const std::string& bytes, size_t count)
{
    ProjectOperate::C3DLUT::CSet3DLUTTable message;
    for (size_t i = 0; i < count; ++i) {
        auto* entry = message.add_cube_pos_infos();
        entry->set_blue_pos(wordAt(bytes, 12 * i));
        entry->set_green_pos(wordAt(bytes, 12 * i + 4));
        entry->set_red_pos(wordAt(bytes, 12 * i + 8));
    }
    return message.SerializeAsString();
}

std::string payloadOf(uint8_t sub, uint8_t grand, uint8_t kind, const std::string& bytes)
{
    if (sub == 4 && grand == 4 && kind == 1) {
        ProjectOperate::ColorCurves::CSetCurvesPosition message;
        message.set_curve_type(bytes.empty() ? 0 : static_cast<int8_t>(bytes[0]) % 6);
        return withPoints(bytes, message);
    }
    if (sub == 4 && grand == 6 && kind == 1) {
        ProjectOperate::ColorCurves::CSetReferencePosition message;
        return withPoints(bytes, message);
    }
    if (sub == 5 && grand == 5 && (kind == 1 || kind == 2)) {
        const size_t count = kind == 1 ? C3DLUT::kPointCount
                                       : (bytes.size() % 2 == 0 ? C3DLUT::kPointCount - 1 : C3DLUT::kPointCount + 1);
        return cubeTable(bytes, count);
    }
    return bytes;
}

bool sameTable(const std::vector<S3DLUTPoint>& a, const std::vector<S3DLUTPoint>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(S3DLUTPoint)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDispatcherHarness& harness = SHarness::instance();
    CDeviceBase& device = *harness.dispatcher->getHelper()->getDeviceBase();
    size_t at = 0;
    while (at + 5 <= size) {
        const uint8_t sub = static_cast<uint8_t>(1 + data[at] % 5);
        const uint8_t grand = data[at + 1];
        const uint8_t kind = data[at + 2];
        size_t length = static_cast<size_t>(data[at + 3] | (data[at + 4] << 8));
        at += 5;
        length = std::min(length, size - at);
        const std::string bytes(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const std::string payload = payloadOf(sub, grand, kind, bytes);
        const bool table = sub == 5 && grand == 5;
        const std::vector<S3DLUTPoint> before = table ? device.Get3DLUTData() : std::vector<S3DLUTPoint>{};
        const std::vector<FrameWrapperPtr> answers = harness.dispatch(5, sub, grand, payload);
        if (answers.size() > 1) {
            std::abort();
        }
        for (const auto& answer : answers) {
            checkAnswer(answer);
        }
        // A refused table keeps the stored one.
        if (table && answers.size() == 1) {
            const FrameWrapperPtr& answer = answers.front();
            ResponseFrame::CSyncResponse sync;
            if (!sync.ParseFromArray(answer->data + 18, static_cast<int>(answer->bufferSize) - 19)) {
                std::abort();
            }
            if (sync.op_result() == 0 && !sameTable(before, device.Get3DLUTData())) {
                std::abort();
            }
        }
    }
    return 0;
}
