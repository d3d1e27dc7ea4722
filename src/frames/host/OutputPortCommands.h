#pragma once
// The net-port batch sender of the output-port commands (0x0bxx).

#include <cstdint>
#include <memory>
#include <vector>

class COutputSerialFrame;

using NetportBatchSender = std::shared_ptr<COutputSerialFrame> (*)(uint64_t mask, uint16_t port,
                                                                   const std::vector<uint16_t>& ports, uint8_t frame);

// Replaces the sender of the area and layout pushes (null: the FPGA
// builder's own, CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime) and
// returns the one before; tests put a recorder in front of it.
NetportBatchSender setNetportBatchSender(NetportBatchSender sender);
