# The fuzz_readme test: README.md's table names exactly the targets of targets.txt, in order.
#   cmake -DREADME=<README.md> -DTARGETS=<targets.txt> -P check_readme.cmake
file(STRINGS ${TARGETS} targets REGEX "^[a-z0-9_]+$")
file(STRINGS ${README} rows REGEX "^\\| `[^`]*` \\|")
set(named)
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\\| `([^`]*)` \\|.*" "\\1" name "${row}")
    list(APPEND named ${name})
endforeach()
if(NOT named STREQUAL targets)
    message(FATAL_ERROR "${README} names the targets \"${named}\"; ${TARGETS} lists \"${targets}\"")
endif()
