# Component view sources of the packages.
list(APPEND PACKAGE_VIEW_SOURCES)
