# Module and subscriber sources of the packages.
list(APPEND PACKAGE_MODULE_SOURCES)
