#include "miravo/miravoToHost.h"

#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {
// The notification with the message's bytes; a message that serialises to
// nothing travels as one zero byte.
SPushToHostFrame frameOf(uint32_t id, const google::protobuf::Message& message)
{
    SPushToHostFrame frame;
    frame.id = id;
    const std::string bytes = message.SerializeAsString();
    frame.data.assign(bytes.begin(), bytes.end());
    if (frame.data.empty()) {
        frame.data.push_back(0);
    }
    return frame;
}
} // namespace

SPushToHostFrame miravoToHost::getPrcConnectInfo(const bool& connected)
{
    ResponseFrame::CPrcExistOtherSoftwareConnect message;
    message.set_is_other_software_connect(connected);
    message.set_reserve(1);
    return frameOf(kPrcConnectInfo, message);
}

SPushToHostFrame miravoToHost::getRunLogChange(const std::string& line)
{
    ResponseFrame::CRunLogChange message;
    message.add_history_log_infos(line);
    return frameOf(kRunLogChange, message);
}
