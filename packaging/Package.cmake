# The Debian package (`make package`, or `cpack -G DEB` in a build folder): what
# `cmake --install` puts under /usr, with the dependencies that dpkg-shlibdeps finds for the
# programs' shared libraries (Qt 6, QCustomPlot, cpp-httplib, the C++ runtime).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkor24)
set(CPACK_PACKAGE_VENDOR "Velkor24 developers")
set(CPACK_PACKAGE_CONTACT "Velkor24 developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder and viewer for the Velkor24 CubeSat's beacons")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Ground-station operators and radio amateurs record the Velkor24 CubeSat's beacons as KISS\n"
  "files (*.kss). The window velkor24 cuts them into frames, decodes both beacon kinds into 84\n"
  "named channels and shows them as a grid, a chart of one channel over all records and a\n"
  "listing of every frame. It writes reports, tables and pictures. The command-line tools\n"
  "velkor24-decode and velkor24-synth decode recordings for scripts and write generated ones;\n"
  "velkor24-archive keeps every beacon in one archive and velkor24-server collects there the\n"
  "beacons that ground stations submit over HTTP.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # velkor24_VERSION-RELEASE_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velkor24 developers")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
