# The Windows build (scripts/windows): a cross build with MinGW-w64 against the static Qt that
# the script makes. Included by the top-level CMakeLists.txt on WIN32, before the programs.

# kestrova-hzk16 reads fonts with FreeType and inflates them with zlib. Windows has neither,
# and the static Qt carries its own copies of both (zlib with prefixed names, which its
# zconf.h maps): FindFreetype and FindZLIB are pointed at those.
set(qt_prefix ${QT6_INSTALL_PREFIX})
if(NOT qt_prefix)
    get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
endif()
set(FREETYPE_INCLUDE_DIR_ft2build ${qt_prefix}/include/QtFreetype CACHE PATH "")
set(FREETYPE_INCLUDE_DIR_freetype2 ${qt_prefix}/include/QtFreetype CACHE PATH "")
set(FREETYPE_LIBRARY ${qt_prefix}/lib/libQt6BundledFreetype.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR ${qt_prefix}/include/QtZlib CACHE PATH "")
set(ZLIB_LIBRARY ${qt_prefix}/lib/libQt6BundledZLIB.a CACHE FILEPATH "")

# The Song bitmap font that HZK16.dat is made from is a file of this machine, not of the
# Windows target.
find_file(KESTROVA_GB16ST_FONT gb16st.pcf.gz
    PATHS /usr/share/fonts/X11/misc /usr/share/fonts/misc
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    DOC "The 16 x 16 GB2312 Song bitmap font that HZK16.dat is made from")

# Every program beside the others and beside HZK16.dat, as in the zip.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Programs that the build runs (kestrova-hzk16 makes HZK16.dat) run under wine, in a wine
# prefix of this build tree's own.
find_program(KESTROVA_WINE NAMES wine64 wine PATHS /usr/lib/wine
             DOC "wine, which runs the Windows programs in the build and the tests")
if(KESTROVA_WINE)
    set(KESTROVA_WINE_RUN ${PROJECT_SOURCE_DIR}/cmake/wine_run ${KESTROVA_WINE}
                          ${CMAKE_BINARY_DIR}/wine)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTROVA_WINE_RUN})
endif()

# After the programs are defined: HZK16.dat beside them, as in the zip.
function(kestrova_windows_programs)
    get_property(library GLOBAL PROPERTY KESTROVA_GLYPH_LIBRARY)
    if(library)
        add_custom_command(
            OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/HZK16.dat
            COMMAND ${CMAKE_COMMAND} -E copy ${library} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/HZK16.dat
            DEPENDS ${library}
            VERBATIM)
        add_custom_target(kestrova_windows_library ALL
            DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/HZK16.dat)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kestrova_windows_programs)

# Release programs without their symbols, for a smaller zip.
string(APPEND CMAKE_EXE_LINKER_FLAGS_RELEASE " -s")
