#pragma once

// The maker's web page: the program's menu links and the plug-in's factory both point here.
// The address is set once, in the top-level CMakeLists.txt (BRISQUALEN_HOME_PAGE).

#ifndef BRISQUALEN_HOME_PAGE
 #error "BRISQUALEN_HOME_PAGE is defined by brisqualen_core's compile definitions"
#endif

inline constexpr const char* homePageUrl = BRISQUALEN_HOME_PAGE;
