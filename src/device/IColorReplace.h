#pragma once

// Device interface over the data object of the same name; its operations
// are added together with that data object.
class IColorReplace {
protected:
    ~IColorReplace() = default;
};
