#include "ProductInfo.h"

#include <gtest/gtest.h>

#include <string>

// The build passes these in. Settings, presets and host projects find the deliverables'
// files by them, and users see them: a wrong CMake variable must not slip through.
TEST (ProductInfo, BuildPassesInTheNamesMakerAndVersion)
{
    EXPECT_EQ (std::string (productName), "Brisqualen");
    EXPECT_EQ (std::string (hostProductName), "Brisqualen Host");
    EXPECT_EQ (std::string (companyName), "Varnoth Audio");
    EXPECT_EQ (std::string (productVersion), "1.0.0");
}

// The menu's "Visit …" text names the site of the page its item opens.
TEST (ProductInfo, SiteIsTheHomePageWithoutSchemeAndSlash)
{
    EXPECT_EQ (std::string (homePageUrl), "https://varnoth.example/");
    EXPECT_EQ (std::string (homePageSite), "varnoth.example");
}
