#pragma once

// Paths beside a project archive: the work folder its members are written to
// or read from, and the temporary archive of saves into its folder.

#include <string>

// The work folder of the archive at path: the path without its file name's
// extension, followed by "/". False (folder left empty) when the file name,
// the part after the last "/", has no "." or nothing before its last ".":
// the folder is never derived from a "." in a folder name.
bool ProjectWorkFolder(const std::string& archive, std::string& folder);

// The folder of the archive followed by "tempProject.prjz".
std::string ProjectTempArchive(const std::string& archive);

// Removes the work folder when it exists and creates it empty; false when it
// cannot be created.
bool PrepareProjectWorkFolder(const std::string& folder);
