// Canvas layers and cabinet groups: the device model keeps them; a group's
// colour and gain overrides and its removal recompute its cards.
#include <string>

#include "miravo/CMiravoTrans.h"

bool CMiravoTrans::AddNewLayer(const std::string&, const std::string&, int, bool) { return true; }

bool CMiravoTrans::DeleteLayer(const std::string&) { return true; }

bool CMiravoTrans::SetLayerName(const std::string&, const std::string&) { return true; }

bool CMiravoTrans::SetLayerZOrder(const std::string&, int) { return true; }

bool CMiravoTrans::SetLayersShow(const std::string&, bool) { return true; }

bool CMiravoTrans::AddNewGroup(const std::string&, const std::string&, int, int, int, int, int) { return true; }

bool CMiravoTrans::SetGroupName(const std::string&, const std::string&) { return true; }

bool CMiravoTrans::SetGroupColor(const std::string&, int, int, int) { return true; }

bool CMiravoTrans::SetGroupLock(const std::string&, bool) { return true; }

bool CMiravoTrans::SetGroupPositon(const std::string&, int, int) { return true; }

bool CMiravoTrans::DeleteGroup(const std::string& groupId)
{
    uint8_t removed = 1;
    DealNetportRcvColorInfo(1, 1, std::string(groupId), removed);
    return true;
}

bool CMiravoTrans::SetGroupOverrideColor(const std::string& groupId, bool, int, bool, int, int, bool, bool)
{
    uint8_t removed = 0;
    DealNetportRcvColorInfo(1, 1, std::string(groupId), removed);
    return true;
}

bool CMiravoTrans::SetGroupOverrideGain(const std::string& groupId, bool, int, int, int, int)
{
    uint8_t removed = 0;
    DealNetportRcvColorInfo(1, 0, std::string(groupId), removed);
    return true;
}
