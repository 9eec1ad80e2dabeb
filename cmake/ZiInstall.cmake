# Install rules and the package: headers under include/ziDadazAru2/ in the source layout (the
# headers include one another as "platform/String.h"), the library, the stand-in DAZedud, the
# in-memory service for hosts' own tests, a CMake package with namespaced targets
# (ziDadazAru2::ziDadazAru2, ziDadazAru2::DAZedud, ziDadazAru2::memservice), pkg-config files,
# the licence, the API reference where it is built, and the Debian packages of the components
# (ZiPackage.cmake). The stand-in DAZedud is a component of its own, with a targets file of
# its own: a host's machines take the vendor's proxy in its place, and the package finds that
# one when the stand-in is absent.
# A checked build (ZI_CHECKED) installs the same headers, package files and stand-in, but its
# libraries go to a folder of their own, ziDadazAru2-checked/ below the library (and on
# Windows the program) folder, under the same names, as the component ziDadazAru2_Checked,
# with a targets file and pkg-config files of their own: installed beside the unchecked
# build, it is the package's component checked, which a host asks for to test against it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZI_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ziDadazAru2 CACHE STRING
  "Where the CMake package goes, below the install prefix")
set(ZI_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig CACHE STRING
  "Where the pkg-config files go, below the install prefix")

# The include directory that the targets name for their installed form.
if(NOT CMAKE_INSTALL_INCLUDEDIR STREQUAL "include")
  message(FATAL_ERROR "The targets' install include path is include/ziDadazAru2")
endif()

if(ZI_CHECKED)
  set(zi_variant_dir /ziDadazAru2-checked)
  set(zi_runtime_component ziDadazAru2_Checked)
  set(zi_development_component ziDadazAru2_Checked)
  set(zi_targets ziDadazAru2CheckedTargets)
  set(ZI_PC_SUFFIX -checked)
  # The stand-in proxy stays in the library folder itself.
  set(ZI_PC_PROXY_DIR "-L\${prefix}/${CMAKE_INSTALL_LIBDIR} ")
else()
  set(zi_variant_dir "")
  set(zi_runtime_component ziDadazAru2_Runtime)
  set(zi_development_component ziDadazAru2_Development)
  set(zi_targets ziDadazAru2Targets)
  set(ZI_PC_SUFFIX "")
  set(ZI_PC_PROXY_DIR "")
endif()
set(ZI_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR}${zi_variant_dir})

# The headers a host includes and the ones they include, named one by one. The library's own
# headers live in the internal/ folder of their part (the call guards, the manager's books and
# registry, the unused store, the in-memory service's objects...) and stay in the tree. module/ holds none: its application object is the module's own. The
# in-memory service's own objects are internal too: hosts reach them only through the
# service interfaces. The stand-in proxy's books go with the stand-in.
set(ZI_INSTALLED_HEADERS
  platform/Exception.h platform/Export.h platform/String.h platform/WinApp.h
  platform/WinTypes.h
  service/Interfaces.h service/ServiceTypes.h
  stockkey/IdTable.h stockkey/MissingValues.h stockkey/SeriesRef.h stockkey/StockKey2.h
  stockkey/StockKeyData.h
  pool/StockkeyPoolMgr2.h
  proxy/DAZedud.h
  memservice/MemFormatHelper.h memservice/MemMessages.h memservice/MemOp.h
  memservice/MemService.h memservice/MemSymbol.h
  handles/DeferScope.h handles/HandleCore.h handles/HandleTypes.h handles/PoolHandles.h
  handles/SeriesHandle.h handles/SymbolHandle.h handles/SymbolRecord.h)
foreach(header ${ZI_INSTALLED_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ziDadazAru2/${folder}
    COMPONENT ziDadazAru2_Development)
endforeach()
# The umbrella header and the C interface's, at the include root.
install(FILES ${PROJECT_SOURCE_DIR}/ziDadazAru2.h ${PROJECT_SOURCE_DIR}/ziDadazAru2C.h
  ${PROJECT_SOURCE_DIR}/ziDadazAru2Shim.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ziDadazAru2
  COMPONENT ziDadazAru2_Development)
# The version header is written into the build tree (platform/CMakeLists.txt).
install(FILES ${PROJECT_BINARY_DIR}/include/platform/Version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ziDadazAru2/platform
  COMPONENT ziDadazAru2_Development)

set_target_properties(ziDadazAru2_memservice PROPERTIES EXPORT_NAME memservice)
# The handles (handles/, ziDadazAru2::handles) install as the in-memory service does.
set_target_properties(ziDadazAru2_handles PROPERTIES EXPORT_NAME handles)
install(TARGETS ziDadazAru2 ziDadazAru2_memservice ziDadazAru2_handles
  EXPORT ${zi_targets}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}${zi_variant_dir} COMPONENT ${zi_runtime_component}
  LIBRARY DESTINATION ${ZI_PC_LIBDIR} COMPONENT ${zi_runtime_component}
    NAMELINK_COMPONENT ${zi_development_component}
  ARCHIVE DESTINATION ${ZI_PC_LIBDIR} COMPONENT ${zi_development_component})
