// Every test of this program sees a temporary home folder.

#include "core/TempHomeEnvironment.h"

namespace {
[[maybe_unused]] ::testing::Environment* const g_home =
    ::testing::AddGlobalTestEnvironment(new CTempHome("bexon-layout-"));
}  // namespace
