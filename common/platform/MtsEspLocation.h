#pragma once

// Where the MTS-ESP library lives on this platform. Paths are UTF-8.
//
// Windows: the loader uses the known folder of common program files, the installation
// test the folder that "CommonProgramFiles" names ("C:\Program Files\Common Files" when
// unset); either way followed by "\MTS-ESP\LIBMTS.dll".
// Linux: "$CommonProgramFiles/MTS-ESP/libMTS.so" when that variable is set and not empty,
// else "/usr/local/lib/libMTS.so"; loader and installation test agree.

#include <string>

namespace platform
{

/** The file the MTS-ESP loader opens. */
std::string mtsEspLoadPath();

/** The file whose presence means MTS-ESP is installed. */
std::string mtsEspInstallTestPath();

} // namespace platform
