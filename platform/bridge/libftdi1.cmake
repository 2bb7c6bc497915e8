# Finds libftdi1 through pkg-config (LIBFTDI1_FOUND, PkgConfig::LIBFTDI1). The driver needs
# 1.5 or newer: ftdi_tcioflush, and the failure codes it classes, are 1.5's.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBFTDI1 QUIET IMPORTED_TARGET libftdi1)
endif()
if(LIBFTDI1_FOUND AND LIBFTDI1_VERSION VERSION_LESS 1.5)
  message(FATAL_ERROR "libftdi1 ${LIBFTDI1_VERSION} found, but the USB bridge driver needs libftdi1 1.5 or "
    "newer (ftdi_tcioflush). Install libftdi1-dev 1.5 or later, or remove libftdi1-dev to build with the "
    "simulated programmer only.")
endif()
