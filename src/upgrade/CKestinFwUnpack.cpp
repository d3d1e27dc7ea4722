#include "upgrade/CKestinFwUnpack.h"

uint8_t CKestinFwUnpack::programTypeParse(uint8_t code)
{
    switch (code) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 3;
    default:
        return 0;
    }
}
