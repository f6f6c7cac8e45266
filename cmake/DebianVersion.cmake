# The upstream part of a Debian package version, which project(VERSION)
# must equal:
#   1.2.1-1            the first Debian revision of upstream 1.2.1
#   1.2.1-1+b1         a binary-only rebuild (dch --bin-nmu) of it
#   1.2.1-1~bpo12+1    a backport of it
#   1.2.1, 1.2.1+b2    a version without a revision, and its rebuild
# The revision is everything after the last "-"; a version without one may
# still carry a rebuild's "+bN" or a backport's "~..." at its end. An epoch
# ("1:") is no part of it either.
function(tradeloom_debian_upstream_version version out_var)
    string(REGEX REPLACE "^[0-9]+:" "" upstream "${version}")
    if(upstream MATCHES "^(.*)-[^-]*$")
        set(upstream "${CMAKE_MATCH_1}")
    else()
        string(REGEX REPLACE "~.*$" "" upstream "${upstream}")
        string(REGEX REPLACE "\\+b[0-9]+$" "" upstream "${upstream}")
    endif()
    set(${out_var} "${upstream}" PARENT_SCOPE)
endfunction()

# Fails the configuration when the changelog's version is not one of
# project_version's.
function(tradeloom_check_debian_version version project_version)
    tradeloom_debian_upstream_version("${version}" upstream)
    if(NOT upstream STREQUAL project_version)
        message(FATAL_ERROR "debian/changelog's latest version \"${version}\" is of upstream version "
                            "\"${upstream}\", not the project's version ${project_version}: add a "
                            "changelog entry for ${project_version} (e.g. ${project_version}-1)")
    endif()
endfunction()
