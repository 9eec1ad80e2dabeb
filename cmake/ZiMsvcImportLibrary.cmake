# On Windows, the import library that MSVC's linker takes, ziDadazAru2.lib, beside MinGW's
# libziDadazAru2.dll.a: made by llvm-dlltool from capi/ziDadazAru2C.def, the functions with
# plain C names that such a host links to (the classes' GCC names serve no MSVC host). Built
# whenever the library is; without llvm-dlltool the build goes on without it. Sets
# ZI_MSVC_IMPORT_LIBRARY to its path where it is made, for the install rules.
set(ZI_MSVC_IMPORT_LIBRARY "")
if(WIN32)
  find_program(ZI_LLVM_DLLTOOL llvm-dlltool)
  if(ZI_LLVM_DLLTOOL)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(machine i386:x86-64)
    else()
      set(machine i386)
    endif()
    set(def ${PROJECT_SOURCE_DIR}/capi/ziDadazAru2C.def)
    set(ZI_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/ziDadazAru2.lib)
    # No -k on i386: the functions are __cdecl, so no name carries an @N to strip; the tool
    # gives each symbol the leading underscore that an MSVC object asks for, and imports it
    # by its plain name.
    add_custom_command(OUTPUT ${ZI_MSVC_IMPORT_LIBRARY}
      COMMAND ${ZI_LLVM_DLLTOOL} -m ${machine} -D ziDadazAru2.dll -d ${def}
              -l ${ZI_MSVC_IMPORT_LIBRARY}
      DEPENDS ${def}
      COMMENT "Making ziDadazAru2.lib, the import library for MSVC's linker"
      VERBATIM)
    add_custom_target(ziDadazAru2_msvc_import ALL DEPENDS ${ZI_MSVC_IMPORT_LIBRARY})
    # So that a build of the library alone (as the legs make) brings it along.
    add_dependencies(ziDadazAru2 ziDadazAru2_msvc_import)
    unset(def)
    unset(machine)
  else()
    message(STATUS "No llvm-dlltool: the Windows package goes without ziDadazAru2.lib, the "
                   "import library for MSVC's linker (LLVM's llvm-dlltool makes it)")
  endif()
endif()
