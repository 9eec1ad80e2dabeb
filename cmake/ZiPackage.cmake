# The Debian packages, made by CPack from the install rules' two components:
#   libzidadazaru2-1    ziDadazAru2_Runtime: the shared libraries and the licence
#   libzidadazaru2-dev  ziDadazAru2_Development: headers, the in-memory service, the CMake
#                       and pkg-config packages; it depends on the runtime of its own version
# Configure for the prefix the packages install to (the preset debian: /usr, so that the
# libraries go to Debian's multiarch folder), build, then `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME ziDadazAru2)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ziDadazAru2")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Stock key library: market data symbol by symbol for trading front ends")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL ziDadazAru2_Runtime ziDadazAru2_Development)
set(CPACK_COMPONENT_ZIDADAZARU2_DEVELOPMENT_DEPENDS ziDadazAru2_Runtime)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ziDadazAru2 maintainers <maintainers@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_LICENSE Apache-2.0)
# The component dependency above becomes "Depends: libzidadazaru2-1 (= version)".
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_ZIDADAZARU2_RUNTIME_PACKAGE_NAME libzidadazaru2-1)
set(CPACK_DEBIAN_ZIDADAZARU2_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ZIDADAZARU2_RUNTIME_DESCRIPTION
  "The stock key library ziDadazAru2 and the stand-in quote proxy DAZedud")
# The C and C++ runtimes' packages, from the libraries' own needs (dpkg-shlibdeps).
set(CPACK_DEBIAN_ZIDADAZARU2_RUNTIME_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_PACKAGE_NAME libzidadazaru2-dev)
set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_DESCRIPTION
  "Headers, CMake and pkg-config packages of ziDadazAru2, and its in-memory service for tests")
# The headers use Boost's shared_ptr.
set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_PACKAGE_DEPENDS "libboost-dev (>= ${ZI_BOOST_MIN_VERSION})")

include(CPack)
