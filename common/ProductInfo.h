#pragma once

// The names, maker, version and web page of the two deliverables. They are set once, at the
// top of the top-level CMakeLists.txt, and reach the code as brisqualen_core's compile
// definitions, so the build files, the program and the plug-in cannot disagree.

#if ! defined (BRISQUALEN_PRODUCT) || ! defined (BRISQUALEN_HOST_PRODUCT) || ! defined (BRISQUALEN_COMPANY) \
    || ! defined (BRISQUALEN_VERSION) || ! defined (BRISQUALEN_HOME_PAGE) \
    || ! defined (BRISQUALEN_HOME_SITE)
 #error "The product facts are defined by brisqualen_core's compile definitions"
#endif

/** The program: its application name, window title, tray tip and settings file name. */
inline constexpr const char* productName = BRISQUALEN_PRODUCT;

/** The plug-in: its name in hosts and the name of its data folder. */
inline constexpr const char* hostProductName = BRISQUALEN_HOST_PRODUCT;

/** The maker: the folder of the program's files, and the maker line under both brand marks. */
inline constexpr const char* companyName = BRISQUALEN_COMPANY;

/** The version both deliverables report. */
inline constexpr const char* productVersion = BRISQUALEN_VERSION;

/** The maker's web page: the program's menu links and the plug-in's factory both point here. */
inline constexpr const char* homePageUrl = BRISQUALEN_HOME_PAGE;

/** The web page as texts name it, without scheme and slash ("Visit …"). Text tables build
    their rows from the literal BRISQUALEN_HOME_SITE itself. */
inline constexpr const char* homePageSite = BRISQUALEN_HOME_SITE;
