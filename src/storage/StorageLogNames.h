#pragma once
// The logger names of the project storage classes whose code several files hold.

namespace storagelog {

inline constexpr const char* kDeviceBase = "CDeviceBase";
inline constexpr const char* kZipImplement = "CZipImplement";

}  // namespace storagelog
