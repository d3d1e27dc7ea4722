#pragma once

// Gives the firmware upgrade the present boards of the hardware model, the
// task-progress notices and upgrade records for the desktop application and
// the upgrade-progress answer frame. Called at start-up before the first
// request; a second call changes nothing.
void installUpgradeLinks();
