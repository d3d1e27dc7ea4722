#include "miravo/miravoToHost.h"

#include "vprotocal/protobuf/ResponseFrame.pb.h"

SPushToHostFrame miravoToHost::getRunLogChange(const std::string& line)
{
    ResponseFrame::CRunLogChange message;
    message.add_history_log_infos(line);
    SPushToHostFrame frame;
    frame.id = kRunLogChange;
    std::string bytes = message.SerializeAsString();
    frame.data.assign(bytes.begin(), bytes.end());
    return frame;
}
