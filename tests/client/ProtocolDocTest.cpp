// docs/protocol.md says what the code does: its worked example's bytes are
// the frames bexon and the service make, and its list of operations and
// notifications is what bexon list prints.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "client/BexonCli.h"
#include "client/ClientFrames.h"
#include "core/TestHome.h"
#include "miravo/AnswerFrame.h"
#include "miravo/CMiravoBase.h"
#include "miravo/miravoToHost.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"

namespace protocol_doc_test {

namespace {

std::string document()
{
    std::ifstream in(std::string(BEXON_SOURCE_DIR) + "/docs/protocol.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ```hex <name> blocks: each line's leading pairs of hex digits.
std::map<std::string, std::vector<uint8_t>> hexBlocks(const std::string& text)
{
    std::map<std::string, std::vector<uint8_t>> out;
    const std::string open = "```hex ";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t nameEnd = text.find('\n', at);
        const size_t end = text.find("```", nameEnd);
        if (nameEnd == std::string::npos || end == std::string::npos) {
            break;
        }
        std::vector<uint8_t>& bytes = out[text.substr(at + open.size(), nameEnd - at - open.size())];
        std::istringstream lines(text.substr(nameEnd + 1, end - nameEnd - 1));
        std::string line;
        while (std::getline(lines, line)) {
            const std::string data = line.substr(0, line.find("   "));
            std::istringstream pairs(data);
            std::string pair;
            while (pairs >> pair) {
                bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
            }
        }
    }
    return out;
}

}  // namespace

TEST(ProtocolDoc, TheWorkedExampleIsTheBytesTheCodeMakes)
{
    TestHome::path();
    const auto blocks = hexBlocks(document());
    ASSERT_EQ(blocks.size(), 3u);

    ProjectOperate::GlobalColor::CSetGlobalBrightness message;
    message.set_brightness(750);
    const auto frames = clientframes::requestFrames({5, 9, 1}, 7, clientframes::kModeUnacknowledged,
                                                    message.SerializeAsString(), clientframes::maxSlice());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(blocks.at("request"), frames[0]);

    SReturn ret;
    ret.op_result = 1;
    const int length = CMiravoBase::getInstance()->SyncAnswer(5, 9, 1, 7, ret);
    const uint8_t* sync = CMiravoBase::sendBuffer();
    EXPECT_EQ(blocks.at("answer"), std::vector<uint8_t>(sync, sync + length));

    const SPushToHostFrame push = miravoToHost::getCurPrjBright(750);
    const uint8_t ids[3] = {static_cast<uint8_t>(push.id >> 16), static_cast<uint8_t>(push.id >> 8),
                            static_cast<uint8_t>(push.id)};
    std::vector<uint8_t> notice(push.data.size() + answerframe::kOverhead, 0);
    answerframe::write(notice.data(), answerframe::kPush, ids, 0, 1, 0, push.data.data(), push.data.size());
    EXPECT_EQ(blocks.at("notification"), notice);
}

TEST(ProtocolDoc, TheListOfOperationsIsWhatBexonListPrints)
{
    const std::string text = document();
    const std::string open = "```text\n";
    const size_t from = text.find(open, text.find("## Operations and notifications"));
    ASSERT_NE(from, std::string::npos);
    const size_t to = text.find("```", from + open.size());
    ASSERT_NE(to, std::string::npos);
    const char* argv[] = {"bexon", "list"};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(bexoncli::run(2, argv, in, out, err), bexoncli::kOk);
    EXPECT_EQ(text.substr(from + open.size(), to - from - open.size()), out.str())
        << "regenerate the block with: bexon list";
}

}  // namespace protocol_doc_test
