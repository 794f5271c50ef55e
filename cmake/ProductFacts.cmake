# Names, codes and version of the deliverables, set once. The main build and the fuzz build
# include this file; the code reads the values from common/ProductInfo.h.
set(BRISQUALEN_PRODUCT      "Brisqualen")
set(BRISQUALEN_HOST_PRODUCT "Brisqualen Host")
set(BRISQUALEN_COMPANY      "Varnoth Audio")
set(BRISQUALEN_HOME_PAGE    "https://varnoth.example/")
set(BRISQUALEN_VERSION      "1.0.0")
# The web page as texts name it: without scheme and final slash.
string(REGEX REPLACE "^[a-z]+://([^/]+)/?.*$" "\\1" BRISQUALEN_HOME_SITE "${BRISQUALEN_HOME_PAGE}")
set(BRISQUALEN_MANUFACTURER_CODE "Dwop")
set(BRISQUALEN_PLUGIN_CODE       "GyRu")

# The compile definitions ProductInfo.h expects.
set(BRISQUALEN_PRODUCT_DEFINITIONS
  BRISQUALEN_PRODUCT="${BRISQUALEN_PRODUCT}"
  BRISQUALEN_HOST_PRODUCT="${BRISQUALEN_HOST_PRODUCT}"
  BRISQUALEN_COMPANY="${BRISQUALEN_COMPANY}"
  BRISQUALEN_VERSION="${BRISQUALEN_VERSION}"
  BRISQUALEN_HOME_PAGE="${BRISQUALEN_HOME_PAGE}"
  BRISQUALEN_HOME_SITE="${BRISQUALEN_HOME_SITE}")
