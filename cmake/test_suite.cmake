# kestrova_add_test_suite: one GoogleTest program of tests/ and its tests in ctest.
#
#   kestrova_add_test_suite(NAME <program>
#       SOURCES <file>...
#       [LIBRARIES <target>...]     what the tests link besides GoogleTest
#       [LABELS <label>...]         ctest labels of every test of the program
#       [DEFINITIONS <name=value>...] compile definitions (generator expressions allowed)
#       [DEPENDS <target>...]       targets built before the program (the programs it runs)
#       [QT_MAIN]                   tests/support/test_main.cpp (a QApplication on the
#                                   offscreen platform) instead of GoogleTest's own main
#       [BUILT_LIBRARY]             KESTROVA_BUILT_LIBRARY names the HZK16.dat the build
#                                   makes ("" when it makes none), KESTROVA_BUILT_LIBRARY_DIR
#                                   the folder of every library the build makes ("" when
#                                   KESTROVA_BUILD_GLYPH_LIBRARY is OFF); all of them built
#                                   before the program
#       [TIMEOUT <seconds>] [DISCOVERY_TIMEOUT <seconds>])
#
# Every program is built in its own build folder, which KESTROVA_TEST_OUTPUT_DIR names, and
# its tests are found with gtest_discover_tests.
function(kestrova_add_test_suite)
    cmake_parse_arguments(PARSE_ARGV 0 suite "QT_MAIN;BUILT_LIBRARY"
        "NAME;TIMEOUT;DISCOVERY_TIMEOUT" "SOURCES;LIBRARIES;LABELS;DEFINITIONS;DEPENDS")
    if(NOT suite_NAME OR NOT suite_SOURCES)
        message(FATAL_ERROR "kestrova_add_test_suite needs NAME and SOURCES")
    endif()
    if(suite_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kestrova_add_test_suite: unknown arguments ${suite_UNPARSED_ARGUMENTS}")
    endif()

    add_executable(${suite_NAME} ${suite_SOURCES})
    if(suite_QT_MAIN)
        set(main kestrova_test_main Qt6::Test GTest::gtest)
    else()
        set(main GTest::gtest_main)
    endif()
    target_link_libraries(${suite_NAME} PRIVATE ${suite_LIBRARIES} kestrova_warnings ${main})
    target_compile_definitions(${suite_NAME} PRIVATE
        KESTROVA_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}" ${suite_DEFINITIONS})
    if(suite_DEPENDS)
        add_dependencies(${suite_NAME} ${suite_DEPENDS})
    endif()
    if(suite_BUILT_LIBRARY)
        set(built_library "")
        if(TARGET kestrova_glyph_library)
            get_target_property(built_library kestrova_glyph_library GLYPH_LIBRARY_FILE)
            add_dependencies(${suite_NAME} kestrova_glyph_library)
        endif()
        set(library_dir "")
        if(TARGET kestrova_glyph_libraries)
            get_target_property(library_dir kestrova_glyph_libraries GLYPH_LIBRARY_DIR)
            add_dependencies(${suite_NAME} kestrova_glyph_libraries)
        endif()
        target_compile_definitions(${suite_NAME} PRIVATE
            KESTROVA_BUILT_LIBRARY="${built_library}" KESTROVA_BUILT_LIBRARY_DIR="${library_dir}")
    endif()

    set(properties LABELS "${suite_LABELS}")
    if(suite_TIMEOUT)
        list(APPEND properties TIMEOUT ${suite_TIMEOUT})
    endif()
    set(discovery)
    if(suite_DISCOVERY_TIMEOUT)
        set(discovery DISCOVERY_TIMEOUT ${suite_DISCOVERY_TIMEOUT})
    endif()
    gtest_discover_tests(${suite_NAME} PROPERTIES ${properties} ${discovery})
endfunction()