# MSVC's import library of the same DLL, where the build made one (ZiMsvcImportLibrary.cmake).
if(ZI_MSVC_IMPORT_LIBRARY)
  install(FILES ${ZI_MSVC_IMPORT_LIBRARY}
    DESTINATION ${ZI_PC_LIBDIR}
    COMPONENT ${zi_development_component})
endif()
install(TARGETS DAZedud
  EXPORT ziDadazAru2StandinProxyTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ziDadazAru2_StandinProxy
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ziDadazAru2_StandinProxy
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ziDadazAru2_StandinProxy)
install(FILES ${PROJECT_SOURCE_DIR}/proxy/ProxyRecord.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ziDadazAru2/proxy
  COMPONENT ziDadazAru2_StandinProxy)

# On Windows the DLL needs its compiler's runtime DLLs (ZI_MINGW_RUNTIME_DLLS, named by the
# toolchain file) beside it: a host ships the copies that came with the DLL it ships, which
# are the ones the DLL was linked against.
if(WIN32 AND ZI_MINGW_RUNTIME_DLLS)
  foreach(dll ${ZI_MINGW_RUNTIME_DLLS})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "The compiler has no ${dll} to install beside the library")
    endif()
    # The file itself, under the name the DLL imports, where the compiler's is a link.
    get_filename_component(path "${path}" REALPATH)
    install(PROGRAMS ${path}
      DESTINATION ${CMAKE_INSTALL_BINDIR}${zi_variant_dir}
      RENAME ${dll}
      COMPONENT ${zi_runtime_component})
  endforeach()
endif()

# For a host built on Linux for Windows: the toolchain file of the library's width, with the
# part it includes and the runner under wine it names, and the config's helper that runs a
# host's tests through that runner on the package's DLLs (ziDadazAru2Wine.cmake). The
# unchecked build's package carries them; the checked one installs beside it.
if(WIN32 AND NOT ZI_CHECKED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(zi_toolchain mingw-i686.cmake)
  else()
    set(zi_toolchain mingw-x86_64.cmake)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/${zi_toolchain}
    ${PROJECT_SOURCE_DIR}/cmake/mingw-common.cmake
    DESTINATION ${ZI_INSTALL_CMAKEDIR}/toolchain
    COMPONENT ziDadazAru2_Development)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/wine-run
    DESTINATION ${ZI_INSTALL_CMAKEDIR}/toolchain
    COMPONENT ziDadazAru2_Development)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/ziDadazAru2Wine.cmake
    DESTINATION ${ZI_INSTALL_CMAKEDIR}
    COMPONENT ziDadazAru2_Development)
endif()

install(EXPORT ${zi_targets}
  NAMESPACE ziDadazAru2::
  DESTINATION ${ZI_INSTALL_CMAKEDIR}
  COMPONENT ${zi_development_component})
install(EXPORT ziDadazAru2StandinProxyTargets
  NAMESPACE ziDadazAru2::
  DESTINATION ${ZI_INSTALL_CMAKEDIR}
  COMPONENT ziDadazAru2_StandinProxy)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ziDadazAru2Config.cmake.in
  ${PROJECT_BINARY_DIR}/ziDadazAru2Config.cmake
  INSTALL_DESTINATION ${ZI_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ziDadazAru2ConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/ziDadazAru2Config.cmake
  ${PROJECT_BINARY_DIR}/ziDadazAru2ConfigVersion.cmake
  DESTINATION ${ZI_INSTALL_CMAKEDIR}
  COMPONENT ziDadazAru2_Development)

# pkg-config: paths relative to the file, so that the installed tree can be moved.
file(RELATIVE_PATH ZI_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${ZI_INSTALL_PKGCONFIGDIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZI_PC_TO_PREFIX "${ZI_PC_TO_PREFIX}")
foreach(pc ziDadazAru2 ziDadazAru2-memservice ziDadazAru2-handles)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}${ZI_PC_SUFFIX}.pc
    @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}${ZI_PC_SUFFIX}.pc
    DESTINATION ${ZI_INSTALL_PKGCONFIGDIR}
    COMPONENT ${zi_development_component})
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT ziDadazAru2_Runtime)

# The API reference's pages, which the target docs writes (docs/CMakeLists.txt).
if(ZI_DOCS)
  install(DIRECTORY ${ZI_REFERENCE_DIR}/html/
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/reference
    COMPONENT ziDadazAru2_Documentation)
endif()

# CPack writes one configuration per build tree: a parent project that installs this one
# packages it with its own.
if(ZI_TOP_LEVEL)
  include(${CMAKE_CURRENT_LIST_DIR}/ZiPackage.cmake)
endif()
