#include "hardware/CSubBoardSimulator.h"

tagEBoardSET CSubBoardSimulator::getBoardSetFromBoardType(uint8_t boardType)
{
    switch (boardType) {
    case 16:  // Board_DVIx4In
    case 17:  // Board_HDMIx4In
    case 19:  // Board_12GSDIx4In
    case 20:  // Board_HDMI2p1
    case 21:  // Board_DP1p4x4In
    case 22:  // Board_3GSDIx4In
    case 23:  // Board_DP1p4x2In
    case 27:  // Board_HDMIx2In
    case 28:  // Board_12GSDIx2In
    case 45:  // ST 2110 input
    case 46:  // Board_HDMI2p0x4_ITE_IN
    case 47:  // Board_DP1p4x4_ITE_IN
    case 48:  // 6SEL4 input
    case 96:  // Board_3IN1In
        return EBoardSet_VideoInputBoard;
    case 128:  // Board_10GFiber
    case 129:  // Board_RJ45x10Netport
    case 130:  // Board_RJ45x8Netport
    case 131:  // Board_5GNetport
    case 133:  // Board_5GFiberx4
    case 134:  // Board_10GFiberToNetx8Orx4
    case 135:  // Board_10GFiberx4
    case 160:  // Board_DVIx4Out
    case 161:  // Board_HDMIx4Out
        return EBoardSet_VideoOutputBoard;
    case 192:  // Board_PreViewOut
        return EBoardSet_PreviewOutBoard;
    case 240:  // Board_Main
        return EBoardSet_MainBoard;
    case 241:  // Board_Back
        return EBoardSet_BackBoard;
    case 248:  // Board_FrontPanel
        return EBoardSet_FrontBoard;
    default:
        return EBoardSet_Invalid;
    }
}
