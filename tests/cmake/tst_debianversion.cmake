# The changelog versions the configuration takes for project(VERSION) 1.2.1
# and those it refuses. Run as: cmake -DMODULE=<cmake/DebianVersion.cmake> -P
# this file; each row's check runs in a process of its own (a refusal ends
# the process), given as -DVERSION=... -DPROJECT=...
cmake_minimum_required(VERSION 3.25)
include("${MODULE}")

if(DEFINED VERSION)
    tradeloom_check_debian_version("${VERSION}" "${PROJECT}")
    return()
endif()

# version | upstream part | taken for 1.2.1
set(rows
    "1.2.1-1|1.2.1|yes"             # the first Debian revision
    "1.2.1-1+b1|1.2.1|yes"          # a binary-only rebuild, as dch --bin-nmu names it
    "1.2.1-1~bpo12+1|1.2.1|yes"     # a backport
    "1.2.1-2ubuntu1|1.2.1|yes"      # a later revision of another distribution
    "1:1.2.1-1|1.2.1|yes"           # with an epoch
    "1.2.1|1.2.1|yes"               # no revision
    "1.2.1+b2|1.2.1|yes"            # a rebuild of that
    "1.2.1~bpo12+1|1.2.1|yes"       # a backport of that
    "1.2.2-1|1.2.2|no"              # another upstream version
    "1.3-1|1.3|no"
    "1.2-1|1.2|no"
    "1.2.1.1-1|1.2.1.1|no"
    "1.2.1+dfsg-1|1.2.1+dfsg|no"    # a repacked upstream is another one
    "1.2.1-1-1|1.2.1-1|no"          # the revision is after the last "-" only
    "1.2.2|1.2.2|no"
    "1.2.2+b1|1.2.2|no"
    "||no")                         # no version read at all

set(failures 0)
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 version)
    list(GET fields 1 want_upstream)
    list(GET fields 2 want_taken)
    tradeloom_debian_upstream_version("${version}" upstream)
    if(NOT upstream STREQUAL want_upstream)
        message(SEND_ERROR "\"${version}\": upstream part \"${upstream}\", expected \"${want_upstream}\"")
        math(EXPR failures "${failures} + 1")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DMODULE=${MODULE}" "-DVERSION=${version}" -DPROJECT=1.2.1
                            -P "${CMAKE_CURRENT_LIST_FILE}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(want_taken STREQUAL "yes" AND NOT status EQUAL 0)
        message(SEND_ERROR "\"${version}\" is refused for 1.2.1:\n${err}")
        math(EXPR failures "${failures} + 1")
    elseif(want_taken STREQUAL "no")
        # Refused, with a message naming both versions.
        string(REPLACE "\n" " " err_line "${err}")
        string(REGEX REPLACE " +" " " err_line "${err_line}")
        if(status EQUAL 0)
            message(SEND_ERROR "\"${version}\" is taken for 1.2.1")
            math(EXPR failures "${failures} + 1")
        elseif(NOT err_line MATCHES "latest version \"[^\"]*\" is of upstream version \"[^\"]*\", not the project's version 1\\.2\\.1")
            message(SEND_ERROR "\"${version}\": the refusal does not say why:\n${err}")
            math(EXPR failures "${failures} + 1")
        endif()
    endif()
endforeach()
list(LENGTH rows count)
message(STATUS "${count} versions, ${failures} wrong")
