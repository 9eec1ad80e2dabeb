# The Debian packages, made by CPack from the install rules' components:
#   libzidadazaru2-1    ziDadazAru2_Runtime: the library and the licence
#   libzidadazaru2-dev  ziDadazAru2_Development: headers, the in-memory service, the CMake
#                       and pkg-config packages; it depends on the runtime of its own version
#   libzidadazaru2-standin-proxy  ziDadazAru2_StandinProxy: the stand-in quote proxy
#                       libDAZedud.so with its header and targets file, for hosts' tests
#   libzidadazaru2-doc  ziDadazAru2_Documentation, where Doxygen is found: the API reference
# The stand-in has a package of its own: it lies where the vendor's proxy goes, so neither
# the runtime (production machines) nor the -dev package (every machine that builds a host,
# some with the vendor's proxy) may bring it. The library depends on no package for its
# proxy: the vendor's is none of Debian's.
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
set(CPACK_COMPONENTS_ALL ziDadazAru2_Runtime ziDadazAru2_Development ziDadazAru2_StandinProxy)
set(CPACK_COMPONENT_ZIDADAZARU2_DEVELOPMENT_DEPENDS ziDadazAru2_Runtime)
# The stand-in serves only beside the library, whose package carries the licence.
set(CPACK_COMPONENT_ZIDADAZARU2_STANDINPROXY_DEPENDS ziDadazAru2_Runtime)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ziDadazAru2 maintainers <maintainers@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_LICENSE Apache-2.0)
# The component dependency above becomes "Depends: libzidadazaru2-1 (= version)".
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_ZIDADAZARU2_RUNTIME_PACKAGE_NAME libzidadazaru2-1)
set(CPACK_DEBIAN_ZIDADAZARU2_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ZIDADAZARU2_RUNTIME_DESCRIPTION
  "The stock key library ziDadazAru2; it needs the vendor's quote proxy DAZedud")
# The C and C++ runtimes' packages, from the libraries' own needs (dpkg-shlibdeps), which
# finds the library's libDAZedud.so in the build tree and, as no package holds it, adds none.
set(CPACK_DEBIAN_ZIDADAZARU2_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/proxy)

set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_PACKAGE_NAME libzidadazaru2-dev)
set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_DESCRIPTION
  "Headers, CMake and pkg-config packages of ziDadazAru2, and its in-memory service for tests")
# The headers use Boost's shared_ptr.
set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_PACKAGE_DEPENDS "libboost-dev (>= ${ZI_BOOST_MIN_VERSION})")
set(CPACK_DEBIAN_ZIDADAZARU2_DEVELOPMENT_PACKAGE_SUGGESTS libzidadazaru2-standin-proxy)

set(CPACK_DEBIAN_ZIDADAZARU2_STANDINPROXY_PACKAGE_NAME libzidadazaru2-standin-proxy)
set(CPACK_DEBIAN_ZIDADAZARU2_STANDINPROXY_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_ZIDADAZARU2_STANDINPROXY_DESCRIPTION
  "Stand-in quote proxy DAZedud for tests of ziDadazAru2 hosts, in the vendor's proxy's place")
set(CPACK_DEBIAN_ZIDADAZARU2_STANDINPROXY_PACKAGE_SHLIBDEPS ON)

# The API reference, where it is built: a package of its own, for every architecture.
if(ZI_DOCS)
  list(APPEND CPACK_COMPONENTS_ALL ziDadazAru2_Documentation)
  set(CPACK_DEBIAN_ZIDADAZARU2_DOCUMENTATION_PACKAGE_NAME libzidadazaru2-doc)
  set(CPACK_DEBIAN_ZIDADAZARU2_DOCUMENTATION_PACKAGE_SECTION doc)
  set(CPACK_DEBIAN_ZIDADAZARU2_DOCUMENTATION_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_ZIDADAZARU2_DOCUMENTATION_DESCRIPTION
    "API reference of ziDadazAru2 (HTML), in /usr/share/doc/ziDadazAru2/reference")
endif()

# A checked build (ZI_CHECKED) makes one package, of its component alone:
#   libzidadazaru2-checked  ziDadazAru2_Checked: the checked libraries in ziDadazAru2-checked/,
#                       their targets and pkg-config files; beside the -dev package of its
#                       version, whose headers and package files it takes
if(ZI_CHECKED)
  set(CPACK_COMPONENTS_ALL ziDadazAru2_Checked)
  set(CPACK_DEBIAN_ZIDADAZARU2_CHECKED_PACKAGE_NAME libzidadazaru2-checked)
  set(CPACK_DEBIAN_ZIDADAZARU2_CHECKED_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_ZIDADAZARU2_CHECKED_DESCRIPTION
    "The checked build of ziDadazAru2, for hosts' tests: it stops on a host's contract violations")
  set(CPACK_DEBIAN_ZIDADAZARU2_CHECKED_PACKAGE_DEPENDS
    "libzidadazaru2-dev (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_ZIDADAZARU2_CHECKED_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
