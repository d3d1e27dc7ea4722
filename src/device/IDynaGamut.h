#pragma once

// Device interface over the dynamic gamut data object; its operations are
// added together with that data object.
class IDynaGamut {
protected:
    ~IDynaGamut() = default;
};
