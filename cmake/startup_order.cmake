# The window's program places the functions that run before its first paint side by side, in
# the order src/app/startup_order.txt lists them (scripts/startup-order writes it from a run),
# so that its start maps a few pages of its code instead of most of them. gold places the
# listed sections together, and every function gets a section of its own to be placed. Without gold, or
# on Windows, the program links as it always has.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    find_program(KESTROVA_GOLD ld.gold)
endif()
if(KESTROVA_GOLD)
    add_compile_options(-ffunction-sections)
endif()

function(kestrova_order_for_startup target)
    if(KESTROVA_GOLD)
        set(order ${PROJECT_SOURCE_DIR}/src/app/startup_order.txt)
        target_link_options(${target} PRIVATE -fuse-ld=gold
            LINKER:--section-ordering-file=${order})
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
    endif()
endfunction()
