# Names and codes of the deliverables, set once (the main build and the fuzz build).
set(BRISQUALEN_PRODUCT      "Brisqualen")
set(BRISQUALEN_HOST_PRODUCT "Brisqualen Host")
set(BRISQUALEN_COMPANY      "Varnoth Audio")
set(BRISQUALEN_HOME_PAGE    "https://varnoth.example/")
set(BRISQUALEN_MANUFACTURER_CODE "Dwop")
set(BRISQUALEN_PLUGIN_CODE       "GyRu")
