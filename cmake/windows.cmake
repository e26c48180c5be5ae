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

# Every program beside the others and beside the glyph libraries and their licences, as in the
# zip. The libraries are made by kestrova-hzk16.exe itself (tools/hzk16_builder), from fonts of
# this machine, not of the Windows target.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Programs that the build runs (kestrova-hzk16 makes the glyph libraries) run under wine, in a
# wine prefix of this build tree's own, one at a time: the first run of a new prefix sets it
# up, which two runs at once would both try.
find_program(KESTROVA_WINE NAMES wine64 wine PATHS /usr/lib/wine
             DOC "wine, which runs the Windows programs in the build and the tests")
if(KESTROVA_WINE)
    set(KESTROVA_WINE_RUN ${PROJECT_SOURCE_DIR}/cmake/wine_run ${KESTROVA_WINE}
                          ${CMAKE_BINARY_DIR}/wine)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTROVA_WINE_RUN})
    set_property(GLOBAL APPEND PROPERTY JOB_POOLS kestrova_wine=1)
    set(KESTROVA_EMULATOR_JOB_POOL kestrova_wine)
endif()

# Release programs without their symbols, for a smaller zip.
string(APPEND CMAKE_EXE_LINKER_FLAGS_RELEASE " -s")
