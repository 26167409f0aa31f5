# cmake/MacDeploymentTarget.cmake in a project of its own, configured again and again against a
# stand-in Qt whose CMake files name its minimum and the target it was built for: which oldest
# macOS a build names, after an upgrade of Qt, with a target of the user's and with
# MACOSX_DEPLOYMENT_TARGET. The file does not look at the host, so this runs anywhere.
#   cmake -DSOURCE=<project source> -DWORK=<empty folder> -P tst_deployment_target.cmake

set(qt ${WORK}/qt)
set(probe ${WORK}/probe)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${probe}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.21)\n"
    "include(${SOURCE}/cmake/MacDeploymentTarget.cmake)\n"
    "project(probe NONE)\n")
set(failures 0)

# A Qt that supports macOS `minimum` and was built for `built_for`.
function(stand_in_qt minimum built_for)
    file(WRITE ${qt}/Qt6Config.cmake "")
    file(WRITE ${qt}/Qt6ConfigExtras.cmake "set(QT_SUPPORTED_MIN_MACOS_VERSION \"${minimum}\")\n")
    file(WRITE ${qt}/qt.toolchain.cmake "    set(CMAKE_OSX_DEPLOYMENT_TARGET \"${built_for}\")\n")
endfunction()

# Configures the probe in `build` with `environment` (NAME=value or --unset=NAME) and the
# further arguments, and checks the target it then names.
function(configure build environment expected)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${environment}
                ${CMAKE_COMMAND} -S ${probe} -B ${WORK}/${build} -DQt6_DIR=${qt} ${ARGN}
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    set(got "")
    if(EXISTS ${WORK}/${build}/CMakeCache.txt)
        file(STRINGS ${WORK}/${build}/CMakeCache.txt lines REGEX "^CMAKE_OSX_DEPLOYMENT_TARGET:")
        string(REGEX REPLACE "^[^=]*=" "" got "${lines}")
    endif()
    if(NOT result EQUAL 0 OR NOT got STREQUAL expected)
        message(SEND_ERROR "${build} (${environment} ${ARGN}): expected \"${expected}\", got "
            "\"${got}\" (exit ${result}) ${errors}")
    else()
        message(STATUS "PASS ${build} (${environment} ${ARGN}): ${got}")
    endif()
endfunction()

# Worked out from Qt: the later of its minimum and its own target, anew after an upgrade of Qt.
stand_in_qt(13.0 14.0)
configure(from-qt --unset=MACOSX_DEPLOYMENT_TARGET 14.0)
stand_in_qt(13.0 15.0)
configure(from-qt --unset=MACOSX_DEPLOYMENT_TARGET 15.0)
stand_in_qt(14.0 13.0)
configure(from-qt --unset=MACOSX_DEPLOYMENT_TARGET 14.0)
# An empty MACOSX_DEPLOYMENT_TARGET is none.
configure(from-qt MACOSX_DEPLOYMENT_TARGET= 14.0)

# The user's own target stays, through an upgrade of Qt too.
stand_in_qt(13.0 14.0)
configure(own --unset=MACOSX_DEPLOYMENT_TARGET 13.5 -DCMAKE_OSX_DEPLOYMENT_TARGET=13.5)
stand_in_qt(13.0 15.0)
configure(own --unset=MACOSX_DEPLOYMENT_TARGET 13.5)

# MACOSX_DEPLOYMENT_TARGET counts, a version with three parts as well (once read as false), on
# the first configure and on a later one; without it the target is Qt's again.
stand_in_qt(13.0 14.0)
configure(environment MACOSX_DEPLOYMENT_TARGET=13.0.1 13.0.1)
configure(environment MACOSX_DEPLOYMENT_TARGET=15.2 15.2)
configure(environment --unset=MACOSX_DEPLOYMENT_TARGET 14.0)
